/*
 * Reads and writes the reader's port number through the global system-settings object, and turns a
 * failed write into a line for the user.
 */
#include "master/PortChoice.h"

#include <QFileInfo>

#include "master/MasterMain.h"
#include "platform/FilePlace.h"
#include "settings/IniFile.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace PortChoice {

QString Stored() { return g_IniFileIO->CommPortNo(); }

QString Store(int port) {
    const QString value = QString::number(port);
    g_IniFileIO->setCommPortNo(value);
    // A store counts only when reading back gives the same text. Otherwise the reason is sought
    // for Orvsys.ini at the path IniFile::inWindowsFolder gives.
    if (Stored() == value) return QString();
    return WhyNotWritten(IniFile::inWindowsFolder(QStringLiteral("Orvsys.ini")));
}

QString WhyNotWritten(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("「") + folder + QStringLiteral("」 フォルダ が ありません。");
    // Checks go from the broadest cause to the narrowest: missing folder, file permissions, then
    // the ini writer's own reason, and a generic line when none names one.
    if (const QString why = FilePlace::whyNotWritable(path); !why.isEmpty()) return why;
    if (const QString why = IniFile::whyNotWritten(path); !why.isEmpty()) return why;
    return QStringLiteral("「") + path + QStringLiteral("」 に 書き込めませんでした。");
}

}  // namespace PortChoice
