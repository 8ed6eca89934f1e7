// Keystroke scans carry characters beyond the basic plane (𠮷, common in family names) whole:
// typed as one key, counted once against the product name's 60 characters, stored as scanned
// or refused whole with the box, never shortened.
#include "tests/master/MasterFixture.h"

#include "master/MasterScanInterpreter.h"
#include "platform/SendKeys.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::focusOn;
using keytest::pumpUntil;

// Adds nothing to MasterFixture; it only gives these cases their own suite name.
class WholeCharacterScanTest : public MasterFixture {};

TEST_F(WholeCharacterScanTest, AKeystrokeScanStoresAProductNameWholeOrRefusesItWhole) {
    addProduct("P1", "一");
    showForm();
    QApplication::setActiveWindow(m_form.get());
    // The scan reaches the grid as typed keys, so the form must be the active window before any
    // key is sent; pumpUntil waits until the window system reports it active.
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == m_form.get(); }));
    // The "*" search fills the grid, and row 1 must hold P1, whose name (column 2) each case
    // overwrites.
    enter(frmMaster::Products, QStringLiteral("*"));
    ListPage& page = list(frmMaster::Products);
    SpreadGrid& g = *page.Sprd;
    ASSERT_EQ(g.GetText(1, 1), QStringLiteral("P1"));

    const QString kichi = QStringLiteral("𠮷");
    const QString u = QStringLiteral("う");
    struct Case {
        const char* what;
        QString scan;
        QString stored;  // null: refused
    };
    // In the last two cases the braced う plus 58 more gives 59 う, so 𠮷 is the 60th character even
    // though it takes two UTF-16 units; with one more う it becomes the 61st, and the name must be
    // refused.
    const Case cases[] = {
        {"inside a text", QStringLiteral("{A}") + kichi + QStringLiteral("B{ENTER}"),
         QStringLiteral("A") + kichi + QStringLiteral("B")},
        {"alone between braces", QStringLiteral("{") + kichi + QStringLiteral("}{ENTER}"), kichi},
        {"the 60th character", QStringLiteral("{う}") + u.repeated(58) + kichi + "{ENTER}",
         u.repeated(59) + kichi},
        {"the 61st character", QStringLiteral("{う}") + u.repeated(59) + kichi + "{ENTER}",
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = g.GetText(2, 1);
        const qsizetype boxesBefore = boxes().size();
        g.SetActiveCell(2, 1);
        ASSERT_TRUE(focusOn(&g));
        m_form->Interpreter().BarCodeSyori(c.scan);
        // First wait until every queued key has been sent, then process events once more so the
        // final Enter is handled before anything is checked.
        ASSERT_TRUE(pumpUntil([] { return !KeysPending(); }));
        QApplication::processEvents();
        // A null stored value means refusal: exactly one new box, and the cell keeps its earlier
        // name.
        if (c.stored.isNull()) {
            ASSERT_EQ(boxes().size(), boxesBefore + 1);
            EXPECT_EQ(lastBoxTitle(), QStringLiteral("入力エラー"));
            EXPECT_EQ(g.GetText(2, 1), before) << "the cell keeps its value";
            continue;
        }
        EXPECT_EQ(boxes().size(), boxesBefore);
        EXPECT_EQ(g.GetText(2, 1), c.stored);
        // These answer the update's confirmation and its completion box.
        answer({"yes", "ok"});
        page.cmdUpdate_Click();
        EXPECT_EQ(lastBoxTitle(), QStringLiteral("更新の完了"));
        EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), c.stored);
    }
}

}  // namespace
