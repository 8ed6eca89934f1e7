#pragma once

// Whether a grid's code column shows its codes whole: it is never narrower than 13 of its
// font's widest digit (a JAN code), and each listed code fits it and shows all its ink.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QList>

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridDelegate.h"
#include "tests/TextWidth.h"
#include "tests/platform/SpreadGridShownText.h"

namespace SpreadGridCodeWidth {

// A JAN code, and a code of letters and "-" that is wider than 13 digits in a proportional
// font; both 13 characters, what a code cell takes.
inline const QString kJan = QStringLiteral("4901234567894");
inline const QString kWide = QStringLiteral("MW-WMWM-MWM-W");

// 13 of the font's widest digit.
inline QString widestDigits(const QFont& font) {
    const QFontMetricsF fm(font);
    QChar widest(u'0');
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (fm.horizontalAdvance(QChar(c)) > fm.horizontalAdvance(widest)) widest = QChar(c);
    return QString(13, widest);
}

// The grid must be shown; `rows` hold the codes to check (none of them the active row).
inline testing::AssertionResult showsCodesWhole(SpreadGrid& g, int col, const QList<int>& rows) {
    const int frame = 2 * SpreadGridDelegate::textMargin(&g) + (g.showGrid() ? 1 : 0);
    const int least = TextWidth(g.font(), widestDigits(g.font())) + frame;
    if (g.columnWidth(col - 1) < least)
        return testing::AssertionFailure() << "column " << col << " is " << g.columnWidth(col - 1)
                                           << " px wide, 13 digits need " << least;
    for (int row : rows)
        if (auto shown = SpreadGridShownText::fitsItsColumn(g, col, row); !shown)
            return shown << " (row " << row << ")";
    return testing::AssertionSuccess();
}

}  // namespace SpreadGridCodeWidth
