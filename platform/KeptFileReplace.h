#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/FilePlace.h"

// Replaces a small file's whole content the safe way: written to a new file beside it (made with
// O_EXCL|O_NOFOLLOW under a name no one can guess), flushed, renamed over it, and the folder
// flushed, so a kill at any moment leaves the old file or the new one, never a part of each. The
// file is never written in place. The new file keeps the old one's owner, group, mode and ACL
// entries (a rewrite by root must not take a file from its owner, nor its members from an
// installation shared through an ACL); a file that did not exist takes its folder's (see
// takeFolderOwner). Where the old owner cannot be kept (only root may give a file
// away), the new file is the writer's (with the old owner's bits), keeps the old group where the
// writer is in it, and must give every other user exactly the rights the old one gave. Where the
// old file has an ACL, the new one gets ACL entries that do: the old owner, and the old group
// where it changes, named with their own bits. Else the mode alone must: the old owner then keeps
// its rights only through the group or the others' bits. Where that cannot be done without giving
// someone a right the old file did not give, or taking one (the owner's 0620 file, rewritten by a
// member of its group), nothing is written and the failure names who may write it. Links on the way
// are followed as FilePlace lets (see FilePlace::resolve).
// What killed rewrites of the same file left beside it (see ReplaceTemp) goes at the next one.
// A caller that must change another file between writing the new content and putting it in
// place stages it first and commits it later; an object that goes uncommitted removes its file.
class KeptFileReplace {
public:
    // Why a write did not happen: the step it stopped at and the system's error.
    struct Failure {
        enum class Step {
            None,
            Walk,            // the path: a folder missing, or a link not to be followed
            NotRegular,      // a FIFO, device or folder stands at the name
            ReadOnly,        // the file may not be written by this user
            FolderReadOnly,  // its folder is read-only (its owner's write bit, for root too)
            Create,          // no new file can be made in the folder
            Owner,           // the new file would change some user's rights (see above)
            Sticky,          // the folder's sticky bit keeps others from replacing the file
            Write,           // writing or flushing the new file
            Rename,          // putting it in the old one's place
            Changed,         // another program changed the file since it was read
        };
        Step step = Step::None;
        int error = 0;          // errno
        QString path;           // the file, folder or link it concerns
        QString link;           // for a link not to be followed: its line (FilePlace::refusedLink)
        qint64 sizeLimit = -1;  // the limit on the size of a file when it failed (-1: none)
        QString owner = {};     // Owner, Sticky: the file's owner, who may write it (else root)
        QString folderOwner = {};  // Sticky: the folder's owner, who may replace the file too
        QString rights = {};       // ReadOnly: the right this user lacks, with the owner and mode
        // One line for the user's box naming the cause: a full disk, the size limit, a read-only
        // file or folder, a file in use, no regular file, a link not followed, a sticky folder,
        // rights that would change; and who may make the write where that is someone else.
        QString text() const;
    };

    // False, and the file as it was, when anything fails; `failure` then says why.
    static bool write(const QString& path, const QByteArray& content, Failure* failure = nullptr);

    KeptFileReplace() = default;
    ~KeptFileReplace();
    KeptFileReplace(const KeptFileReplace&) = delete;
    KeptFileReplace& operator=(const KeptFileReplace&) = delete;

    // The first half of write: the content in a new file beside `path`, flushed, with the owner,
    // group and mode it is to have; `path` itself is not touched. A file staged before is
    // dropped. False, with nothing left beside it, when anything fails.
    bool stage(const QString& path, const QByteArray& content, Failure* failure = nullptr);
    // The second half: the staged file renamed over the old one and the folder flushed. Where
    // `unchanged` is given it is asked right before the rename whether the old file is still
    // the one the new content was made from; when not, nothing is renamed (Changed).
    bool commit(Failure* failure = nullptr, const std::function<bool()>& unchanged = {});

    // Test seam: runs before each rename into place, with the path replaced; nullptr to remove.
    static void setBeforeRename(std::function<void(const QString& path)> hook);

    // Gives the new file `fd`, which is to take the place of the file `old` describes, that
    // file's owner, group and permission bits, and, where `aclOf` names the old file, its ACL
    // entries (or none where it has none). False, with errno set, when this user may not: only
    // root may give a file to another user, or to a group the user is not in.
    static bool keepOwner(int fd, const struct stat& old, const QString& aclOf = QString());

    // As keepOwner, as far as this user may: the owner only where the user may give the file
    // away (root), the group where the user is in it, and the mode as far as it gives no user a
    // right the old file did not give. Where the old file has no ACL and the mode cannot keep
    // the old owner's (or old group's) rights, entries naming them with their old bits do, where
    // the file system takes an ACL. False when the mode could not be set.
    static bool keepOwnerWherePossible(int fd, const struct stat& old,
                                       const QString& aclOf = QString());

    // Gives the file `fd`, made new in `folder`, the folder's owner and group, so that a file
    // root makes in another user's installation stays that user's to replace, and
    // newFileMode; as far as this user may (see keepOwnerWherePossible).
    static bool takeFolderOwner(int fd, const QString& folder);

    // The mode of a file made new in the folder `folder` describes (at `folderPath`): what the
    // folder's default ACL gives where it has one; else the user's usual one, with read and
    // write for the owner and the group whatever the umask where the folder's group may write
    // it (a folder everyone may write, such as /tmp, shares nothing with a group); and as
    // withinFolder keeps it.
    static mode_t newFileMode(const struct stat& folder, const QString& folderPath = QString());

    // `mode` less the others' bits where others may not enter the folder `folder` describes
    // (no search bit for them, as in 2770): a file made there gives others nothing the folder
    // keeps from them, and keeps that should the folder be opened later.
    static mode_t withinFolder(mode_t mode, const struct stat& folder);
    // The same for the folder at `folder`; `mode` as it is where the folder cannot be looked at.
    static mode_t withinFolder(mode_t mode, const QString& folder);

    // The mode a new file gets under the process's mask: 0666 less the mask.
    static mode_t usualMode();

private:
    void drop();

    FilePlace::Place m_place;  // where the staged file goes
    QByteArray m_temp;         // its name in that folder
    int m_fd = -1;             // open until it is in place: the hold that marks it live
};
