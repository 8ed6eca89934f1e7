#include "common/ProgramStart.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/MsgBox.h"
#include "platform/ProgramSteering.h"
#include "platform/QuitSignals.h"

namespace ProgramStart {

namespace {

// The suite's programs lie together: another is started from the folder this one was started
// from, which the start-up checked, never from a folder the system ini names.
QString& testFolder() {
    static QString folder;
    return folder;
}

bool notStarted(const QString& path, const QString& errorTitle, const QString& why = QString()) {
    MsgBox(QStringLiteral("「") + path + QStringLiteral("」 を起動できませんでした。") +
               (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why),
           vbCritical | vbOKOnly, errorTitle);
    return false;
}

// A started program that is neither up nor ended: it may come up later, or hold the user's
// one copy while it hangs, so it is left running and named for the user to end.
QString notUpText(const QString& path, pid_t pid) {
    return QStringLiteral(
               "「%1」（プロセス番号 %2）は 起動 して から %3 秒 たっても 起動 が "
               "終わりません（動いた まま です）。\r\n画面 が 出ない ときは その プロセス を "
               "終了 させて から、 もう一度 起動 して下さい。")
        .arg(path)
        .arg(pid)
        .arg(kUpWaitMs / 1000);
}

}  // namespace

void setProgramsFolder(const QString& folder) { testFolder() = folder; }

QString PathOf(const QString& program) {
    const QString folder = testFolder().isEmpty() ? ProgramSteering::startFolder() : testFolder();
    return folder + QLatin1Char('/') + program;
}

bool MayStart(const QString& program, const QString& errorTitle) {
    const QString path = PathOf(program);
    if (const QString why = ProgramSteering::startRefusal(path); !why.isEmpty())
        return notStarted(path, errorTitle, why);
    return true;
}

std::unique_ptr<ProgramLaunch> Launch(const QString& program, const QString& errorTitle,
                                      const ProgramLaunch::Environment& extra,
                                      const std::function<void()>& letGo) {
    const QString path = PathOf(program);
    // Checked right before the start: what another may change is never run.
    if (const QString why = ProgramSteering::startRefusal(path); !why.isEmpty()) {
        letGo();
        notStarted(path, errorTitle, why);
        return nullptr;
    }
    int error = 0;
    auto launch = ProgramLaunch::start(path, extra, &error);
    if (!launch) {
        letGo();
        notStarted(path, errorTitle, ProgramLaunch::whyNotExecuted(path, error));
    }
    return launch;
}

bool Start(const QString& program, const QString& errorTitle) {
    return Launch(program, errorTitle, {}, [] {}) != nullptr;
}

bool HandOver(const QString& program, const QString& errorTitle) {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // A signal meanwhile ends this program as a quit, which starts nothing.
    if (QuitSignals::received()) return false;
    auto launch = Launch(program, errorTitle, {}, [] {});
    if (!launch) return false;
    // This program ends next: one that ends at once, or hangs before it is up, is told now,
    // or never. A second copy says so before it ends; any other end before it is up, or a
    // hang, leaves nothing on the screen.
    const char marks[] = {ProgramLaunch::kUp, ProgramLaunch::kDeclined};
    const ProgramLaunch::Outcome outcome =
        launch->waitFor(QByteArray(marks, sizeof marks), kUpWaitMs);
    if (outcome.mark) return true;
    const QString path = PathOf(program);
    if (!outcome.status) return notStarted(path, errorTitle, notUpText(path, launch->pid()));
    return notStarted(path, errorTitle,
                      QStringLiteral("「%1」 は 起動 して すぐに %2。")
                          .arg(path, ProgramLaunch::endedText(*outcome.status)));
}

}  // namespace ProgramStart
