#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "main/ListLayout.h"
#include "main/ListSearchSnapshot.h"

// Printing one of Main's lists without its dialog: which list a title word names, its page
// count, the offset correction and the run that draws the chosen pages into one document.
class ListPrintRun {
public:
    enum class Kind { Stock, In, Out };

    // What the list's header shows, as of the search that filled the grid.
    struct Header {
        QDateTime searchTime;       // stock list: the last stock search
        bool normalView = true;     // stock list: one row per product
        ListSearchSnapshot search;  // receiving and shipping lists
    };
    struct Pages {
        int max = 0;  // pages of the whole list
        int start = 1, end = 1;
    };

    // "在庫商品 一覧", "入荷商品 一覧", "出荷商品 一覧"; nothing for any other word.
    static std::optional<Kind> kindOf(const QString& print);
    static QString title(Kind kind);  // the word kindOf() takes
    static int rowsPerPage(Kind kind);
    static int pageCount(Kind kind, int rows);
    static std::unique_ptr<ListLayout> layoutFor(Kind kind);
    // The stock list's search time: "YYYY/MM/DD  HH:MM  現在".
    static QString searchTimeText(const QDateTime& when);

    // With "ZERO" (exactly) in the print settings: moves the offsets so that the layout's
    // reference lines (Line10's start, Line1's height) land on the printable area's edges.
    static void correctOffsets(const ListLayout& layout, const QString& offSetIchran);

    // Prints pages start to end on the current printer, each drawn once (the printer makes
    // the copies). Any failure shows the print-error box once, discards the document and
    // returns false; the layout is left cleared either way.
    static bool print(ListLayout& layout, Kind kind, const Pages& pages, const Header& header,
                      const ListGridSource& grid);

private:
    static void fillHeader(ListLayout& layout, Kind kind, const Pages& pages, const Header& header);
};
