#include "main/HandoffWatch.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <list>

#include "common/FormLock.h"
#include "platform/FolderLock.h"
#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"

namespace {

constexpr int kTickMs = 50;
// How long a put-back waits for another holder of the Ini folder's lock.
constexpr int kLockWaitMs = 10000;

struct Watched {
    std::unique_ptr<ProgramLaunch> launch;
    QString program, linesPath, iniPath, title;
    HandoffPair earlier, written;
    QTimer tick;
    int waitedMs = 0;
};

std::list<std::unique_ptr<Watched>>& watched() {
    static std::list<std::unique_ptr<Watched>> list;
    return list;
}

// Those settled, gone once the call that settled them has returned.
std::list<std::unique_ptr<Watched>>& settled() {
    static std::list<std::unique_ptr<Watched>> list;
    return list;
}

void forget(Watched* w) {
    auto& list = watched();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == w) {
            // The launch keeps reaping the program once the watch is gone.
            settled().splice(settled().end(), list, it);
            QTimer::singleShot(0, [] { settled().clear(); });
            return;
        }
}

// At the program's end, before the application goes: what is still watched is left to itself.
void dropAll() {
    watched().clear();
    settled().clear();
}

// No box comes up inside another's or a running command: it waits for the window to be free.
int s_untold = 0;

void tellWhenFree(const QString& text, const QString& title) {
    auto* timer = new QTimer(QCoreApplication::instance());
    ++s_untold;
    QObject::connect(timer, &QTimer::timeout, [timer, text, title] {
        if (!QuitSignals::received()) {
            QWidget* main = MainForm();
            if (QApplication::activeModalWidget() || (main && !main->isEnabled())) return;
        }
        timer->stop();
        timer->deleteLater();
        --s_untold;
        if (!QuitSignals::received()) MsgBox(text, vbOKOnly | vbCritical, title);
    });
    timer->start(kTickMs);
}

// Under the lock, taken as soon as no one holds it: the earlier pair back unless the pair has
// been read or replaced since.
void putBackWhenFree(Watched* w, int status) {
    QObject::connect(&w->tick, &QTimer::timeout, [w, status] {
        FolderLock lock;
        const QString folder = QFileInfo(w->linesPath).absolutePath();
        const FolderLock::Result r = lock.take(folder, FolderLock::Mode::Exclusive, 0);
        w->waitedMs += kTickMs;
        if (r == FolderLock::Result::Busy && w->waitedMs < kLockWaitMs) return;
        w->tick.stop();
        QString why;
        bool back = false;
        if (r == FolderLock::Result::Taken)
            back = HandoffPair::putBack(w->linesPath, w->iniPath, w->earlier, &w->written, &why);
        else if (r == FolderLock::Result::Busy)
            why = QStringLiteral(
                "ほかの 端末 が 出荷情報 を 使い続けているため、 戻せません でした。");
        else
            why = lock.errorText();
        lock.release();
        tellWhenFree(HandoffWatch::endedText(w->program, status, back, why), w->title);
        forget(w);
    });
    w->tick.start(kTickMs);
}

}  // namespace

QString HandoffWatch::endedText(const QString& program, int status, bool putBack,
                                const QString& why) {
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("「%1」 は 出荷情報 を 読む前に %2。　　　")
                       .arg(program, ProgramLaunch::endedText(status)) +
                   crlf + crlf;
    if (putBack)
        text += QStringLiteral("　出荷情報 は 前回 の まま です。 再度、印刷して下さい。");
    else if (!why.isEmpty())
        text += QStringLiteral("　前回 の 出荷情報 に 戻せませんでした。") + crlf +
                QStringLiteral("　") + why;
    else
        text +=
            QStringLiteral("　出荷情報 は その後 読まれたか 書き換えられたため、 そのままです。");
    return text;
}

void HandoffWatch::watch(std::unique_ptr<ProgramLaunch> launch, const QString& program,
                         const QString& linesPath, const QString& iniPath,
                         const HandoffPair& earlier, const HandoffPair& written,
                         const QString& title) {
    static const bool registered = (qAddPostRoutine(dropAll), true);
    Q_UNUSED(registered);
    auto w = std::make_unique<Watched>();
    w->launch = std::move(launch);
    w->program = program;
    w->linesPath = linesPath;
    w->iniPath = iniPath;
    w->earlier = earlier;
    w->written = written;
    w->title = title;
    Watched* raw = w.get();
    watched().push_back(std::move(w));
    const char marks[] = {ProgramLaunch::kRead, ProgramLaunch::kDeclined};
    raw->launch->watch(QByteArray(marks, sizeof marks),
                       [raw](const ProgramLaunch::Outcome& outcome) {
                           // Read, or left for the open copy that showed the earlier one.
                           if (outcome.mark) return forget(raw);
                           putBackWhenFree(raw, outcome.status.value_or(0));
                       });
}

int HandoffWatch::pending() { return static_cast<int>(watched().size()) + s_untold; }
