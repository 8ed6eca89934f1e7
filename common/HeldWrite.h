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
    None,       // any other failure: the caller tells it as before
    InUse,      // another program held the data file past the wait
    SizeLimit,  // a write went past the limit on the size of a file (`ulimit -f`)
    DiskFull,   // the disk holding the data file has no room left
    IoError,    // the system failed to write (or read) the data file or its journal
};

// The cause behind the data store's error `number` on the data file of `db`.
Cause causeOf(const DBCtl& db, int number);
// The same for the number of the last error the data store noted on `db`.
Cause lastCause(const DBCtl& db);

// Takes the write turn of a unit (WriteTurn::take): true when taken. Else `cause` says why, for
// the caller's box (no box shown), or is None when the data store's own box has said why.
bool takeTurn(DBCtl& db, Cause* cause);

// How a box opens that says another program held the data file past the wait.
QString inUseLine();
// How a box opens that says the limit on the size of a file stopped a write.
QString sizeLimitLine();
// What such a box asks first, before it says what to do again.
QString liftLimitFirst();
// How a box opens that says the disk holding `folder` is full.
QString diskFullLine(const QString& folder);
// How a box opens that says the system failed to write the data file in `folder`, with the
// cause `systemError` names (EIO when 0).
QString ioErrorLine(const QString& folder, int systemError);
// The folder of the data file of `db` (of its target, behind links): the one the disk holds.
QString dataFolder(const DBCtl& db);

// The box of a unit that stored nothing for `cause` (not None), titled `work` + "エラー":
// `subject` names what was not stored ("入荷商品"), `work` the work ("更新"), `again` what to do
// once the cause is gone ("再度 「更新」 を押して下さい。"); `folder` is the data file's folder,
// `systemError` the system's error behind an I/O error (DBCtl::systemError).
void tell(Cause cause, const QString& subject, const QString& work, const QString& again,
          const QString& folder = QString(), int systemError = 0);

// `again` for a unit started by a button: 再度 「button」 を押して下さい。
QString pressAgain(const QString& button);

}  // namespace HeldWrite
