#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "invoxa/HandoffIdentity.h"
#include "invoxa/PrintIniBatch.h"
#include "invoxa/VoucherSnapshot.h"

class QWidget;
class c_RptIniFileIO;

// The voucher print run without its dialog: page range, printer choice, voucher number,
// the layouts page by page, the end of the document and the saved entry values.
class VoucherPrintRun {
public:
    enum class Outcome { Done, Cancelled, Failed };

    // What the print button chose and the dialog holds.
    struct Choice {
        bool continuous = false;  // continuous form, else single A4 sheets
        QString continuousLayout, seikyuLayout, nouhinLayout;
        bool seikyu = false, nouhin = false, plain = false;  // the three set boxes
        int pageCount = 0;
        int first = 1, last = 1;
    };

    // Pages of `rows` grid rows: 5 a page on continuous forms, 7 on A4.
    static int pageCount(int rows, bool continuous);
    // The page boxes repaired in place, as the run takes them.
    static void repairRange(QString& first, QString& last, int pageCount);
    // The voucher number a run stores after `stored`: 1, 2 ... 9999, then "0000"; empty
    // counts as "0000". Anything but digits, or more than a 32-bit number, is no voucher
    // number: nullopt, and the run fails rather than start again from 0001.
    static std::optional<QString> nextVoucherNumber(const QString& stored);
    // Takes the next voucher number: read, stored and read back in one turn of the print ini
    // folder's lock, so no two runs (on any station) take the same one. nullopt, and `error`
    // the cause for the box, when it is not stored; no box is shown.
    static std::optional<QString> takeVoucherNumber(c_RptIniFileIO& rpt, const QString& printIni,
                                                    QString* error);
    // How long a run waits for another station's hand-off to be read; a test seam sets it (a
    // negative value restores 10 s).
    static int lockWaitMs();
    static void setLockWaitMs(int ms);

    // What storeEntryValues did with the entry values.
    enum class Stored { All, AllButHandoff, Nothing };
    // Stores the entry values in a turn of the print ini folder's lock. The keys a hand-off
    // writes (customer block, person in charge) are stored only while the hand-off beside the
    // ini is still `readFrom`, the one the voucher was read from: a later hand-off keeps its own
    // customer. `why` gets the cause when nothing was stored.
    static Stored storeEntryValues(const QString& printIni, const PrintIniBatch& values,
                                   const std::optional<HandoffIdentity>& readFrom, QString* why);

    // Runs the job. `owner` parents the printer dialog; `rpt` keeps the voucher number;
    // `printIni` is the print ini file that gets `values` after a completed run (see
    // storeEntryValues; without `readFrom` all of them).
    static Outcome run(QWidget* owner, const Choice& choice, VoucherSnapshot snapshot,
                       c_RptIniFileIO& rpt, const QString& printIni, const PrintIniBatch& values,
                       const std::optional<HandoffIdentity>& readFrom = std::nullopt);
};
