#include "platform/ScanDispatcher.h"

#include <QApplication>
#include <QEvent>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include "platform/KeyQueue.h"
#include "platform/LockedInput.h"
#include "platform/QuitSignals.h"
#include "platform/ScanConsumer.h"
#include "platform/ScanSource.h"
#include "platform/SendKeys.h"

namespace {

std::vector<ScanDispatcher*>& dispatchers() {
    static std::vector<ScanDispatcher*> all;
    return all;
}

// Events after which a consumer may have become able to take a scan.
bool mayFreeConsumer(QEvent::Type type) {
    switch (type) {
        case QEvent::EnabledChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            return true;
        default:
            return false;
    }
}

// The user's input that arrived before the scan `arrival` and waits for the window.
bool inputWaitsBefore(quint64 arrival) {
    const LockedInput* held = LockedInput::existing();
    return held && held->waitsBefore(arrival);
}

// Event dispatch depth, counted only where the application holds an EventScope per event.
struct Depth {
    int current = 0;
    bool counted = false;  // some EventScope has been made: the application counts
    int retryBelow = 0;    // a scan was held back: try again once the depth drops below this
};

Depth& depth() {
    static Depth d;
    return d;
}

// Property of a window: the dispatch depth its own event loop runs at.
const char* const kLoopDepth = "orvScanLoopDepth";

}  // namespace

ScanDispatcher::EventScope::EventScope() {
    depth().counted = true;
    ++depth().current;
}

ScanDispatcher::EventScope::~EventScope() {
    Depth& d = depth();
    --d.current;
    if (d.retryBelow > 0 && d.current < d.retryBelow) {
        d.retryBelow = 0;
        scheduleAll();
    }
}

ScanDispatcher::ScanDispatcher(QObject* parent) : QObject(parent) {
    dispatchers().push_back(this);
    watchApplication();
}

void ScanDispatcher::watchApplication() {
    if (m_watching || !qApp) return;  // made before the application: watch from first use
    qApp->installEventFilter(this);
    connect(&KeyQueue::instance(), &KeyQueue::drained, this, &ScanDispatcher::scheduleDelivery);
    connect(&LockedInput::instance(), &LockedInput::drained, this,
            &ScanDispatcher::scheduleDelivery);
    connect(&LockedInput::instance(), &LockedInput::progressed, this,
            &ScanDispatcher::scheduleDelivery);
    m_watching = true;
}

ScanDispatcher::~ScanDispatcher() {
    auto& all = dispatchers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

ScanDispatcher& ScanDispatcher::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    static QPointer<ScanDispatcher> program;
    if (!program) program = new ScanDispatcher(qApp);
    return *program;
}

void ScanDispatcher::setSource(ScanSource* source) {
    m_source = source;
    scheduleDelivery();
}

void ScanDispatcher::setMainWindow(QWidget* window, ScanConsumer* consumer) {
    watchApplication();
    m_mainWindow = window;
    m_mainConsumer = window ? consumer : nullptr;
    scheduleDelivery();
}

void ScanDispatcher::scheduleDelivery() {
    watchApplication();
    if (m_pending) return;
    if (!finishing() && (!m_source || !m_source->hasScan())) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &ScanDispatcher::deliver, Qt::QueuedConnection);
}

void ScanDispatcher::scheduleAll() {
    for (ScanDispatcher* d : dispatchers()) d->scheduleDelivery();
}

bool ScanDispatcher::isBusy(const ScanConsumer* consumer) const {
    return std::find(m_busy.begin(), m_busy.end(), consumer) != m_busy.end();
}

