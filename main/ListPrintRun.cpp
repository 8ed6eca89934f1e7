/*
 * Maps a print title to one of three list kinds and prints that list without its dialog. kindOf
 * compares the title against title(), and layoutFor and rowsPerPage pick the stock layout or the
 * in/out layout shared by receiving and shipping. correctOffsets may move the global offsets
 * g_OffsetX and g_OffsetY before printing. print fills the header once and then draws each chosen
 * page between startPage and endPage, reusing the layout's labels page after page and clearing
 * them after each page and on failure.
 */
#include "main/ListPrintRun.h"

#include "common/PrintRun.h"
#include "common/Printer_Properties.h"
#include "main/rptList_InOut.h"
#include "main/rptList_Stock.h"
#include "platform/PrintDevice.h"

namespace {

// A reference position p (dots) at or beyond the physical offset becomes the offset itself;
// one nearer the edge is kept as the difference.
void rebase(double p, double& offset) { offset = p < offset ? p - offset : p; }

}  // namespace

std::optional<ListPrintRun::Kind> ListPrintRun::kindOf(const QString& print) {
    // The match is exact, so a title with other spacing or wording gives nullopt.
    for (Kind k : {Kind::Stock, Kind::In, Kind::Out})
        if (print == title(k)) return k;
    return std::nullopt;
}

QString ListPrintRun::title(Kind kind) {
    switch (kind) {
        case Kind::Stock:
            return QStringLiteral("在庫商品 一覧");
        case Kind::In:
            return QStringLiteral("入荷商品 一覧");
        case Kind::Out:
            // Out falls through to the return after the switch, so every path returns a title
            // without a default case.
            break;
    }
    return QStringLiteral("出荷商品 一覧");
}

int ListPrintRun::rowsPerPage(Kind kind) {
    // Receiving and shipping share the in/out layout's page size.
    return kind == Kind::Stock ? rptList_Stock::RowsPerPage : rptList_InOut::RowsPerPage;
}

int ListPrintRun::pageCount(Kind kind, int rows) {
    return PrintRun::pageCount(rows, rowsPerPage(kind));
}

std::unique_ptr<ListLayout> ListPrintRun::layoutFor(Kind kind) {
    if (kind == Kind::Stock) return std::make_unique<rptList_Stock>();
    // The flag picks the shipping variant of the shared in/out layout.
    return std::make_unique<rptList_InOut>(kind == Kind::Out);
}

QString ListPrintRun::searchTimeText(const QDateTime& when) {
    // For 2024-04-01 09:05 this gives "2024/04/01  09:05  現在", with two spaces between the parts.
    return when.toString(QStringLiteral("yyyy/MM/dd  HH:mm")) + QStringLiteral("  現在");
}

void ListPrintRun::correctOffsets(const ListLayout& layout, const QString& offSetIchran) {
    // Any other setting, including a different case, leaves both offsets as they are.
    if (offSetIchran != QLatin1String("ZERO")) return;
    // The line's position is turned into dots with g_DpiX. With 120 dots and an offset of 50 the
    // offset becomes 120; with an offset of 200 it becomes -80.
    rebase(layout.line(QStringLiteral("Line10")).X1() * g_DpiX, g_OffsetX);
    rebase(layout.line(QStringLiteral("Line1")).Y1() * g_DpiY, g_OffsetY);
}

void ListPrintRun::fillHeader(ListLayout& layout, Kind kind, const Pages& pages,
                              const Header& header) {
    // This is the whole list's page count (pages.max), not the last page printed.
    layout.label(QStringLiteral("LbSPage")).caption = QString::number(pages.max);
    if (kind == Kind::Stock) {
        layout.label(QStringLiteral("LbDate")).caption = searchTimeText(header.searchTime);
        // The normal view has no discount or total heading; its values still print.
        for (int h : {7, 8})
            layout.label(QStringLiteral("lbltltsub"), h).visible = !header.normalView;
        // The stock list returns here, so the search snapshot is never read for it.
        return;
    }
    const ListSearchSnapshot& s = header.search;
    const auto set = [&](const char* name, const QString& text) {
        layout.label(QString::fromLatin1(name)).caption = text;
    };
    set("LbSYear", s.yyyyF);
    set("LbSMonth", s.mmF);
    set("LbSDate", s.ddF);
    set("LbEYear", s.yyyyT);
    set("LbEMonth", s.mmT);
    set("LbEDate", s.ddT);
    set("LbNyuka", s.saki);
    set("LbSyouhin", s.syouhin);
    set("LbTantou", s.tantou);
    // The summary rows leave the date and remarks columns empty.
    const auto& io = static_cast<const rptList_InOut&>(layout);
    for (int h : {rptList_InOut::DateHeading, io.RemarksHeading()})
        layout.label(QStringLiteral("lbltltsub"), h).visible = !s.summary;
}

bool ListPrintRun::print(ListLayout& layout, Kind kind, const Pages& pages, const Header& header,
                         const ListGridSource& grid) {
    PrintDevice& device = CurrentPrinter();
    try {
        // The header is filled inside the try, so a failure here still goes through the catch,
        // clears the layout and shows the error box.
        fillHeader(layout, kind, pages, header);
        device.setDocName(QString());  // the program's name
        CheckPrinter(device.beginDoc());
        // When start is greater than end, no page is drawn, but a document is still begun and
        // ended.
        for (int page = pages.start; page <= pages.end; ++page) {
            layout.label(QStringLiteral("LbPage")).caption = QString::number(page);
            layout.FillPage(page, grid);
            CheckPrinter(device.startPage());
            layout.PageOut();
            CheckPrinter(device.endPage());
            // Clearing after each page means the next FillPage starts from an empty page.
            layout.Clear();
        }
        CheckPrinter(device.endDoc());
    } catch (const std::exception& e) {
        qWarning("list print stopped: %s", e.what());
        // The partly sent document is discarded, and the layout is cleared so a later run does not
        // start from a half-filled page.
        device.abortDoc();
        layout.Clear();
        PrintRun::showPrintError(PrintRun::failureCause(e));
        return false;
    }
    return true;
}
