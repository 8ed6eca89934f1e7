#include "common/ProgramStart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include "platform/MsgBox.h"
#include "platform/ProgramSteering.h"
#include "platform/QuitSignals.h"

namespace ProgramStart {

namespace {

// The suite's programs lie together: another is started from the running program's own folder,
// which the start-up checked, never from a folder the system ini names.
QString& testFolder() {
    static QString folder;
    return folder;
}

QString programPath(const QString& program) {
    const QString folder =
        testFolder().isEmpty() ? ProgramSteering::programsFolder() : testFolder();
    return folder + QLatin1Char('/') + program;
}

bool notStarted(const QString& path, const QString& errorTitle, const QString& why = QString()) {
    MsgBox(QStringLiteral("「") + path + QStringLiteral("」 を起動できませんでした。") +
               (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why),
           vbCritical | vbOKOnly, errorTitle);
    return false;
}

}  // namespace

void setProgramsFolder(const QString& folder) { testFolder() = folder; }

bool MayStart(const QString& program, const QString& errorTitle) {
    const QString path = programPath(program);
    if (const QString why = ProgramSteering::startRefusal(path); !why.isEmpty())
        return notStarted(path, errorTitle, why);
    return true;
}

bool Start(const QString& program, const QString& errorTitle) {
    const QString path = programPath(program);
    // Checked right before the start: what another may change is never run.
    if (const QString why = ProgramSteering::startRefusal(path); !why.isEmpty())
        return notStarted(path, errorTitle, why);
    if (QProcess::startDetached(path, QStringList())) return true;
    return notStarted(path, errorTitle);
}

bool StartWithDescriptor(const QString& program, const QString& errorTitle, const char* variable,
                         int inheritedFd, const std::function<void()>& letGo) {
    const QString path = programPath(program);
    if (const QString why = ProgramSteering::startRefusal(path); !why.isEmpty()) {
        letGo();
        return notStarted(path, errorTitle, why);
    }
    // Qt's detached start closes no descriptor it did not open: the child keeps this one.
    QProcess process;
    process.setProgram(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QString::number(inheritedFd));
    process.setProcessEnvironment(environment);
    if (process.startDetached()) return true;
    letGo();
    return notStarted(path, errorTitle);
}

bool HandOver(const QString& program, const QString& errorTitle) {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // A signal meanwhile ends this program as a quit, which starts nothing.
    if (QuitSignals::received()) return false;
    return Start(program, errorTitle);
}

}  // namespace ProgramStart
