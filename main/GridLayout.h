#pragma once

#include <QDate>
#include <vector>

class SpreadGrid;

// The fixed column layout of a grid: kind, range, width and lock of every column.
namespace GridLayout {

struct Column {
    double width;  // characters; 0 hides the column
    int type;
    double min = -99999999999999.0;
    double max = 99999999999999.0;
    bool locked = true;
    int maxLen = 0;
    QDate dateMin = QDate(1900, 1, 1);
    QDate dateMax = QDate(2099, 12, 31);
    const char* sample = nullptr;  // a fixed-form text the column shows whole
    bool code = false;             // lists codes, each shown whole
    bool units = false;            // lists products' units, each shown whole
};

constexpr double Price = 9999999.0;
constexpr double Amount = 99999999999999.0;
constexpr double Default = 8.5;

Column text(double width, bool locked = true, int maxLen = 0);
Column number(double width, double limit, bool locked = true);
Column date(double width, const QDate& from, const QDate& to);
Column time(double width);
Column check(double width);
Column hidden();
// A text column of a fixed form: a date written as text.
Column dateText(double width);
// A text column of products' units, each shown whole.
Column unit(double width, bool locked = true);
// A locked text column of codes (products', partners', staff users').
Column code(double width);

// Lays the grid out with no rows; `ownHeaders` are the window's own captions of the first
// columns, used until the layout file's headers are set.
void apply(SpreadGrid* grid, const std::vector<Column>& cols,
           const std::vector<const char*>& ownHeaders = {});

}  // namespace GridLayout
