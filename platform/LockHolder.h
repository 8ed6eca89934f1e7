#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Who holds an flock on a file or folder, as the kernel's lock table tells it (/proc/locks: the
// process that took each lock, with the device and inode of its file). A hold passed to a started
// program stays listed under the process that took it.
namespace LockHolder {

struct Holder {
    qint64 pid = 0;   // 0: not known (a process this one cannot see)
    QString program;  // its name (/proc/<pid>/comm); empty when not known
};

// The processes listed in `table` (laid out as /proc/locks) as holding an flock on the file
// (`major`:`minor`, `inode`); waiters are not holders.
QList<qint64> flockHolders(const QByteArray& table, quint32 major, quint32 minor, quint64 inode);

// The first holder of an flock on `path` (not followed if a link), or nullopt when the table
// lists none. `procRoot` is where /proc is looked for (a test seam).
std::optional<Holder> ofPath(const QString& path,
                             const QString& procRoot = QStringLiteral("/proc"));

// Who holds an flock on a file now. The lock table names the process that took the lock, also
// after it ended while a program it started holds the lock on, and after the system gave its
// number to a new process; the one really holding it is found by the descriptors whose lock
// lines name the file (/proc/<pid>/fdinfo), which this user can see of their own processes only
// (root: of all). A taker whose descriptors cannot be seen is taken for the holder only where no
// process seen holds the file and the taker may open the file at all.
struct Hold {
    enum class Taker {
        Holds,      // the taker holds it (where it cannot be seen: it may open the file)
        PassedOn,   // the taker runs without holding it
        Ended,      // no process has the taker's number
        NumberNew,  // the process with the taker's number may not open the file: the taker
                    // ended and the system gave its number to a new process
    };
    qint64 taker = 0;  // the number the lock table gives
    Taker takerIs = Taker::Holds;
    Holder holder;  // the running process holding it; pid 0 when it cannot be told
};

// The hold on `path` (not followed if a link), or nullopt when the table lists no flock on it.
std::optional<Hold> holdOf(const QString& path, const QString& procRoot = QStringLiteral("/proc"));

// A holder as the boxes name it: 「program」（プロセス番号 pid）, the program left out where
// `program` is empty.
QString named(qint64 pid, const QString& program);

// The same with the user the process runs as: 「program」（ユーザー「alice」、プロセス番号 pid）;
// the user is left out where it cannot be told.
QString namedWithUser(const Holder& holder, const QString& procRoot = QStringLiteral("/proc"));

}  // namespace LockHolder
