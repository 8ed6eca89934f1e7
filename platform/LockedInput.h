#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

// What the user does to a window while the busy lock holds it acts once the lock is let go, in
// the order done. A locked window takes no input, so a click on it would be lost while keys
// typed after the click, still waiting in the window system's queue, reached whatever had the
// focus once it was free: a code typed into the code box went to the grid.
//
// So from hold() on, the clicks (presses, releases, double clicks) and keys the window system
// hands the window wait here, and from release() on they go to it again one after another, as
// if made then: a click puts the focus where it lands before the keys after it are typed. They
// wait on while the window is disabled or a modal window blocks it, and a new lock, taken by
// one of them (a typed code's Enter), holds the rest. Input that comes meanwhile queues behind
// them. Mouse moves, the wheel and keys the program sends itself are not held.
//
// A program on its way out after a quit signal takes no more clicks or keys: what waits is
// dropped, so that no command the user left behind runs during the end.
class LockedInput : public QObject {
    Q_OBJECT
public:
    // The program's queue, made on first use (after the QApplication).
    static LockedInput& instance();
    // The same, or nullptr while none has been made.
    static LockedInput* existing();

    // For the application's dispatch: whether `event`, on its way to `receiver`, waits here
    // (it is then not delivered).
    static bool takes(QObject* receiver, QEvent* event);

    // The lock took `window`: its input waits from now on.
    void hold(QWidget* window);
    // The lock let it go: what waited goes to it from the next turn of the event loop on,
    // after what the code that let the lock go does next (such as giving a control the focus).
    void release();

    bool pending() const { return !m_events.empty(); }

    // The program ends on a signal: what waits is dropped, and from now on the user's clicks and
    // keys reach no window. Keys the program sends itself still go.
    void end();

signals:
    // The last event that waited has been delivered, or dropped at the end.
    void drained();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LockedInput(QObject* parent);
    bool take(QObject* receiver, QEvent* event);
    bool canDeliver() const;
    void schedule();
    void deliverWaiting();

    QPointer<QWidget> m_window;
    bool m_locked = false;
    bool m_scheduled = false;
    bool m_ended = false;
    const QEvent* m_delivering = nullptr;  // on its way from here: not taken again
    std::vector<std::unique_ptr<QEvent>> m_events;
};
