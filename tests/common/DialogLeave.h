#pragma once

// The three ways a user leaves a dialog without confirming it, for tables of cancel cases.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

enum class LeaveBy { Escape, CloseBox, BackButton };

inline const char* LeaveByName(LeaveBy how) {
    switch (how) {
        case LeaveBy::Escape:
            return "Esc";
        case LeaveBy::CloseBox:
            return "close box";
        case LeaveBy::BackButton:
            return "back button";
    }
    return "?";
}

// Esc goes to the focused control, as a key press does; the close box closes the window;
// the back button is the dialog's "CmdEnd".
inline void Leave(QDialog& dialog, LeaveBy how) {
    switch (how) {
        case LeaveBy::Escape: {
            QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            break;
        }
        case LeaveBy::CloseBox:
            dialog.close();
            break;
        case LeaveBy::BackButton:
            if (auto* back = dialog.findChild<QPushButton*>(QStringLiteral("CmdEnd")))
                back->click();
            break;
    }
}

constexpr LeaveBy kAllLeaves[] = {LeaveBy::Escape, LeaveBy::CloseBox, LeaveBy::BackButton};
