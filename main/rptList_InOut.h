#pragma once

#include "main/ListLayout.h"

// The receiving list's and the shipping list's page: title, partner, product and staff
// filters, the period, page number of the page count, a heading band with the headings on
// three lines, and 10 rows of three text lines each with a band behind the first line and a
// rule under the row. Filled from the list grid's columns 1 to 12 (receiving) or 13
// (shipping). Header labels: LbNyuka, LbSyouhin, LbTantou, LbSYear ... LbEDate, LbPage,
// LbSPage; headings lbltltsub(k).
class rptList_InOut : public ListLayout {
public:
    explicit rptList_InOut(bool shipping);
    static constexpr int RowsPerPage = 10;

    bool Shipping() const { return m_shipping; }
    // Index of the date heading and of the remarks heading (hidden in the summary view).
    static constexpr int DateHeading = 0;
    int RemarksHeading() const { return m_shipping ? 11 : 10; }

private:
    void buildHeader();
    void buildRows();

    const bool m_shipping;
};
