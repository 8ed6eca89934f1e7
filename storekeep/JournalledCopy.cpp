/*
 * Makes a private copy of a database file, together with the journal or log a cut-short commit
 * left, without opening the file through the engine. make creates a HeldFolder beside the file
 * (links followed) and calls copyCommitted. copyCommitted first refuses non-regular or linked
 * names through SideFileGuard, then takes EngineReadLock, copies the file, runs the test hook, and
 * copies -journal and then -wal. make turns the Outcome into an EngineError: held becomes Locked,
 * a refusal passes through, and a failure goes through copyFailed. clearLeftovers clears check
 * folders that no running check holds.
 */
#include "storekeep/JournalledCopy.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "platform/HeldFolder.h"
#include "storekeep/EngineReadLock.h"
#include "storekeep/SideFileGuard.h"

namespace {

// A single hook held in a function-local static, shared by every copy.
std::function<void()>& afterFileCopiedHook() {
    static std::function<void()> hook;
    return hook;
}

EngineError copyFailed(const SafeFileCopy::Failure& fail) {
    // EFBIG counts as no room: the limit on a file's size is reached, as with a full disk or
    // quota.
    const bool noRoom =
        fail.sysErrno == ENOSPC || fail.sysErrno == EDQUOT || fail.sysErrno == EFBIG;
    return EngineError{noRoom ? EngineErr::DiskFull : EngineErr::PathFileAccess, fail.text()};
}

QString checkStem(const QString& file) {
    return SafeFileCopy::besideName(file, QStringLiteral("check-"));
}

// Copies a journal or log beside the file when there is one, with the owner and mode of the
// file's copy, as the engine gives a journal its file's.
bool copyCompanion(const QString& from, const QString& to, const struct stat* old,
                   SafeFileCopy::Failure* fail) {
    SafeFileCopy::Failure f;
    if (SafeFileCopy::copyStartSync(from, to, old, &f)) return true;
    // A missing companion means there is no journal or log, which is not a failure. A non-regular
    // companion fails at step NotAFile instead and is reported.
    if (f.step == SafeFileCopy::Failure::OpenSource && f.sysErrno == ENOENT) return true;
    *fail = f;
    return false;
}

}  // namespace

JournalledCopy::JournalledCopy() = default;
JournalledCopy::~JournalledCopy() = default;

void JournalledCopy::setAfterFileCopied(std::function<void()> hook) {
    afterFileCopiedHook() = std::move(hook);
}

void JournalledCopy::clearLeftovers(const QString& path) {
    if (path.isEmpty()) return;
    HeldFolder::clearUnheld(checkStem(FilePlace::target(path)));
}

JournalledCopy::Outcome JournalledCopy::copyCommitted(const QString& file, const QString& to,
                                                      const struct stat* old,
                                                      const QString& aclOf) {
    Outcome out;
    // A link among the companions would be copied as the file's journal, a FIFO would hold the
    // copy: refused by name before anything is opened.
    out.refused = SideFileGuard::check(file);
    if (out.refused.isSet()) return out;
    EngineReadLock lock(file);
    if (!lock.opened()) {
        out.fail.step = lock.kind() == FilePlace::Kind::NotRegular
                            ? SafeFileCopy::Failure::NotAFile
                            : SafeFileCopy::Failure::OpenSource;
        // A non-regular file is told as missing (ENOENT), as SafeFileCopy reports one; otherwise
        // the errno of the lock's own open is kept.
        out.fail.sysErrno = lock.kind() == FilePlace::Kind::NotRegular ? ENOENT : lock.openErrno();
        out.fail.path = file;
        return out;
    }
    // When the lock cannot be taken, nothing has been copied yet.
    if (!lock.take()) {
        out.held = true;
        return out;
    }
    if (!SafeFileCopy::copyStartSync(file, to, old, &out.fail, aclOf)) return out;
    if (afterFileCopiedHook()) afterFileCopiedHook()();
    // The `||` stops at the first failure, so the log is not copied when the journal's copy fails;
    // out.fail then holds that failure.
    if (!copyCompanion(file + QStringLiteral("-journal"), to + QStringLiteral("-journal"), old,
                       &out.fail) ||
        !copyCompanion(file + QStringLiteral("-wal"), to + QStringLiteral("-wal"), old, &out.fail))
        return out;
    // Even after every copy succeeds, a lock that may have let a writer in means the copies need
    // not be one committed state, so the result counts as held.
    out.held = !lock.keptWritersOut();
    return out;
}

EngineError JournalledCopy::make(const QString& path) {
    const QString file = FilePlace::target(path);
    m_dir = std::make_unique<HeldFolder>();
    if (!m_dir->create(checkStem(file)))
        return EngineError{EngineErr::PathFileAccess,
                           QStringLiteral("Path/File access error: cannot create a folder beside "
                                          "'%1': %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(errno)))};
    // The copy keeps the file's own name, so the engine finds its journal as that name plus
    // -journal in the same folder.
    m_path = m_dir->path() + QLatin1Char('/') + QFileInfo(file).fileName();
    // With no `old` there is nothing to replace, so the copy is a file made new in the private
    // folder.
    const Outcome copied = copyCommitted(file, m_path, nullptr);
    if (copied.held)
        return EngineError{
            EngineErr::Locked,
            QStringLiteral("The database '%1' is locked by another program.").arg(path)};
    if (copied.refused.isSet()) return copied.refused;
    if (copied.fail.isSet()) return copyFailed(copied.fail);
    return {};
}
