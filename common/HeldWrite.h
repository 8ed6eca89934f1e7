#pragma once

#include <QString>

class DBCtl;

// A unit of work that writes the data file (an update, a deletion, a registration, a link) and
// stored nothing for a cause that is not the user's: another program held the file past the
// wait, the limit on the size of the files this program may write stopped a write, the disk
// holding the data file is full, or the system could not write it (an I/O error; the engine
// then rolled the whole unit back, or plays its journal back once the file allows). Nothing
// of the unit is kept, what the user typed stays as it was, and the box says why and what to
// press once the cause is gone.
namespace HeldWrite {

enum class Cause {
    None,        // any other failure: the caller tells it as before
    InUse,       // another program held the data file past the wait
    SizeLimit,   // a write went past the limit on the size of a file (`ulimit -f`)
    DiskFull,    // the disk holding the data file has no room left
    Quota,       // this user's disk quota is used up (EDQUOT)
    FileTooBig,  // the file system holds no larger file (EFBIG without a `ulimit -f`)
    IoError,     // a read, write or sync of the disk failed (EIO and the like)
};

// The cause behind the data store's error `number` on the data file of `db`: every cause of a
// write that stored nothing and that the user did not make. A full disk is told apart from a
// quota, a file-size limit and the file system's largest file by the system error of the failed
// write; a read or write of the disk that failed (3043) is an I/O error.
Cause causeOf(const DBCtl& db, int number);
// The same for the number of the last error the data store noted on `db`.
Cause lastCause(const DBCtl& db);
// The cause behind a read or write of any file that the system refused with `sysErrno`;
// `sizeLimited` when the limit on the size of a file stopped it. None for an error that is no
// such cause (a right, a missing folder).
Cause causeOfSystemError(int sysErrno, bool sizeLimited);

// Takes the write turn of a unit (WriteTurn::take): true when taken. Else `cause` says why, for
// the caller's box (no box shown), or is None when the data store's own box has said why.
bool takeTurn(DBCtl& db, Cause* cause);

// How a box opens that says another program held the data file past the wait.
QString inUseLine();
// How a box opens that says the limit on the size of a file stopped a write.
QString sizeLimitLine();
// What such a box asks first, before it says what to do again.
QString liftLimitFirst();
// How a box opens that says why a write failed for `cause` (not None, InUse); `folder` is the
// data file's folder (HeldWrite::dataFolder), "" where the box names no folder; `systemError`
// the system's answer behind an I/O error (EIO when 0; EngineError::ShortRead for a read that
// came back short); `file` what was read or written, where
// it is not the data file ("ファイル").
QString causeLine(Cause cause, const QString& folder, int systemError = 0,
                  const QString& file = QString());
// What such a box asks first, before it says what to do again ("空き容量を 増やしてから、").
QString remedy(Cause cause);
// The folder of the data file of `db` (of its target, behind links): the one the disk holds.
QString dataFolder(const DBCtl& db);

// The box of a unit that stored nothing for `cause` (not None), titled `work` + "エラー":
// `subject` names what was not stored ("入荷商品"), `work` the work ("更新"), `again` what to do
// once the cause is gone ("再度 「更新」 を押して下さい。"); `folder` is the data file's folder,
// `systemError` the system's error behind an I/O error (DBCtl::failedErrno).
void tell(Cause cause, const QString& subject, const QString& work, const QString& again,
          const QString& folder = QString(), int systemError = 0);

// `again` for a unit started by a button: 再度 「button」 を押して下さい。
QString pressAgain(const QString& button);

}  // namespace HeldWrite
