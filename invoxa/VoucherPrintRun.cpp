#include "invoxa/VoucherPrintRun.h"

#include <QFileInfo>
#include <QPointF>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/HandoffLockCause.h"
#include "common/PrintRun.h"
#include "common/Printer_Properties.h"
#include "invoxa/VoucherLayout.h"
#include "platform/FilePlace.h"
#include "platform/FolderLock.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/PrintDevice.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"

namespace {

// Offsets that put the customer address line at the printable area's left edge (and the A4
// layouts' top rule at its top), worked out from the printer's own offsets for each layout:
// a layout corrected after another must not start from the first one's result.
QPointF correctedOffsets(VoucherLayout& layout, bool vertical, QPointF base) {
    const double p = layout.label(QStringLiteral("lblYouAddress"), 0).Left() * g_DpiX;
    QPointF out(base.x() > p ? p - base.x() : p, base.y());
    if (vertical) {
        const double q = layout.RptLine(200).Y1() * g_DpiY;
        out.setY(base.y() > q ? q - base.y() : q);
    }
    return out;
}

std::unique_ptr<VoucherLayout> load(const QString& name) {
    auto layout = VoucherLayout::create(name);
    if (!layout) throw OrvError(OrvErr::SubscriptOutOfRange, QStringLiteral("no layout ") + name);
    return layout;
}

// Why the next voucher number could not be kept in the print ini.
QString numberNotStored(const QString& printIni) {
    QString why = FilePlace::whyNotWritable(printIni);
    if (why.isEmpty()) why = IniFile::whyNotWritten(printIni);
    if (!why.isEmpty()) return QStringLiteral("伝票番号 を 保存できません。 ") + why;
    return QStringLiteral("伝票番号 を 「%1」 に 保存できませんでした。").arg(printIni);
}

// Another station's hand-off, or another program, held the print ini's folder past the wait.
QString folderBusy(const QString& folder) {
    QString cause = HandoffLockCause::now(folder);
    cause.chop(1);  // "…ため、" closes the sentence here
    return cause + QStringLiteral("です。");
}

int s_lockWaitMs = 10000;

// Takes the lock of the print ini's folder, which keeps a hand-off's lines and customer together
// and every rewrite of the ini whole: empty when taken (or there is no folder, whose write then
// says why), else why not.
QString lockIniFolder(FolderLock& lock, const QString& printIni) {
    switch (
        lock.take(QFileInfo(printIni).absolutePath(), FolderLock::Mode::Exclusive, s_lockWaitMs)) {
        case FolderLock::Result::Taken:
        case FolderLock::Result::NoFolder:
            return QString();
        case FolderLock::Result::Busy:
            return folderBusy(QFileInfo(printIni).absolutePath());
        case FolderLock::Result::Quit:
            return QStringLiteral("プログラム を 終了します。");
        case FolderLock::Result::Failed:
            break;
    }
    return lock.errorText();
}

}  // namespace

int VoucherPrintRun::lockWaitMs() { return s_lockWaitMs; }

void VoucherPrintRun::setLockWaitMs(int ms) { s_lockWaitMs = ms < 0 ? 10000 : ms; }

std::optional<QString> VoucherPrintRun::takeVoucherNumber(c_RptIniFileIO& rpt,
                                                          const QString& printIni, QString* error) {
    // Read and stored in one turn of the folder's lock: two stations printing at once never
    // take the same number.
    FolderLock lock;
    if (const QString busy = lockIniFolder(lock, printIni); !busy.isEmpty()) {
        *error = QStringLiteral("伝票番号 を 取れません。 ") + busy +
                 QStringLiteral(" 再度、 印刷して下さい。");
        return std::nullopt;
    }
    const QString stored = rpt.DenpyouNum();
    const auto next = nextVoucherNumber(stored);
    if (!next) {
        *error =
            QStringLiteral("印刷設定 の 伝票番号 「%1」 を 番号 として 読めません。").arg(stored);
        return std::nullopt;
    }
    rpt.setDenpyouNum(*next);
    if (rpt.DenpyouNum() != *next) {
        *error = numberNotStored(printIni);
        return std::nullopt;
    }
    return next;
}

