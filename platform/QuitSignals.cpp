#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

#include "platform/LockedInput.h"

namespace QuitSignals {

namespace {

int s_pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_caught = 0;
bool s_received = false;
bool s_ended = false;
std::function<void()> s_quit;
std::function<void()> s_settle;
QSocketNotifier* s_notifier = nullptr;

constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};

// Only what is safe in a signal handler: one write that never blocks.
void handler(int) {
    const int saved = errno;
    s_caught = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

void drain() {
    char bytes[64];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void takeSignal() {
    drain();
    if (s_received) return;
    s_received = true;
    // Nobody is there to have meant the clicks and keys that wait, or any that come: none acts.
    LockedInput::instance().end();
    if (s_settle)
        s_settle();
    else
        end();
}

}  // namespace

void catchSignals() {
    if (s_pipe[0] >= 0) return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : Caught) ::sigaction(sig, &action, nullptr);
}

void onSignal(std::function<void()> quit) {
    catchSignals();
    s_quit = std::move(quit);
    if (s_notifier || s_pipe[0] < 0 || !QCoreApplication::instance()) return;
    s_notifier =
        new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s_notifier, &QSocketNotifier::activated, s_notifier, [] { takeSignal(); });
}

bool caught() { return s_caught != 0; }

void settleFirst(std::function<void()> settle) { s_settle = std::move(settle); }

void end() {
    if (s_ended) return;
    s_ended = true;
    // A menu or a modal dialog would keep its own loop, and the program's end behind it, waiting.
    closeWaitingWindows();
    if (s_quit) s_quit();
    // Every running loop leaves, and one that starts later returns at once.
    QCoreApplication::exit(0);
}

bool received() { return s_received; }

void closeWaitingWindows(const std::function<bool(const QWidget*)>& keep) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal() || (keep && keep(w))) continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }
}

}  // namespace QuitSignals
