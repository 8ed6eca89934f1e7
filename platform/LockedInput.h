#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class SpreadGrid;

// What the user does to a window while the busy lock holds it acts once the lock is let go, in
// the order done. A locked window takes no input, so a click on it would be lost while keys
// typed after the click, still waiting in the window system's queue, reached whatever had the
// focus once it was free: a code typed into the code box went to the grid.
//
// So from hold() on, the clicks (presses, releases, double clicks, drags), wheel turns, keys and
// the window manager's close request that the window system hands the window wait here, and
// from release() on they go to it again one after another, as if made then: a click puts the
// focus where it lands before the keys after it are typed, and a close asks only after what
// was done before it. They wait on while the window is disabled or a modal window blocks it,
// and a new lock, taken by one of them (a typed code's Enter), holds the rest. Input that comes
// meanwhile queues behind them. Mouse moves without a button and keys the program sends itself
// are not held.
//
// A click acts on what it was made on, not on its pixel: on a grid's row (the record its
// RowKey names; by a cell or by its row number) wherever that row stands once it goes, brought
// into view where needed, and on any other control only while that control is still where it
// was clicked. Where neither holds (the row is gone, the page changed), that input and all
// that waits behind it are dropped, and a box says so. Keys waiting behind input that opened a
// dialog act in that dialog, as keys typed ahead would.
//
// A click on a button that acts on a grid's active row (取消) acts on the row that was active
// when it was made, or on the row that a click waiting before it chose: that record is made the
// active row again first, or, where it has gone, the click and what follows are dropped as above.
//
// Input and scans go in the order they arrived: a scan read before a waiting click acts before
// it, and one read after it waits behind it.
//
// A window under a box takes no input: before a box opens over the locked window, what the
// window system holds for it already (made while a step blocked) is taken in here, and acts
// after the box in its turn. So it is when a dialog over the locked window closes after a step
// that blocked: a click made meanwhile on the locked window waits here, and the keys typed
// after it follow it, though the window system sends them to the closed dialog.
//
// A step that fails and keeps its entry for another try (the code in its box, a list's entry
// row) drops the keys typed while it ran before any click: they were typed for what was to follow
// the step (the next code) and would land in the kept entry. A box names them. A click and what
// follows it act where they were aimed, as above.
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
    // Whether input that arrived before `arrival` (see NextArrival) waits.
    bool waitsBefore(quint64 arrival) const;
    // Scans and the user's input are numbered as they arrive, in one count.
    static quint64 NextArrival();
    // A scan that went ahead of the waiting input has been handled: the input goes on.
    void resume() { schedule(); }
    // A box is about to open, or a dialog over the locked window whose step blocked has just
    // closed: input the window system holds for the locked window waits here.
    void takeArrived();

    // A click on `control` acts on the active row of `grid` (see above).
    static void ActsOnActiveRow(QWidget* control, SpreadGrid* grid);
    // Keys wait to go into `dialog`, which input that waited here opened: its scans wait
    // behind them.
    bool keysFor(const QWidget* dialog) const;

    // The program ends on a signal: what waits is dropped, and from now on the user's clicks and
    // keys reach no window. Keys the program sends itself still go.
    void end();

    // `step` (its name as the user knows it) failed and keeps its entry: the keys that wait
    // before the first waiting click are dropped, and a box names them.
    void dropTypedAhead(const QString& step);

    // What the box says when waiting input is dropped because its place has gone.
    static QString droppedTitle();
    // `what`: the row or control the first dropped click was made on ("" where it shows no name).
    static QString droppedText(const QString& what = QString());
    // What it says when the keys `typed` (as typedText names them) are dropped after `step`.
    static QString typedDroppedText(const QString& step, const QString& typed);

signals:
    // The last event that waited has been delivered, or dropped at the end.
    void drained();
    // Some waiting input went, or was dropped.
    void progressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a click was made: the control under it and, on a grid's cell, the row's record.
    struct Aim {
        bool placed = false;         // a mouse or wheel event
        QPoint at;                   // in the window, when made
        QPointF global;              // on the screen, at `at`
        QPointer<QWidget> control;   // a grid, or the widget under the point
        QPointer<SpreadGrid> grid;   // on a cell of this grid:
        QString key;                 // the record of the row
        int row = 0, col = 0;        // the cell then (column 0: the row's number)
        QPoint inCell;               // the point within the cell
        QPointer<SpreadGrid> rowOf;  // a button acting on this grid's active row:
        QString activeKey;           // the record of that row
        int activeRow = 0;           // and its number then
    };
    struct Waiting {
        std::unique_ptr<QEvent> event;
        Aim aim;
        quint64 arrival = 0;
    };

    explicit LockedInput(QObject* parent);
    bool take(QObject* receiver, QEvent* event);
    bool followsWaitingClick(QObject* receiver, const QEvent* event) const;
    Aim aimOf(const QEvent* event) const;
    const Aim* waitingRowClick(const SpreadGrid* grid) const;
    bool placeNow(const Aim& aim, QPoint* at) const;
    bool rowHeaderPlaceNow(const Aim& aim, int row, QPoint* at) const;
    bool activeRowNow(const Aim& aim) const;
    std::unique_ptr<QEvent> placed(Waiting& w) const;
    QObject* targetNow(const QEvent* event) const;
    QWidget* openedDialog() const;
    bool canDeliver() const;
    void schedule();
    void deliverWaiting();
    void dropFromFront();
    void tellDropped(const QString& what);
    static QString aimedAt(const Aim& aim);

    QPointer<QWidget> m_window;
    bool m_locked = false;
    bool m_scheduled = false;
    bool m_ended = false;
    bool m_telling = false;
    const QEvent* m_delivering = nullptr;  // on its way from here: not taken again
    std::vector<Waiting> m_events;
};
