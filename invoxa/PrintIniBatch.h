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
    // A key that a hand-off from Main writes too (the customer block, the person in charge): it
    // belongs to the hand-off the voucher was read from, and no other.
    void addHandoff(const QString& section, const QString& key, const QString& value) {
        m_handoffKeys.append(static_cast<int>(m_entries.size()));
        add(section, key, value);
    }
    const QList<Entry>& entries() const { return m_entries; }
    // The same batch without the hand-off's keys.
    PrintIniBatch withoutHandoff() const;
    // False, and the file unchanged, when a value cannot be stored or the write fails.
    bool write(const QString& fileName) const;

private:
    QList<Entry> m_entries;
    QList<int> m_handoffKeys;
};
