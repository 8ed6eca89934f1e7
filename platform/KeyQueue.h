#pragma once

#include <QList>
#include <QObject>

#include "platform/SendKeys.h"

// The keystrokes sent in brace notation that have not gone out yet, in the order sent. One
// goes out per turn of the event loop, to the widget that has the focus at that moment (else
// the active window), so a key follows the focus that the keys before it moved, also into a
// dialog that one of them opened.
//
// A key whose widget is disabled or blocked by a modal dialog waits, and the keys behind it
// wait with it, until the focus lands on a widget that can take it: a command that holds the
// busy lock disables the window and lets events run, and a key handed to the disabled window
// then would be lost. With no window of the program active at all, a key goes nowhere, as one
// typed elsewhere would.
class KeyQueue : public QObject {
    Q_OBJECT
public:
    // The program's queue, made on first use (after the QApplication).
    static KeyQueue& instance();
    // The same, or nullptr while none has been made.
    static KeyQueue* existing();

    void append(const QList<KeyStroke>& strokes);
    bool pending() const { return !m_keys.isEmpty(); }

signals:
    // The last key that waited has gone out.
    void drained();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyQueue(QObject* parent);
    void schedule();
    void deliverNext();
    void waitForTarget();
    void stopWaiting();

    QList<KeyStroke> m_keys;
    bool m_scheduled = false;
    bool m_waiting = false;
};
