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
    // This program ends next: one that ends at once is told now, or never. A second copy
    // says so before it ends; any other end before it is up leaves nothing on the screen.
    const char marks[] = {ProgramLaunch::kUp, ProgramLaunch::kDeclined};
    const ProgramLaunch::Outcome outcome =
        launch->waitFor(QByteArray(marks, sizeof marks), kUpWaitMs);
    if (outcome.mark || !outcome.status) return true;
    const int status = *outcome.status;
    const QString path = PathOf(program);
    return notStarted(path, errorTitle,
                      QStringLiteral("「%1」 は 起動 して すぐに %2。")
                          .arg(path, ProgramLaunch::endedText(status)));
}

}  // namespace ProgramStart
