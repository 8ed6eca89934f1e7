#pragma once

// Whether a grid's column of codes or units shows them whole: it is never narrower than the
// longest text it may be given (13 of its font's widest digit for a code, six full-width
// characters for a unit), and each listed text fits it and shows all its ink.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QList>

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridDelegate.h"
#include "tests/TextWidth.h"
#include "tests/platform/SpreadGridShownText.h"

namespace SpreadGridWholeWidth {

// A JAN code, and a code of letters and "-" that is wider than 13 digits in a proportional
// font; both 13 characters, what a code cell takes.
inline const QString kJan = QStringLiteral("4901234567894");
inline const QString kWide = QStringLiteral("MW-WMWM-MWM-W");
// Units of six characters, what a product's unit takes: full-width ones, and half-width ones
// mixed with a character beyond the basic plane.
inline const QString kUnitWide = QStringLiteral("ケース箱箱箱");
inline const QString kUnitMixed = QStringLiteral("ｹｰｽ箱𠮷ﾎ");

// 13 of the font's widest digit.
inline QString widestDigits(const QFont& font) {
    const QFontMetricsF fm(font);
    QChar widest(u'0');
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (fm.horizontalAdvance(QChar(c)) > fm.horizontalAdvance(widest)) widest = QChar(c);
    return QString(13, widest);
}

// The widest of a few units of `chars` full-width characters.
inline int widestFullWidth(const QFont& font, int chars) {
    int px = 0;
    for (const QString& c : {QStringLiteral("箱"), QStringLiteral("Ｗ"), QStringLiteral("■")})
        px = std::max(px, TextWidth(font, c.repeated(chars)));
    return px;
}

// The grid must be shown; `rows` hold the texts to check (none of them the active row), and
// the column must leave `leastPx` for its text.
inline testing::AssertionResult showsWhole(SpreadGrid& g, int col, const QList<int>& rows,
                                           int leastPx) {
    const int frame = 2 * SpreadGridDelegate::textMargin(&g) + (g.showGrid() ? 1 : 0);
    const int least = leastPx + frame;
    if (g.columnWidth(col - 1) < least)
        return testing::AssertionFailure() << "column " << col << " is " << g.columnWidth(col - 1)
                                           << " px wide, its longest text needs " << least;
    for (int row : rows)
        if (auto shown = SpreadGridShownText::fitsItsColumn(g, col, row); !shown)
            return shown << " (row " << row << ")";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult showsCodesWhole(SpreadGrid& g, int col, const QList<int>& rows) {
    return showsWhole(g, col, rows, TextWidth(g.font(), widestDigits(g.font())));
}

// `chars`: six, what a product's unit takes, unless the cell takes fewer.
inline testing::AssertionResult showsUnitsWhole(SpreadGrid& g, int col, const QList<int>& rows,
                                                int chars = 6) {
    return showsWhole(g, col, rows, widestFullWidth(g.font(), chars));
}

}  // namespace SpreadGridWholeWidth
