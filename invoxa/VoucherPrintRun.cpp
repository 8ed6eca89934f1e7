#include "invoxa/VoucherPrintRun.h"

#include <QPointF>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/PrintRun.h"
#include "common/Printer_Properties.h"
#include "invoxa/VoucherLayout.h"
#include "platform/FilePlace.h"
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

}  // namespace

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
                                              const QString& printIni,
                                              const PrintIniBatch& values) {
    PrintDevice& device = CurrentPrinter();
    device.setOrientation(PrintDevice::Portrait);
    device.setPageSize(choice.continuous ? QPageSize(QSizeF(9.5, 4.5), QPageSize::Inch)
                                         : QPageSize(QPageSize::A4));
    if (PrinterSelect(owner) != 0) return Outcome::Cancelled;

    // The number is stored and read back before anything is printed: a number that cannot
    // be kept would be printed again by the next run. Once stored it is used up, even when
    // the run fails later.
    const QString stored = rpt.DenpyouNum();
    const auto next = nextVoucherNumber(stored);
    if (!next) {
        PrintRun::showPrintError(
            QStringLiteral("印刷設定 の 伝票番号 「%1」 を 番号 として 読めません。").arg(stored));
        return Outcome::Failed;
    }
    snapshot.denpyouNum = *next;
    rpt.setDenpyouNum(snapshot.denpyouNum);
    if (rpt.DenpyouNum() != snapshot.denpyouNum) {
        PrintRun::showPrintError(numberNotStored(printIni));
        return Outcome::Failed;
    }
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
    if (!values.write(printIni)) {
        // The vouchers are printed; only the entry values for the next start are lost.
        QString why = FilePlace::whyNotWritable(printIni);
        if (why.isEmpty()) why = IniFile::whyNotWritten(printIni);
        MsgBox(QStringLiteral("印刷条件を 保存できませんでした。") +
                   (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n　") + why),
               vbOKOnly | vbExclamation, QStringLiteral(" 伝票印刷"));
    }
    return Outcome::Done;
}
