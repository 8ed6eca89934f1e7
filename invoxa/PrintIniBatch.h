#pragma once

#include <QList>
#include <QString>

#include "settings/IniFile.h"

// Several keys of one ini file written in one go: the file is read once, changed key by key
// and replaced once, under the write rules of IniFile (a read-only file stays as it is).
class PrintIniBatch {
public:
    using Entry = IniFile::Entry;
    void add(const QString& section, const QString& key, const QString& value) {
        m_entries.append({section, key, value});
    }
    const QList<Entry>& entries() const { return m_entries; }
    // False, and the file unchanged, when a value cannot be stored or the write fails.
    bool write(const QString& fileName) const;

private:
    QList<Entry> m_entries;
};
