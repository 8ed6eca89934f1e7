// Number columns grow to their widest number, whichever way it arrives, and never show a
// number cut; their own width stays the least.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridDelegate.h"
#include "tests/TextWidth.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;
using SpreadGridShownText::neededWidth;

// Column 1 text, column 2 a narrow amount (4 characters) with separators, column 3 the same
// with two decimals, column 4 hidden bookkeeping.
class SpreadGridWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<SpreadGrid>();
        grid->resize(1000, 400);
        grid->setMaxCols(4);
        grid->setMaxRows(3);
        grid->setRow(-1);
        for (int c : {2, 3, 4}) {
            grid->setCol(c);
            grid->setCellType(CellTypeNumber);
            grid->setTypeNumberShowSep(true);
        }
        grid->setCol(3);
        grid->setTypeNumberDecPlaces(2);
        grid->setColWidth(1, 4);
        grid->setColWidth(2, 4);
        grid->setColWidth(3, 4);
        grid->setColWidth(4, 0);
        grid->show();
        QApplication::processEvents();
        least = grid->columnWidth(1);
    }

    int width(int col) const { return grid->columnWidth(col - 1); }

public:
    void typeInto(int col, int row, const QString& text) {
        grid->SetActiveCell(col, row);
        for (QChar c : text) {
            QWidget* target = grid->findChild<QLineEdit*>();
            if (!target || !target->isVisible()) target = grid.get();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(grid->findChild<QLineEdit*>(), &enter);
        grid->SetActiveCell(1, 3);  // the checked cell paints no focus frame
    }

protected:
    std::unique_ptr<SpreadGrid> grid;
    int least = 0;
};

struct Road {
    const char* name;
    int col, row;
    std::function<void(SpreadGridWidthTest&, SpreadGrid&)> write;
};
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

const Road roads[] = {
    {"SetTextNegative", 2, 1,
     [](auto&, SpreadGrid& g) { g.SetText(2, 1, QStringLiteral("-6172835")); }},
    {"SetValue", 2, 2,
     [](auto&, SpreadGrid& g) {
         g.setCol(2);
         g.setRow(2);
         g.setValue(QStringLiteral("1234567"));
     }},
    {"SetRowText", 2, 2,
     [](auto&, SpreadGrid& g) {
         g.SetRowText(2, {QStringLiteral("x"), QStringLiteral("2345678")});
     }},
    {"ARowAddedOnTop", 2, 1,
     [](auto&, SpreadGrid& g) {
         g.AddRows(1);
         g.SetRowText(1, {QStringLiteral("x"), QStringLiteral("-99999999999999")});
     }},
    {"AFillWithRedrawOff", 2, 500,
     [](auto&, SpreadGrid& g) {
         g.setReDraw(false);
         g.setMaxRows(1000);
         for (int r = 1; r <= 1000; ++r) g.SetText(2, r, QString::number(r * 1000));
         g.setReDraw(true);
     }},
    {"TheUsersEdit", 2, 1, [](auto& t, SpreadGrid&) { t.typeInto(2, 1, "-1234567"); }},
    {"MadeBoldAfterItWasWritten", 2, 1,
     [](auto&, SpreadGrid& g) {
         g.SetText(2, 1, QStringLiteral("88888888"));
         ASSERT_TRUE(fitsItsColumn(g, 2, 1));
         const int plain = g.columnWidth(1);
         g.setCol(2);
         g.setRow(1);
         g.setFontBold(true);
         EXPECT_GT(g.columnWidth(1), plain) << "bold digits are wider";
     }},
    {"ABoldColumn", 2, 2,
     [](auto&, SpreadGrid& g) {
         g.SetText(2, 2, QStringLiteral("-1234567"));
         g.setCol(2);
         g.setRow(-1);
         g.setFontBold(true);
     }},
    {"Decimals", 3, 1, [](auto&, SpreadGrid& g) { g.SetText(3, 1, QStringLiteral("-1234567.5")); }},
    {"PastADoublesDigits", 2, 3,
     [](auto&, SpreadGrid& g) { g.SetText(2, 3, QStringLiteral("1989999996010000002")); }},
};

class SpreadGridWidthRoadTest : public SpreadGridWidthTest,
                                public ::testing::WithParamInterface<Road> {};

