// Where the user stands after キャンセル at 「変更されています」: on the page's grid, its current
// row cyan and no other row coloured, whichever command asked, with the code box taking a
// click and a code at once; and a code box that gets the focus back from another window keeps
// the user's selection.
#include <QFocusEvent>
#include <QPushButton>
#include <functional>

#include "common/FormStyle.h"
#include "tests/master/MasterFixture.h"
#include "tests/platform/WindowSystemInput.h"

namespace {

class CancelFocusTest : public MasterFixture {
protected:
    // The back colour of each row's first cell, "white", "cyan", "grey" or the colour's name.
    QStringList rowColours(int page) {
        SpreadGrid& g = *list(page).Sprd;
        QStringList out;
        for (int r = 1; r <= g.MaxRows(); ++r) {
            g.setCol(1);
            g.setRow(r);
            const QColor c = g.BackColor();
            out << (c == FormStyle::FocusColour()                ? QStringLiteral("cyan")
                    : c == FormStyle::CurrentRowColour()         ? QStringLiteral("grey")
                    : c == QColor(255, 255, 255) || !c.isValid() ? QStringLiteral("white")
                                                                 : c.name());
        }
        return out;
    }
    bool gridHasFocus(int page) {
        return SpreadGrid::of(QApplication::focusWidget()) == list(page).Sprd;
    }
    // The window shows the three products; the user edits the second row's name in the grid.
    void editTheSecondRow() {
        showForm();
        enter(0, QStringLiteral("X*"));
        list(0).Sprd->setFocus();
        list(0).Sprd->SetActiveCell(2, 2);
        bool cancel = false;
        list(0).Sprd_LeaveCell(2, 4, 2, 2, cancel);
        edit(0, 2, 2, QStringLiteral("に"));
    }
};

TEST_F(CancelFocusTest, CancelLeavesTheFocusOnTheGridWithOnlyTheCurrentRowCyan) {
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"page switch", [this] { m_form->SSTab_mas->setCurrentIndex(2); }},
        {"search", [this] { enter(0, QStringLiteral("X*")); }},
        {"hand-over", [this] { m_form->cmdMirk_Click(); }},
        {"file management", [this] { m_form->CmdBkUp_Click(); }},
    };
    addProduct("X1", "一");
    addProduct("X2", "二");
    addProduct("X3", "三");
    for (const auto& p : paths) {
        SCOPED_TRACE(p.first);
        editTheSecondRow();
        m_form->CmdVer->setFocus();  // then gives the focus to another control
        ASSERT_EQ(rowColours(0), (QStringList{"white", "grey", "white", "white"}));

        answer({"cancel"});
        p.second();
        QApplication::processEvents();
        EXPECT_EQ(lastBoxTitle(), QStringLiteral("基本情報 登録"));
        EXPECT_EQ(m_form->CurrentPage(), 0);
        EXPECT_TRUE(m_form->isEnabled());
        EXPECT_TRUE(gridHasFocus(0));
        EXPECT_EQ(list(0).Sprd->ActiveRow(), 2);
        EXPECT_EQ(rowColours(0), (QStringList{"white", "cyan", "white", "white"}));
        EXPECT_TRUE(list(0).Changed());
        m_form.reset();
        QFile::remove(boxLog());
    }
}

TEST_F(CancelFocusTest, AfterCancelTheCodeBoxTakesAClickAndACodeAtOnce) {
    struct Way {
        const char* name;
        std::function<void(frmMaster&)> ask;
        bool focusOnEnd;  // the user clicked 終了します: the focus stays there
    };
    const Way ways[] = {
        {"page switch", [](frmMaster& f) { f.SSTab_mas->setCurrentIndex(2); }, false},
        {"search", [this](frmMaster&) { enter(0, QStringLiteral("X*")); }, false},
        {"hand-over", [](frmMaster& f) { windowinput::click(f, f.cmdMirk); }, false},
        {"file management", [](frmMaster& f) { windowinput::click(f, f.CmdBkUp); }, false},
        {"終了します", [](frmMaster& f) { windowinput::click(f, f.CmdEnd); }, true},
        {"× or Alt+F4", [](frmMaster& f) { windowinput::closeRequest(f); }, false},
    };
    addProduct("X1", "一");
    addProduct("X2", "二");
    addProduct("X3", "三");
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        editTheSecondRow();

        answer({"cancel", "yes"});
        w.ask(*m_form);
        QApplication::processEvents();
        ASSERT_EQ(boxTitles(), QStringList{QStringLiteral("基本情報 登録")});
        EXPECT_FALSE(g_EndFlg);
        EXPECT_EQ(m_form->CurrentPage(), 0);
        EXPECT_EQ(list(0).Sprd->ActiveRow(), 2);
        if (w.focusOnEnd)
            EXPECT_TRUE(m_form->CmdEnd->hasFocus());
        else
            EXPECT_TRUE(gridHasFocus(0));
        EXPECT_EQ(list(0).Sprd->GetText(2, 2), QStringLiteral("に"));  // the edit is kept

        QLineEdit* box = list(0).txtbar;
        EXPECT_TRUE(box->isEnabled());
        windowinput::click(*m_form, box);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        box->clear();
        windowinput::type(*m_form, QStringLiteral("X3\r"));
        QApplication::processEvents();
        // The code asks about the edit again; Yes stores it and the code's row becomes current.
        const QString ask = QStringLiteral("基本情報 登録");
        EXPECT_EQ(boxTitles(), (QStringList{ask, ask, QStringLiteral("更新の完了")}));
        EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='X2'"), QStringLiteral("に"));
        EXPECT_EQ(list(0).Sprd->ActiveRow(), 3);
        EXPECT_EQ(list(0).Sprd->GetText(1, 3), QStringLiteral("X3"));
        exec("UPDATE Master SET Name='二' WHERE Code='X2'");
        m_form.reset();
        QFile::remove(boxLog());
    }
}

TEST_F(CancelFocusTest, CancelAtTheExitLeavesTheFocusOnTheExitButton) {
    addProduct("X1", "一");
    showForm();
    enter(0, QStringLiteral("X1"));
    edit(0, 2, 1, QStringLiteral("いち"));
    answer({"cancel"});
    m_form->CmdEnd_Click();
    QApplication::processEvents();
    EXPECT_FALSE(g_EndFlg);
    EXPECT_TRUE(m_form->CmdEnd->hasFocus());
    EXPECT_EQ(rowColours(0), (QStringList{"grey", "white"}));
}

TEST_F(CancelFocusTest, ACodeBoxSelectsItsTextOnlyWhenTheUserEntersIt) {
    showForm();
    QLineEdit& box = *list(0).txtbar;
    const struct {
        Qt::FocusReason reason;
        bool selects;
    } cases[] = {
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, true},         {Qt::OtherFocusReason, true},
        {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        box.setText(QStringLiteral("ABC123"));
        box.setCursorPosition(2);
        ASSERT_FALSE(box.hasSelectedText());
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(&box, &in);
        QApplication::processEvents();
        EXPECT_EQ(box.hasSelectedText(), c.selects);
    }
}

}  // namespace
