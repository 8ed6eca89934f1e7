// Coming back to the main window from another window or a menu is no entry into its box: the
// user's selection and caret stay, while entering the box by Tab, a click or code selects all.
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>

#include "MainWindowFixture.h"

class FrmMainReturn : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        loadForm();
        showForm();
    }
    // The start year box with its caret after "20", nothing selected, as the user left it.
    QLineEdit* placedBox() {
        QLineEdit* box = m_form->Nyu->period->yyyy_F;
        box->setFocus();
        QApplication::processEvents();
        box->deselect();
        box->setCursorPosition(2);
        return box;
    }
};

TEST_F(FrmMainReturn, OnlyAnEntryIntoABoxSelectsItsText) {
    const struct {
        Qt::FocusReason reason;
        bool selects;
    } cases[] = {{Qt::TabFocusReason, true},
                 {Qt::MouseFocusReason, true},
                 {Qt::OtherFocusReason, true},
                 {Qt::ActiveWindowFocusReason, false},
                 {Qt::PopupFocusReason, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        QLineEdit* box = placedBox();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(box, &in);
        QApplication::processEvents();
        EXPECT_EQ(box->selectedText(), c.selects ? box->text() : QString());
        if (!c.selects) {
            EXPECT_EQ(box->cursorPosition(), 2);
        }
    }
}

TEST_F(FrmMainReturn, AnotherWindowAndBackKeepsTheCaret) {
    QLineEdit* box = placedBox();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), box);
    QApplication::setActiveWindow(m_form.get());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QString());
    EXPECT_EQ(box->cursorPosition(), 2);
    // The box shows the focus colour again all the same.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 255, 255));
}