TEST_P(SpreadGridWidthRoadTest, AWiderNumberWidensItsColumn) {
    const Road& road = GetParam();
    ASSERT_EQ(width(road.col), least);
    road.write(*this, *grid);
    EXPECT_GT(width(road.col), least);
    EXPECT_TRUE(fitsItsColumn(*grid, road.col, road.row));
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, SpreadGridWidthRoadTest, ::testing::ValuesIn(roads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpreadGridWidthTest, ANumberThatFitsLeavesTheColumnAlone) {
    grid->SetText(2, 1, QStringLiteral("7"));
    grid->SetText(1, 1, QStringLiteral("a text much longer than its column"));
    EXPECT_EQ(width(2), least);
    EXPECT_EQ(width(1), least) << "text columns may still clip";
    grid->SetText(4, 1, QStringLiteral("123456789012"));
    EXPECT_TRUE(grid->isColumnHidden(3)) << "a hidden column stays hidden";
    EXPECT_EQ(grid->ColWidth(2), 4) << "the width the form set reads back unchanged";
}

// The column follows its widest number down again, but never below its own width.
TEST_F(SpreadGridWidthTest, TheColumnNarrowsWhenItsWidestNumbersGo) {
    grid->setMaxRows(4);
    grid->SetText(2, 1, QStringLiteral("-12345678"));
    grid->SetText(2, 2, QStringLiteral("1234567"));
    grid->SetText(2, 3, QStringLiteral("7"));
    const int widest = width(2);
    grid->SetText(2, 4, QStringLiteral("-12345678"));
    EXPECT_EQ(width(2), widest);

    grid->Sort(1, 1, 4, 4, {2}, {SortKeyOrderAscending});
    EXPECT_EQ(width(2), widest) << "sorting moves numbers, it changes no width";

    ASSERT_EQ(grid->GetText(2, 4), "1,234,567");
    grid->setRow(1);
    grid->setAction(ActionDeleteRow);  // one of the two widest
    EXPECT_EQ(width(2), widest);
    grid->SetText(2, 1, QStringLiteral("5"));  // and the other one, overwritten
    EXPECT_LT(width(2), widest);
    EXPECT_GT(width(2), least);
    EXPECT_TRUE(fitsItsColumn(*grid, 2, 3));

    grid->setMaxRows(0);
    EXPECT_EQ(width(2), least);
    grid->setMaxRows(2);
    grid->SetText(2, 1, QStringLiteral("-12345678"));
    EXPECT_EQ(width(2), widest);
    grid->setRow(1);
    grid->setCol(2);
    grid->setAction(ActionClear);
    EXPECT_EQ(width(2), least);

    grid->setColWidth(2, 30);
    const int own = width(2);
    grid->SetText(2, 1, QStringLiteral("-12345678"));
    EXPECT_GE(own, neededWidth(*grid, 2, 1));
    EXPECT_EQ(width(2), own) << "a column wide enough keeps its own width";
}

TEST_F(SpreadGridWidthTest, ALargerFontWidensTheColumnAgain) {
    grid->SetText(2, 1, QStringLiteral("-6172835"));
    const int before = width(2);
    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    grid->setFont(big);
    QApplication::processEvents();
    EXPECT_GT(width(2), before);
    EXPECT_TRUE(fitsItsColumn(*grid, 2, 1));
}

// Texts of a fixed form show whole in the font the grid is shown in, however narrow the width
// set in characters: dates and times by their kind, a serial or a post code by the column's
// sample, a unit of six characters by its column of units. Also in a larger font than the
// design's.
struct FixedForm {
    const char* name;
    std::function<void(SpreadGrid&)> kind;
    const char* text;
};
void PrintTo(const FixedForm& f, std::ostream* os) { *os << f.name; }

std::function<void(SpreadGrid&)> cellType(int type) {
    return [type](SpreadGrid& g) {
        g.setCol(1);
        g.setRow(-1);
        g.setCellType(type);
    };
}

std::function<void(SpreadGrid&)> sample(const char* s) {
    return [s](SpreadGrid& g) { g.setColSample(1, QString::fromUtf8(s)); };
}

// Units of at most six characters.
std::function<void(SpreadGrid&)> units() {
    return [](SpreadGrid& g) { g.setColWhole(1, 6, SpreadGrid::Widest::FullWidth); };
}

const FixedForm fixedForms[] = {
    {"Date", cellType(CellTypeDate), "2026/12/13"},
    {"Time", cellType(CellTypeTime), "09:35:10"},
    {"Serial", sample("00000"), "00001"},
    {"PostCode", sample("100-0001"), "100-0001"},
    {"PhoneNumber", sample("000-0000-0000"), "03-0000-0000"},
    {"Unit", units(), "ケース箱箱箱"},
    {"UnitOfMixedWidths", units(), "ｹｰｽ箱𠮷ﾎ"},
};

class SpreadGridFixedFormTest
    : public SpreadGridWidthTest,
      public ::testing::WithParamInterface<std::tuple<double, FixedForm>> {};

TEST_P(SpreadGridFixedFormTest, ShowsWhole) {
    const auto& [scale, form] = GetParam();
    QFont shown = grid->font();
    shown.setPointSizeF(shown.pointSizeF() * scale);
    grid->setFont(shown);
    grid->setColWidth(1, 2);
    form.kind(*grid);
    grid->SetText(1, 1, QString::fromUtf8(form.text));
    grid->SetActiveCell(2, 3);
    EXPECT_TRUE(fitsItsColumn(*grid, 1, 1, QString::fromUtf8(form.text)));
}

std::string fixedFormName(
    const ::testing::TestParamInfo<SpreadGridFixedFormTest::ParamType>& info) {
    const double scale = std::get<0>(info.param);
    return std::string(std::get<1>(info.param).name) + "_At" + std::to_string(qRound(scale * 100)) +
           "Percent";
}

INSTANTIATE_TEST_SUITE_P(DesignAndLargerFont, SpreadGridFixedFormTest,
                         ::testing::Combine(::testing::Values(1.0, 1.6),
                                            ::testing::ValuesIn(fixedForms)),
                         fixedFormName);

// A code column leaves room for 13 of its font's widest digit at any width set, follows its
// widest code (letters and "-", bold, beyond Latin-1) up and down again, and is measured
// anew in a larger font.
TEST_F(SpreadGridWidthTest, ACodeColumnFollowsItsWidestCode) {
    grid->setColCode(1);
    const int frame = 2 * SpreadGridDelegate::textMargin(grid.get()) + 1;
    const auto floor = [&] {
        int px = 0;
        for (char16_t d = u'0'; d <= u'9'; ++d)
            px = std::max(px, TextWidth(grid->font(), QString(13, QChar(d))));
        return px + frame;
    };
    EXPECT_GE(width(1), floor()) << "an empty code column";
    const int empty = width(1);
    grid->SetText(1, 2, QStringLiteral("4901234567894"));
    EXPECT_EQ(width(1), empty);
    grid->SetActiveCell(2, 3);
    EXPECT_TRUE(fitsItsColumn(*grid, 1, 2));

    const QString cases[] = {QStringLiteral("MWMW-ABCD-WXYZ-0123"),
                             QStringLiteral("品番-ＷＭ-𠮷-１２３")};
    for (const QString& code : cases) {
        SCOPED_TRACE(code.toStdString());
        grid->SetText(1, 1, code);
        EXPECT_GT(width(1), empty);
        EXPECT_TRUE(fitsItsColumn(*grid, 1, 1, code));
        grid->setRow(1);
        grid->setCol(1);
        grid->setFontBold(true);
        EXPECT_TRUE(fitsItsColumn(*grid, 1, 1, code)) << "bold";
        grid->setFontBold(false);
        grid->SetText(1, 1, QString());
        EXPECT_EQ(width(1), empty) << "the widest code gone";
    }

    grid->SetText(1, 1, cases[0]);
    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    grid->setFont(big);
    QApplication::processEvents();
    EXPECT_GE(width(1), floor());
    EXPECT_TRUE(fitsItsColumn(*grid, 1, 1, cases[0]));
    EXPECT_TRUE(fitsItsColumn(*grid, 1, 2, QStringLiteral("4901234567894")));
}

// A column of units leaves room for six full-width characters at any width set, widens to a
// longer unit another program stored and narrows again, and is measured anew in a larger font.
TEST_F(SpreadGridWidthTest, AUnitColumnLeavesRoomForTheLongestUnit) {
    grid->setColWhole(1, 6, SpreadGrid::Widest::FullWidth);
    const int frame = 2 * SpreadGridDelegate::textMargin(grid.get()) + 1;
    const auto floor = [&] {
        int px = 0;
        for (const QString& c : {QStringLiteral("箱"), QStringLiteral("Ｗ"), QStringLiteral("■")})
            px = std::max(px, TextWidth(grid->font(), c.repeated(6)));
        return px + frame;
    };
    EXPECT_GE(width(1), floor()) << "an empty unit column";
    const int empty = width(1);
    grid->SetText(1, 2, QStringLiteral("個"));
    EXPECT_EQ(width(1), empty);

    const QString longer = QStringLiteral("ケース箱箱箱入り");
    grid->SetText(1, 1, longer);
    EXPECT_GT(width(1), empty);
    grid->SetActiveCell(2, 3);
    EXPECT_TRUE(fitsItsColumn(*grid, 1, 1, longer));
    grid->SetText(1, 1, QString());
    EXPECT_EQ(width(1), empty) << "the longer unit gone";

    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    grid->setFont(big);
    QApplication::processEvents();
    EXPECT_GE(width(1), floor());
}

// A caption shows whole however narrow its column; without it the column's own width holds.
TEST_F(SpreadGridWidthTest, ACaptionShowsWhole) {
    const QString caption = QStringLiteral("▽入荷単価");
    grid->SetText(2, 0, caption);
    const QHeaderView* header = grid->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    EXPECT_GE(width(2), TextWidth(header->font(), caption) + 2 * margin) << "a caption";
    grid->SetText(2, 0, QString());
    EXPECT_EQ(width(2), least) << "without the caption the width set stays";
}

// An editor shows the whole value while it is edited, also where the column is narrower.
TEST_F(SpreadGridWidthTest, AnEditorShowsItsWholeValue) {
    for (const auto& [col, text] :
         {std::pair{1, QStringLiteral("ABCDEFGHIJKLMN")}, std::pair{2, QStringLiteral("34567")}}) {
        SCOPED_TRACE(text.toStdString());
        grid->setColWidth(col, 2);
        grid->SetText(col, 1, text);
        grid->SetActiveCell(col, 1);
        grid->setFocus();
        grid->QAbstractItemView::edit(grid->currentIndex());
        QApplication::processEvents();
        auto* e = grid->findChild<QLineEdit*>();
        ASSERT_TRUE(e && e->isVisible());
        ASSERT_EQ(e->text(), text);
        EXPECT_GE(e->width(), TextWidth(e->font(), text) + 5);
        const QRect cell = grid->visualRect(grid->currentIndex());
        if (col == 2) {
            EXPECT_EQ(e->geometry().right(), cell.right()) << "a number grows left";
        }
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(e, &esc);
        QApplication::processEvents();
    }
}

// A figure stored beyond its cell's range shows whole and cannot be edited: an edit could only
// lose it. Beyond fourteen digits the cell reads （桁落ち）, whole itself.
TEST_F(SpreadGridWidthTest, AFigureBeyondTheRangeShowsWholeAndReadOnly) {
    grid->setCol(2);
    grid->setRow(-1);
    grid->setTypeNumberMin(-9999999);
    grid->setTypeNumberMax(9999999);
    grid->SetText(2, 1, QStringLiteral("91234567"));
    grid->SetText(2, 2, QStringLiteral("123456789012345"));
    grid->SetText(2, 3, QStringLiteral("1234567"));
    grid->SetActiveCell(1, 3);
    EXPECT_TRUE(fitsItsColumn(*grid, 2, 1, QStringLiteral("91,234,567")));
    EXPECT_TRUE(fitsItsColumn(*grid, 2, 2, QStringLiteral("（桁落ち）")));
    grid->setCol(2);
    grid->setRow(2);
    EXPECT_EQ(grid->Value(), QStringLiteral("123456789012345")) << "the value stays whole";
    grid->setFocus();
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        grid->SetActiveCell(2, row);
        grid->QAbstractItemView::edit(grid->currentIndex());
        QApplication::processEvents();
        auto* e = grid->findChild<QLineEdit*>();
        const bool opened = e && e->isVisible();
        EXPECT_EQ(opened, row == 3) << "only a figure within the range opens an editor";
        if (opened) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(e, &esc);
        }
        QApplication::processEvents();
    }
}

