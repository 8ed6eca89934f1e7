#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class ScanConsumer;
class ScanSource;

// Hands each complete scan to exactly one consumer: the top modal dialog while one is open
// (when it is a consumer that is enabled and scanning; otherwise the scan waits), else the main
// window while it is enabled. A scan waits in its source until a consumer can take it; scans
// go out in order, one per turn of the event loop, and never to a consumer that is still
// handling the previous one. Driven by events only: new input, the main window being enabled,
// a window shown, hidden, blocked or unblocked, a consumer scanning again.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchApplication();
    void deliver();
    bool isBusy(const ScanConsumer* consumer) const;

    ScanSource* m_source = nullptr;
    QPointer<QWidget> m_mainWindow;
    ScanConsumer* m_mainConsumer = nullptr;
    std::vector<const ScanConsumer*> m_busy;  // consumers inside BarCodeChk, innermost last
    bool m_pending = false;
    bool m_watching = false;
};
