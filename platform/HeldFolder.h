#pragma once

#include <sys/types.h>

#include <QString>

// A private work folder that its maker holds (an flock on the folder itself) for as long as it
// works in it. A program killed meanwhile lets go with its death, so what it left can be told
// from a folder that a running program still uses, and cleared.
class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();  // removes the folder and its files, then lets go
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Makes the folder `stem` followed by six random letters or digits, private to this user,
    // and holds it. False, with errno set, when it cannot be made.
    bool create(const QString& stem);
    QString path() const { return m_path; }
    // Gives the folder to `uid` and `gid` (root only): a folder root's program leaves behind
    // stays clearable by them.
    void giveTo(uid_t uid, gid_t gid);
    // The folder itself, for work relative to it that nobody can turn elsewhere by renaming.
    int fd() const { return m_fd; }

    // Removes the folders named `stem` and six letters or digits that no running program holds:
    // real folders of this user only (never a link, never another user's), and run as root
    // also those of `alsoOwner`, with the files in them; one that holds a folder of its own
    // stays.
    static void clearUnheld(const QString& stem, uid_t alsoOwner = uid_t(-1));
    // The same for the entries of the folder open as `folderFd` named `prefix`, `letters`
    // letters or digits and `suffix`.
    static void clearUnheldIn(int folderFd, const QString& prefix, int letters,
                              const QString& suffix, uid_t alsoOwner = uid_t(-1));
    // Makes the private folder `name` (0700) in the folder open as `folderFd` and holds it: its
    // descriptor, to close (which lets go) once the folder is removed; -1 with errno when it
    // cannot be made (EEXIST: the name is taken, or the folder was cleared before it was held).
    static int holdNew(int folderFd, const QByteArray& name);

private:
    int m_fd = -1;
    QString m_path;
};
