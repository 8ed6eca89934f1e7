#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <ostream>
#include "tests/QtPrinters.h"

// A temporary Windows folder ($ORV_WINDIR) for one test, with helpers for its files.
class TempWinDir {
public:
    TempWinDir();
    ~TempWinDir();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }

    static void write(const QString& path, const QByteArray& bytes);
    static QByteArray read(const QString& path);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldWinDir;
    bool m_hadWinDir;
};
