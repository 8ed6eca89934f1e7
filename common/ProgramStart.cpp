#include "common/ProgramStart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"
#include "platform/WinPaths.h"

namespace ProgramStart {

namespace {

QString programPath(const QString& orvPath, const QString& program) {
    return WinPaths::nativePath(orvPath + QStringLiteral("\\exe\\") + program);
}

bool notStarted(const QString& path, const QString& errorTitle) {
    MsgBox(QStringLiteral("「") + path + QStringLiteral("」 を起動できませんでした。"),
           vbCritical | vbOKOnly, errorTitle);
    return false;
}

}  // namespace

bool Start(const QString& orvPath, const QString& program, const QString& errorTitle) {
    const QString path = programPath(orvPath, program);
    if (QProcess::startDetached(path, QStringList())) return true;
    return notStarted(path, errorTitle);
}

bool StartWithDescriptor(const QString& orvPath, const QString& program, const QString& errorTitle,
                         const char* variable, int inheritedFd) {
    const QString path = programPath(orvPath, program);
    // Qt's detached start closes no descriptor it did not open: the child keeps this one.
    QProcess process;
    process.setProgram(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QString::number(inheritedFd));
    process.setProcessEnvironment(environment);
    if (process.startDetached()) return true;
    return notStarted(path, errorTitle);
}

bool HandOver(const QString& orvPath, const QString& program, const QString& errorTitle) {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // A signal meanwhile ends this program as a quit, which starts nothing.
    if (QuitSignals::received()) return false;
    return Start(orvPath, program, errorTitle);
}

}  // namespace ProgramStart
