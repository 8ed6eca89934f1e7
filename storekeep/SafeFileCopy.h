#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>

// File copies that never leave a partial file under the target's name: the copy is written
// beside the target under a temporary name, forced to disk, and renamed over it; then the
// folder is forced to disk too, so the rename survives a power cut. Every copy is a file made
// new (O_EXCL|O_NOFOLLOW): whatever stands at a name it would use, a link, a FIFO, a folder or
// another user's file, is never opened, emptied or given away.
namespace SafeFileCopy {

// Where and why a copy stopped; `sysErrno` is the system's error code of that step.
struct Failure {
    // NotAFile: the source is no regular file (a FIFO, a device, a folder), never opened;
    // told as a missing file (ENOENT), for no file of that name can be read.
    // Short: a read of the source ended before the size it had when the copy began (sysErrno 0).
    enum Step { None, OpenSource, Create, Owner, Read, Write, Sync, Rename, NotAFile, Short };
    Step step = None;
    int sysErrno = 0;
    QString path;  // the file the failing step worked on

    bool isSet() const { return step != None; }
    QString text() const;  // one line for an error box
};

// Copies `from` into `to`, made new exactly at that name (step Create, EEXIST, when anything
// stands there), for a copy that is to take the place of the file `old` describes: the
// copy gets that file's owner, group and mode before a byte is copied, and fails at step Owner,
// having copied nothing, when this user cannot give it them. Without `old` (nothing to replace)
// the copy is a file made new in its folder (KeptFileReplace::takeFolderOwner). Only starts writing
// the copy to disk: the caller can work on it meanwhile and must call syncFile before relying on
// it. Where `aclOf` names the file `old` describes, the copy takes its ACL entries too.
bool copyStartSync(const QString& from, const QString& to, const struct stat* old, Failure* fail,
                   const QString& aclOf = QString());

// Whether a file put in place of `target` can be given its owner, group and mode: tried on an
// empty file made new in a private folder beside it, removed again. False only for that reason
// (step Owner); a target that does not exist has no owner to keep.
bool canKeepOwner(const QString& target, Failure* fail);

// Forces the regular file's bytes to disk; a link or anything else at `path` is refused unopened.
bool syncFile(const QString& path, Failure* fail);

// Renames `from` over `to` and syncs the folder of `to`.
bool renameSynced(const QString& from, const QString& to, Failure* fail);

// A hidden name beside `target`: folder/.<name>.<suffix>; the stem of a private folder's name.
QString besideName(const QString& target, const QString& suffix);

// Puts a copy of `from` in place of `target` (which may not exist yet), keeping the target's
// owner, group, mode and ACL (step Owner when this user cannot); a new target takes its
// folder's. The
// copy is made new in a private folder beside it (`.<name>.copy-XXXXXX`, which a killed copy
// leaves and the next one clears). On failure the copy is removed and `target` is as it was.
bool placeCopy(const QString& from, const QString& target, Failure* fail);

// The same from the file open as `fd` (read from its start), so that nothing put at the
// source's name meanwhile is read in its stead. `from` names it in a failure.
bool placeCopy(int fd, const QString& from, const QString& target, Failure* fail);

}  // namespace SafeFileCopy
