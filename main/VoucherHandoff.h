#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/HandoffCsv.h"
#include "common/HandoffCustomer.h"
#include "main/GridRowData.h"
#include "platform/FolderLock.h"
#include "settings/printcfg/c_RptIniFileIO.h"

class DBCtl;
struct HandoffPair;
class KeptFileReplace;

// What the shipping list hands to the voucher program: the lines of the hand-off file and the
// customer block of the print settings.
class VoucherHandoff {
public:
    static const QString& Title();  // " 「伝票」 印刷", the title of its boxes

    // InUse: another station's hand-off held the pair past the wait; nothing was written.
    // NotRead: the customer's row could not be read; nothing was written.
    enum class Outcome { Started, EmptyList, NoCustomer, NotWritten, NotStarted, InUse, NotRead };

    // How long a hand-off waits for another station's to be read by its Invoxa.
    static constexpr int kLockWaitMs = 10000;
    // Test seam: the wait in milliseconds; a negative value restores kLockWaitMs.
    static void setLockWaitMs(int ms);

    // The refusals before anything is written, each with its box: an empty list, and a list
    // searched for all customers. `customerTitle` is the title of the customer column.
    static Outcome refusal(bool emptyList, const QString& customer, const QString& customerTitle);

    // Writes <orvPath>/Ini/FileCsv.csv from the rows and the customer block, then starts
    // Invoxa detached. The pair is written holding the Ini folder's lock, which the started
    // Invoxa takes over and keeps until it has read the pair, so another station's hand-off
    // cannot replace it in between; one that holds the lock past the wait refuses this
    // hand-off with a box (InUse), nothing written. A line that cannot be written (a character
    // without a code-page form) or a file that may not be written is reported in a box naming the
    // line or the file before anything is stored; a file that cannot be written whole leaves the
    // print ini untouched and Invoxa unstarted. The pair changes one file at a time: the old lines
    // go (an empty file), then the customer block, then the new lines, so that a kill at any step
    // leaves the old pair, no lines, or the new pair. A customer the print ini does not take
    // travels in the file; one that neither can hold, or that holds a line break, is refused with a
    // box before anything is written, and Invoxa is not started.
    static Outcome handOff(DBCtl& db, c_RptIniFileIO& ini, const QString& orvPath,
                           const std::vector<GridRowData>& rows, const QStringList& titles,
                           const QString& customer, const QString& staff);

    // The title line and one line per row of the shipping list, in the list's order. Each
    // line holds eight fields: code, name, unit price, quantity, unit, discount, amount and
    // remarks. Numbers are written plain ("1200", "-3500", "1.5"), and the quantity is net
    // of good and defective returns, so the voucher's amounts agree with the list's.
    // `titles` are the shipping list's column titles (index = column).
    static QList<QStringList> lines(const std::vector<GridRowData>& rows,
                                    const QStringList& titles);

    // Writes the customer block for partner `code` and the sender's person in charge, whole
    // or not at all; false, nothing written, when the row cannot be read. A partner that no longer
    // exists leaves its keys empty rather than the previous customer's; the contact person kept for
    // the previous customer is cleared when the customer changes. Returns the block as handed over,
    // and whether the ini now holds it.
    static bool writeCustomer(DBCtl& db, c_RptIniFileIO& ini, const QString& code,
                              const QString& staff, HandoffCustomer* handed = nullptr);

private:
    // The customer block of partner `code` as stored, with the sender's person in charge;
    // nullopt, with the data store's error number in `error`, when the row cannot be read.
    static std::optional<HandoffCustomer> customerBlock(DBCtl& db, const QString& code,
                                                        const QString& staff, int* error = nullptr);
    // The box for a customer row that could not be read: nothing was handed over.
    static void customerUnread(const DBCtl& db, const QString& code, int error);
    static bool storeCustomer(c_RptIniFileIO& ini, const HandoffCustomer& c);
    static c_RptIniFileIO::Customer asIniBlock(const HandoffCustomer& c);
    // The box for a block holding a line break, which neither the print ini nor the file can
    // carry as it is: the hand-off is refused whole.
    static void customerLineBreak(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                                  const QString& key);
    // Whether the print ini will take the block: its code page, a writable file and folder.
    static bool iniTakes(const c_RptIniFileIO& ini, const HandoffCustomer& c);
    // Adds the block to the file's lines; false, with its box, when the file cannot hold it.
    static bool carry(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                      QList<QStringList>& fileLines);
    // Why the print ini did not take the block: a character its code page lacks, a read-only
    // file or folder, or a failed write.
    static QString notStoredReason(const c_RptIniFileIO& ini, const HandoffCustomer& c);
    // The box for a customer block the print ini did not take, carried in the file.
    static void customerNotStored(const c_RptIniFileIO& ini, const HandoffCustomer& c);
    // The box for a customer block neither the print ini nor the file can hold.
    static void customerNotHanded(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                                  const QString& badChar);
    // Where a line of the file stands in the list: its grid row, or the titles.
    static QString shownRow(int fileLine);
    static void notWritten(const QString& path, const HandoffCsv::WriteResult& w);
    static void putBack(const QString& path, const QString& iniPath, const HandoffPair& earlier);
    // The box for an earlier pair that cannot be read, so could not be put back: `why` names
    // the file and the cause; nothing was written.
    static void earlierUnread(const QString& why);
    // Writes the lines and the customer block one file at a time (see handOff); `stored` tells
    // whether the print ini took the block, else the lines carry it. False, with its box, when
    // the hand-off stopped.
    static bool writePair(c_RptIniFileIO& ini, const HandoffCustomer& handed, const QString& path,
                          QList<QStringList>& fileLines, bool* stored);
    // Writes the lines beside the hand-off file, not yet in its place; false, with its box,
    // when they cannot be.
    static bool stage(KeptFileReplace& replace, const QString& path,
                      const QList<QStringList>& fileLines);
    static QString unwritable(const QString& path);
    // Writes the pair holding the folder's lock and starts Invoxa with the lock. Its boxes are
    // shown by the caller once the lock is let go.
    static Outcome writeAndStart(c_RptIniFileIO& ini, const HandoffCustomer& handed,
                                 const QString& path, QList<QStringList>& fileLines);
    // The box for a lock another held past the wait; `cause` names the holder.
    static void inUse(const QString& cause);
    static FolderLock::Result takeTurn(FolderLock& lock, const QString& folder);
};