ScanConsumer* ScanDispatcher::currentConsumer() const {
    // The keys of an earlier scan go out first: the next scan waits behind them.
    if (KeysPending()) return nullptr;
    ScanConsumer* consumer = nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        consumer = dynamic_cast<ScanConsumer*>(modal);
        if (consumer && !modal->isEnabled()) consumer = nullptr;
        // Keys typed before the scan go into the dialog that waiting input opened first.
        const LockedInput* held = LockedInput::existing();
        if (held && held->keysFor(modal)) return nullptr;
    } else if (m_mainWindow && m_mainWindow->isEnabled()) {
        // What the user did while the window was locked acts on it before the next scan. Input
        // that waits for a dialog to close holds back none of that dialog's scans.
        if (m_source && inputWaitsBefore(m_source->nextArrival())) return nullptr;
        consumer = m_mainConsumer;
    }
    if (!consumer || !consumer->isScanning() || isBusy(consumer)) return nullptr;
    return consumer;
}

bool ScanDispatcher::scanArrivedBefore(quint64 arrival) {
    for (const ScanDispatcher* d : dispatchers())
        if (d->m_source && d->m_source->hasScan() && d->m_source->nextArrival() < arrival &&
            d->currentConsumer() != nullptr)
            return true;
    return false;
}

int ScanDispatcher::loopDepthOf(const ScanConsumer* consumer) const {
    if (consumer == m_mainConsumer) return 1;
    const auto* window = dynamic_cast<const QWidget*>(consumer);
    const QVariant v = window ? window->property(kLoopDepth) : QVariant();
    return v.isValid() ? v.toInt() : 1;
}

void ScanDispatcher::finishThen(std::function<void()> end) {
    if (finishing()) return;
    m_end = std::move(end);
    if (m_source) m_source->stopReading();
    scheduleDelivery();
}

bool ScanDispatcher::nothingToWaitFor() const {
    if (KeysPending() || QApplication::activeModalWidget()) return false;
    return !m_mainWindow || !m_mainConsumer || !m_mainWindow->isVisible();
}

void ScanDispatcher::runEnd() {
    const std::function<void()> end = std::exchange(m_end, [] {});
    end();
}

void ScanDispatcher::deliver() {
    m_pending = false;
    // Not while keys of a scan still go out: they may be meant for the menu or dialog.
    if (finishing() && !KeysPending())
        QuitSignals::closeWaitingWindows(
            [](const QWidget* w) { return dynamic_cast<const ScanConsumer*>(w) != nullptr; });
    ScanConsumer* consumer = currentConsumer();
    if (!consumer) {
        if (finishing() && nothingToWaitFor()) runEnd();
        return;
    }
    Depth& d = depth();
    if (d.counted) {
        const int allowed = loopDepthOf(consumer);
        if (d.current > allowed) {
            // Called from inside a handler that pumps events: try again once that handler
            // (the one dispatched at the consumer's own depth) has ended.
            d.retryBelow = std::max(d.retryBelow, allowed);
            return;
        }
    }
    bool handed = false;
    while (!handed && m_source && m_source->hasScan()) {
        const QString scan = m_source->takeScan();
        if (scan.isEmpty()) continue;  // an empty line is no scan
        handed = true;
        m_busy.push_back(consumer);
        // Off the busy list however the handler ends, or the consumer would take no more.
        const auto done = qScopeGuard(
            [this, consumer] { m_busy.erase(std::find(m_busy.begin(), m_busy.end(), consumer)); });
        consumer->BarCodeChk(scan);
    }
    // Input made after the scan went goes on.
    if (LockedInput* held = LockedInput::existing(); handed && held) held->resume();
    // The end comes where the next scan would have gone.
    if (!handed && finishing()) return runEnd();
    scheduleDelivery();  // the next scan at the next turn
}

bool ScanDispatcher::eventFilter(QObject* watched, QEvent* event) {
    // A window's own loop (a dialog's exec) dispatches at the depth its Show is sent at.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        watched->setProperty(kLoopDepth, depth().current);
    if (mayFreeConsumer(event->type()) && !m_pending && (m_source || finishing()) &&
        watched->isWidgetType())
        scheduleDelivery();
    return false;
}
