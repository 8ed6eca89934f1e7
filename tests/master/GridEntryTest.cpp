// The product list's number cells (range -9,999,999 to 9,999,999) never trap the user: an
// eighth typed digit is refused with a beep and Enter takes the seven; a scanned number out of
// range gets the box naming the range and the cell keeps its value.
#include <QLineEdit>

#include "tests/master/MasterFixture.h"
#include "tests/platform/SpreadGridKeys.h"

namespace {

class GridEntryTest : public MasterFixture {};

TEST_F(GridEntryTest, ProductNumberCellsTakeNoDigitBeyondTheirRange) {
    insert("Master", {"Code", "Name", "NyuSuu", "NyuPrice", "SyuSuu", "SyuPrice", "Unit", "Stock"},
           {"P1", "一", "1", "100", "1", "150", "個", "0"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P1", "0", "0"});
    frmMaster& f = showForm();
    enter(0, QStringLiteral("*"));
    ListPage& page = list(frmMaster::Products);
    SpreadGrid& g = *page.Sprd;
    ASSERT_EQ(g.GetText(1, 1), "P1");
    int beeps = 0;
    SpreadGrid::setBeepHook([&] { ++beeps; });
    struct Case {
        const char* what;
        int col;
    };
    for (const Case& c : {Case{"入荷単価", 3}, Case{"入荷数", 4}, Case{"出荷単価", 5},
                          Case{"出荷数", 6}, Case{"最低在庫数", 7}}) {
        SCOPED_TRACE(c.what);
        beeps = 0;
        g.SetActiveCell(c.col, 1);
        g.setFocus();
        QApplication::processEvents();
        SpreadGridKeys::type(QStringLiteral("12345678"));
        EXPECT_EQ(beeps, 1);
        SpreadGridKeys::enter();
        EXPECT_EQ(g.GetText(c.col, 1).remove(','), QStringLiteral("1234567"));
        EXPECT_TRUE(f.isEnabled());
    }
    EXPECT_TRUE(page.Changed()) << "the edits were taken";
    EXPECT_TRUE(boxes().isEmpty());

    // The same digits from a keystroke scan: all go in, and Enter gives the box.
    g.SetActiveCell(3, 1);
    g.setFocus();
    SpreadGridKeys::type(QStringLiteral("-12345678"), false);
    SpreadGridKeys::enter(false);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]["title"].toString(), QStringLiteral("入力エラー"));
    EXPECT_TRUE(boxes()[0]["text"].toString().contains(QStringLiteral("-9,999,999 ～ 9,999,999")));
    EXPECT_EQ(g.GetText(3, 1).remove(','), QStringLiteral("1234567")) << "the cell keeps its value";
    EXPECT_EQ(g.findChild<QLineEdit*>() && g.findChild<QLineEdit*>()->isVisible(), false);
    SpreadGrid::setBeepHook(nullptr);
}

}  // namespace