VoucherPrintRun::Stored VoucherPrintRun::storeEntryValues(
    const QString& printIni, const PrintIniBatch& values,
    const std::optional<HandoffIdentity>& readFrom, QString* why) {
    // In the lock's turn: a rewrite of the ini beside another's would lose one of them, and a
    // hand-off made meanwhile cannot slip in between the check and the write.
    FolderLock lock;
    *why = lockIniFolder(lock, printIni);
    if (!why->isEmpty()) return Stored::Nothing;
    // A later hand-off's customer stays with its lines: this voucher's would bill them to
    // another customer.
    const bool sameHandoff = !readFrom || HandoffIdentity::of(printIni) == *readFrom;
    const bool written = (sameHandoff ? values : values.withoutHandoff()).write(printIni);
    if (!written) {
        *why = FilePlace::whyNotWritable(printIni);
        if (why->isEmpty()) *why = IniFile::whyNotWritten(printIni);
        return Stored::Nothing;
    }
    return sameHandoff ? Stored::All : Stored::AllButHandoff;
}

int VoucherPrintRun::pageCount(int rows, bool continuous) {
    return PrintRun::pageCount(rows, continuous ? 5 : 7);
}

void VoucherPrintRun::repairRange(QString& first, QString& last, int pageCount) {
    PrintRun::repairRange(first, last, pageCount);
}

std::optional<QString> VoucherPrintRun::nextVoucherNumber(const QString& storedText) {
    const QString stored = storedText.trimmed();  // blanks around a hand-edited value
    if (stored.isEmpty()) return QStringLiteral("1");
    for (QChar c : stored)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const int n = stored.toInt(&ok);
    if (!ok) return std::nullopt;
    return n < 9999 ? QString::number(n + 1) : QStringLiteral("0000");
}

VoucherPrintRun::Outcome VoucherPrintRun::run(QWidget* owner, const Choice& choice,
                                              VoucherSnapshot snapshot, c_RptIniFileIO& rpt,
                                              const QString& printIni, const PrintIniBatch& values,
                                              const std::optional<HandoffIdentity>& readFrom) {
    PrintDevice& device = CurrentPrinter();
    device.setOrientation(PrintDevice::Portrait);
    device.setPageSize(choice.continuous ? QPageSize(QSizeF(9.5, 4.5), QPageSize::Inch)
                                         : QPageSize(QPageSize::A4));
    if (PrinterSelect(owner) != 0) return Outcome::Cancelled;

    // The number is stored and read back before anything is printed: a number that cannot
    // be kept would be printed again by the next run. Once stored it is used up, even when
    // the run fails later.
    QString error;
    const auto number = takeVoucherNumber(rpt, printIni, &error);
    if (!number) {
        PrintRun::showPrintError(error);  // once the lock is let go
        return Outcome::Failed;
    }
    snapshot.denpyouNum = *number;
    const bool correct =
        IniFile(printIni).getIniString(QStringLiteral("FileName"), QStringLiteral("OffSetFlg"),
                                       QString()) == QLatin1String("ZERO");
    try {
        struct Set {
            std::unique_ptr<VoucherLayout> layout;
            bool vertical;
            QPointF offsets;
        };
        const QPointF base(g_OffsetX, g_OffsetY);
        std::vector<Set> sets;
        if (choice.continuous) {
            sets.push_back({load(choice.continuousLayout), false, base});
        } else {
            if (choice.seikyu) sets.push_back({load(choice.seikyuLayout), true, base});
            if (choice.nouhin) sets.push_back({load(choice.nouhinLayout), true, base});
            for (Set& s : sets) s.layout->g_LineOutFlg = choice.plain;
        }
        CheckPrinter(device.beginDoc());
        for (int p = choice.first; p <= choice.last; ++p) {
            for (Set& s : sets) {
                VoucherLayout& L = *s.layout;
                if (p == choice.first && correct) s.offsets = correctedOffsets(L, s.vertical, base);
                g_OffsetX = s.offsets.x();
                g_OffsetY = s.offsets.y();
                if (p == choice.first) L.SetStartData(snapshot);
                const long page = p;
                if (!L.SetData(snapshot, page)) throw std::runtime_error("page not filled");
                if (p == choice.pageCount) L.SetEndData(snapshot);
                CheckPrinter(device.startPage());
                L.Print_Out();
                CheckPrinter(device.endPage());
                L.Data_Clear();
            }
        }
        CheckPrinter(device.endDoc());
    } catch (const std::exception& e) {
        qWarning("print run stopped: %s", e.what());
        device.abortDoc();
        PrintRun::showPrintError(PrintRun::failureCause(e));
        return Outcome::Failed;
    }
    QString why;
    if (storeEntryValues(printIni, values, readFrom, &why) == Stored::Nothing) {
        // The vouchers are printed; only the entry values for the next start are lost.
        MsgBox(QStringLiteral("印刷条件を 保存できませんでした。") +
                   (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n　") + why),
               vbOKOnly | vbExclamation, QStringLiteral(" 伝票印刷"));
    }
    return Outcome::Done;
}
