#include "common/ProgramStart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"
#include "platform/WinPaths.h"

namespace ProgramStart {

bool Start(const QString& orvPath, const QString& program, const QString& errorTitle) {
    const QString path = WinPaths::nativePath(orvPath + QStringLiteral("\\exe\\") + program);
    if (QProcess::startDetached(path, QStringList())) return true;
    MsgBox(QStringLiteral("「") + path + QStringLiteral("」 を起動できませんでした。"),
           vbCritical | vbOKOnly, errorTitle);
    return false;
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
