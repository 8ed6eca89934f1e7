#pragma once

#include "main/ListLayout.h"

// The stock list's page: title, search time, page number of the page count, a heading band
// with nine headings and 25 rows with a rule each and a pale band behind every second row.
// Filled from the stock grid's columns 1 to 9.
class rptList_Stock : public ListLayout {
public:
    rptList_Stock();
    static constexpr int RowsPerPage = 25;
};
