/*
 * Points ORV_WINDIR at a fresh temporary folder for one object's lifetime, then restores its
 * earlier value or unsets it; write and read fail quietly.
 */
#include "tests/settings/IniTestSupport.h"

#include <QFile>

TempWinDir::TempWinDir()
    : m_oldWinDir(qgetenv("ORV_WINDIR")), m_hadWinDir(qEnvironmentVariableIsSet("ORV_WINDIR")) {
    qputenv("ORV_WINDIR", m_dir.path().toUtf8());
}

TempWinDir::~TempWinDir() {
    if (m_hadWinDir)
        qputenv("ORV_WINDIR", m_oldWinDir);
    else
        qunsetenv("ORV_WINDIR");
}

void TempWinDir::write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TempWinDir::read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
