/*
 * Keeps one process-wide wait state that only the main thread changes. Scopes count nesting, and
 * only the outermost one sets the time limit. The first pause calls the installed shower's begin,
 * and closing the outermost scope calls end and posts the work afterWait held back. Elsewhere, or
 * with no shower, pauses just sleep.
 */
#include "platform/OtherProgramWait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <vector>

namespace {

struct WaitState {
    OtherProgramWait::Shower* shower = nullptr;
    int depth = 0;       // open scopes
    // Set only when depth goes from 0 to 1, so the limits of inner scopes are ignored.
    int longestMs = 0;   // of the outermost scope
    bool begun = false;  // the shower has begun
    bool inPause = false;
    std::vector<std::function<void()>> held;
};

// The windows' thread only: other threads (a copy's worker) sleep without telling anyone.
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

WaitState& state() {
    static WaitState s;
    return s;
}

void runHeld() {
    std::vector<std::function<void()>> held;
    // The list is emptied before any work is posted. The work runs later from the event loop, and
    // if no application exists it is dropped.
    held.swap(state().held);
    for (auto& work : held) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
}

}  // namespace

void OtherProgramWait::install(Shower* shower) { state().shower = shower; }

OtherProgramWait::Shower* OtherProgramWait::installed() { return state().shower; }

OtherProgramWait::Scope::Scope(int longestMs) {
    if (!onMainThread()) return;
    WaitState& s = state();
    if (s.depth++ == 0) s.longestMs = longestMs;
}

OtherProgramWait::Scope::~Scope() {
    if (!onMainThread()) return;
    WaitState& s = state();
    if (--s.depth > 0) return;
    const bool begun = s.begun;
    // Cleared before end() runs, so waiting() is already false while the shower ends.
    s.begun = false;
    if (begun && s.shower) s.shower->end();
    runHeld();
}

void OtherProgramWait::pause(int ms) {
    if (ms <= 0) return;
    WaitState& s = state();
    // A pause reached from inside the shower's own pause sleeps instead of starting a second
    // shower pause.
    if (!onMainThread() || s.shower == nullptr || s.inPause) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // For example, pause(200) with no open scope takes depth from 0 to 1 and calls begin(200).
    // When it returns, this scope's destructor calls end() and posts the held work.
    const Scope own(ms);  // a pause outside any step is a wait of its own
    if (!s.begun) {
        s.begun = true;
        s.shower->begin(s.longestMs);
    }
    // The flag is reset even if the shower's pause throws.
    struct InPause {
        explicit InPause(bool& flag) : m_flag(flag) { m_flag = true; }
        ~InPause() { m_flag = false; }
        bool& m_flag;
    } inPause(s.inPause);
    s.shower->pause(ms);
}

bool OtherProgramWait::waiting() { return onMainThread() && state().begun; }

bool OtherProgramWait::pausing() { return onMainThread() && state().inPause; }

bool OtherProgramWait::afterWait(std::function<void()> work) {
    if (!waiting()) {
        work();
        return false;
    }
    state().held.push_back(std::move(work));
    return true;
}
