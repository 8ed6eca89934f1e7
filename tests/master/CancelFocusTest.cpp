// Where the user stands after キャンセル at 「変更されています」: on the page's grid, its current
// row cyan and no other row coloured, whichever command asked; and a code box that gets the
// focus back from another window keeps the user's selection.
#include <QFocusEvent>
#include <QPushButton>
#include <functional>

#include "common/FormStyle.h"
#include "tests/master/MasterFixture.h"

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
        showForm();
        enter(0, QStringLiteral("X*"));
        // The user edits the second row in the grid, then gives the focus to another control.
        list(0).Sprd->setFocus();
        list(0).Sprd->SetActiveCell(2, 2);
        bool cancel = false;
        list(0).Sprd_LeaveCell(2, 4, 2, 2, cancel);
        edit(0, 2, 2, QStringLiteral("に"));
        m_form->CmdVer->setFocus();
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
        // The code box is enabled again by the next showing of the page, never left dead.
        m_form->SSTab_mas->setCurrentIndex(0);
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
