#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QApplication;
class QKeyEvent;
class QLineEdit;

// The keys and focus of the desktop the forms were drawn for, in every window of a program,
// applied where the application dispatches its events (so before any form's own filters):
// - Enter on a focused button presses it, once, when neither the button nor a filter of its
//   own took the key (a dialog's default button is not pressed instead);
// - a text box selects its whole text on entry, by Tab, by code (Enter chains, the reader) and
//   by a click, whose press would otherwise drop the selection; and when a message box closes
//   and its window has the keyboard again, the text box that then has the focus selects its
//   whole text too, so a correction typed at once replaces it (coming back from another
//   window or a menu keeps the box's own selection and caret);
// - Ctrl+A, Ctrl+C, Ctrl+X, Home and End always do their work in a text box: they put no text
//   into it, so no key filter has a say in them (a paste is left to the box's filters).
// Boxes and buttons inside grids (cell editors) keep the grid's own rules.
class DesktopKeys : public QObject {
    Q_OBJECT
public:
    explicit DesktopKeys(QApplication* app);

    // Delivers `event` to `receiver` by QApplication's own dispatch, with the rules above.
    bool notify(QObject* receiver, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool deliver(QObject* receiver, QEvent* event);
    bool deliverEnter(QAbstractButton* button, QKeyEvent* key);
    bool deliverFocusIn(QLineEdit* box, QEvent* event);
    bool deliverMouse(QLineEdit* box, QEvent* event);
    void noteActivation(QObject* receiver);

    QApplication* m_app;
    // The Enter on its way to a button; set while it is delivered.
    struct Enter {
        QEvent* event = nullptr;
        QAbstractButton* button = nullptr;
        bool pressed = false;
    } m_enter;
    // The box that a mouse press has just given the focus, until that click ends.
    QPointer<QLineEdit> m_clickedBox;
    // A message box has been the active window since a window of another kind last was.
    bool m_boxWasActive = false;
    // Set while a window takes the keyboard back from a message box: the focus it gives its
    // control then is an entry.
    bool m_backFromBox = false;
};
