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
    if (Stored() == value) return QString();
    return WhyNotWritten(IniFile::inWindowsFolder(QStringLiteral("Orvsys.ini")));
}

QString WhyNotWritten(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("「") + folder.filePath() +
               QStringLiteral("」 フォルダ が ありません。");
    if (file.exists() && !FilePlace::mayWrite(file.filePath()))
        return QStringLiteral("「") + file.filePath() + QStringLiteral("」 が 読み取り専用 です。");
    if (!FilePlace::mayWrite(folder.filePath()))
        return QStringLiteral("「") + folder.filePath() +
               QStringLiteral("」 フォルダ が 読み取り専用 です。");
    return QStringLiteral("「") + file.filePath() + QStringLiteral("」 に 書き込めませんでした。");
}

}  // namespace PortChoice
