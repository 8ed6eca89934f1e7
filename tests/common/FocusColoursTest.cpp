// The focus look of a dialog's controls: what leaving for another window or a menu keeps, and
// where a list's focus frame goes when the list moves or hides.
#include "common/FocusColours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>

#include "tests/common/FocusLookCheck.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using focuslook::ShowsFocus;

struct Form {
    QDialog dialog;
    QLineEdit* box = new QLineEdit(QStringLiteral("1234"), &dialog);
    QCheckBox* check = new QCheckBox(QStringLiteral("名称　印刷"), &dialog);
    QComboBox* list = new QComboBox(&dialog);
    Form() {
        dialog.resize(300, 200);
        box->setGeometry(20, 20, 100, 24);
        check->setGeometry(20, 60, 120, 24);
        list->setGeometry(20, 100, 60, 24);
        list->addItems({QStringLiteral("1"), QStringLiteral("2")});
        FocusColours::Follow(&dialog, {box, check, list}, true);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(keytest::pumpUntil([this] { return dialog.isActiveWindow(); }));
    }
    static void send(QWidget* w, QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent e(type, reason);
        QApplication::sendEvent(w, &e);
    }
};

TEST(FocusColoursTest, AnotherWindowOrAMenuKeepsTheLookAndTheUsersSelection) {
    for (const Qt::FocusReason away : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        Form f;
        f.check->setFocus(Qt::TabFocusReason);
        f.box->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(f.box->selectedText(), QStringLiteral("1234"));
        f.box->setCursorPosition(2);  // the user's own place in the text
        Form::send(f.box, QEvent::FocusOut, away);
        Form::send(f.box, QEvent::FocusIn, away);
        EXPECT_TRUE(ShowsFocus(&f.dialog, f.box, true)) << away;
        EXPECT_FALSE(f.box->hasSelectedText()) << away;
        f.check->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(ShowsFocus(&f.dialog, f.box, false)) << away;
        EXPECT_TRUE(ShowsFocus(&f.dialog, f.check, true)) << away;
    }
}

// While the form is inactive a move of the focus reaches only the control that gets it.
TEST(FocusColoursTest, OnlyOneControlShowsTheFocus) {
    Form f;
    f.check->setFocus(Qt::TabFocusReason);
    Form::send(f.list, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(ShowsFocus(&f.dialog, f.check, false));
    EXPECT_TRUE(ShowsFocus(&f.dialog, f.list, true));
}

TEST(FocusColoursTest, TheListsFrameFollowsItAndGoesWithIt) {
    Form f;
    f.list->setFocus(Qt::TabFocusReason);
    const QRect before = focuslook::RectIn(&f.dialog, f.list);
    f.list->move(150, 120);
    EXPECT_TRUE(ShowsFocus(&f.dialog, f.list, true));
    f.list->move(before.topLeft());
    f.list->hide();  // the focus moves on
    f.list->show();
    ASSERT_NE(QApplication::focusWidget(), f.list);
    EXPECT_TRUE(ShowsFocus(&f.dialog, f.list, false));
}

}  // namespace