// A figure a form shows as text in a number column (more decimals than a number cell keeps,
// or "（桁落ち）") widens the column as a number would, also in a larger font, and the column
// narrows again when the figure goes.
TEST_F(SpreadGridWidthTest, AFigureStandingAsTextWidensItsNumberColumn) {
    for (const QString& figure : {QStringLiteral("0.30864197253"), QStringLiteral("（桁落ち）"),
                                  QStringLiteral("-94497784554183.7049809479")}) {
        SCOPED_TRACE(figure.toStdString());
        grid->setFont(QFont());
        grid->setCol(2);
        grid->setRow(1);
        grid->setCellType(CellTypeStaticText);
        grid->SetText(2, 1, figure);
        grid->SetActiveCell(1, 3);
        EXPECT_TRUE(fitsItsColumn(*grid, 2, 1, figure));
        const int wide = width(2);
        EXPECT_GT(wide, least);

        QFont big = grid->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        grid->setFont(big);
        QApplication::processEvents();
        EXPECT_GT(width(2), wide);
        EXPECT_TRUE(fitsItsColumn(*grid, 2, 1, figure));

        grid->setFont(QFont());
        grid->SetText(2, 1, QString());
        EXPECT_EQ(width(2), least);
        // A number cell again: the figure's width goes with it.
        grid->SetText(2, 1, figure);
        grid->setCol(2);
        grid->setRow(1);
        grid->setCellType(CellTypeNumber);
        EXPECT_LT(width(2), wide);
        grid->SetText(2, 1, QString());
    }
}

}  // namespace
