#include "invoxa/PrintIniBatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/WinPaths.h"
#include "settings/IniText.h"

bool PrintIniBatch::write(const QString& fileName) const {
    const QString path = QFileInfo::exists(fileName) ? fileName : WinPaths::nativePath(fileName);
    QByteArray content;
    if (QFileInfo::exists(path)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return false;
        content = in.readAll();
    }
    for (const Entry& e : m_entries) {
        if (!IniText::isStorable(e.section, e.key, e.value)) return false;
        content = IniText::withValue(content, e.section, e.key, e.value);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(content);
    return out.commit();
}
