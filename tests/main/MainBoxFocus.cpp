// After a box names a wrong date, the box it names has the focus with its whole text selected,
// so the correction typed at once replaces it; coming back from another window keeps the box's
// own selection and caret. Run under the programs' application object, whose focus rules these
// are.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "main/ListPage.h"
#include "main/MovementPage.h"
#include "tests/BoxReturn.h"

namespace {

class MainBoxFocusTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        openDatabase();
        addBaseData();
    }
};

TEST_F(MainBoxFocusTest, TheDateBoxNamedByTheErrorHasItsWholeTextSelected) {
    const struct {
        int page;
        const char* box;
        const char* typed;
        const char* search;
    } cases[] = {
        {0, "txtNmm_T", "13", "cmdNKensaku"},
        {1, "txtSdd_F", "32", "cmdSKensaku"},
        {3, "txtNLmm_F", "00", "cmdNLKensaku"},
        {4, "txtSLdd_T", "99", "cmdSLKensaku"},
    };
    frmMain& f = loadForm();
    showForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        f.SSTab->setCurrentIndex(c.page);
        QApplication::processEvents();
        auto* box = f.findChild<QLineEdit*>(c.box);
        auto* search = f.findChild<QPushButton*>(c.search);
        ASSERT_TRUE(box && search);
        box->setText(c.typed);
        search->setFocus(Qt::MouseFocusReason);  // clicked
        EXPECT_EQ(boxreturn::CloseBoxOf(&f, [search] { search->click(); }),
                  QStringLiteral("日付エラー"));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box->selectedText(), box->text()) << box->cursorPosition();

        // Another window and back: the caret stays where the user put it.
        box->setCursorPosition(1);
        QWidget other;
        other.show();
        other.activateWindow();
        boxreturn::pumpUntil([&] { return other.isActiveWindow(); });
        f.activateWindow();
        boxreturn::pumpUntil([&] { return f.isActiveWindow(); });
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_FALSE(box->hasSelectedText());
        EXPECT_EQ(box->cursorPosition(), 1);
    }
}

}  // namespace
