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
//   by a click, whose press would otherwise drop the selection;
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

    QApplication* m_app;
    // The Enter on its way to a button; set while it is delivered.
    struct Enter {
        QEvent* event = nullptr;
        QAbstractButton* button = nullptr;
        bool pressed = false;
    } m_enter;
    // The box that a mouse press has just given the focus, until that click ends.
    QPointer<QLineEdit> m_clickedBox;
};
