#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class ScanConsumer;
class ScanSource;

// Hands each complete scan to exactly one consumer: the top modal dialog while one is open
// (when it is a consumer that is enabled and scanning; otherwise the scan waits), else the main
// window while it is enabled. A scan waits in its source until a consumer can take it; scans
// go out in order, one per turn of the event loop, and never to a consumer that is still
// handling the previous one, nor while keystrokes of an earlier scan still wait to go out. A scan
// for the main window also waits behind the clicks and keys the user made before it arrived
// while the window was locked (LockedInput), and goes ahead of those made after; a modal
// dialog's scans wait only for the keys that go into it, not for input that waits for it to
// close.
// Driven by events only: new input, the main window being enabled, a window shown, hidden,
// blocked or unblocked, a consumer scanning again, the last waiting keystroke gone out.
//
// At the program's end on a signal (finishThen) every scan already received still goes out as
// before; a box, a menu or a dialog that takes no scans closes, as nobody is there to answer it;
// the end runs where the next scan would have gone, once none waits.
//
// Where the application counts its event dispatch (EventScope, see OrvApplication), a scan
// reaches the main window only from the base event loop and a modal dialog only from its own
// loop, never from inside another handler that pumps events (a refused date that enables the
// window and lets events run, say): such a scan waits until that handler has ended.
class ScanDispatcher : public QObject {
    Q_OBJECT
public:
    explicit ScanDispatcher(QObject* parent = nullptr);
    ~ScanDispatcher() override;

    // The program's dispatcher (created on first use, after the QApplication).
    static ScanDispatcher& instance();

    void setSource(ScanSource* source);
    ScanSource* source() const { return m_source; }
    // The main window and the consumer that takes scans for it (usually the window itself).
    void setMainWindow(QWidget* window, ScanConsumer* consumer);

    // Try to deliver at the next turn of the event loop (new input, or a consumer may take
    // again). Cheap when nothing waits.
    void scheduleDelivery();
    // scheduleDelivery() on every dispatcher.
    static void scheduleAll();

    // The consumer that would take a scan now, or nullptr.
    ScanConsumer* currentConsumer() const;
    // Whether a scan that arrived before `arrival` waits and a consumer would take it now.
    static bool scanArrivedBefore(quint64 arrival);

    // The program ends: the source reads what its device holds now and then nothing more, every
    // scan it holds goes out in turn, and `end` runs once none is left, none is being handled and
    // no keystroke of one waits; from the consumer's own loop, as a next scan would.
    void finishThen(std::function<void()> end);

    // One event being dispatched by the application: its notify() holds one of these for
    // the whole dispatch, so the dispatcher knows how deep in handlers it is called.
    class EventScope {
    public:
        EventScope();
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchApplication();
    void deliver();
    // The depth of event dispatch from which `consumer` may take a scan: 1 for the main window
    // (called straight from the loop), the depth of its own loop for a dialog.
    int loopDepthOf(const ScanConsumer* consumer) const;
    bool isBusy(const ScanConsumer* consumer) const;
    bool finishing() const { return static_cast<bool>(m_end); }
    // While finishing, with no consumer to take a scan: whether nothing will come to take one.
    bool nothingToWaitFor() const;
    void runEnd();

    ScanSource* m_source = nullptr;
    QPointer<QWidget> m_mainWindow;
    ScanConsumer* m_mainConsumer = nullptr;
    std::vector<const ScanConsumer*> m_busy;  // consumers inside BarCodeChk, innermost last
    bool m_pending = false;
    bool m_watching = false;
    std::function<void()> m_end;
};
