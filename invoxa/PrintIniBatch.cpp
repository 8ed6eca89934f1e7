/*
 * Builds a copy of the entries without those whose positions addHandoff recorded, and writes a
 * batch through one IniFile::putAll call.
 */
#include "invoxa/PrintIniBatch.h"

PrintIniBatch PrintIniBatch::withoutHandoff() const {
    PrintIniBatch b;
    for (int i = 0; i < m_entries.size(); ++i)
        if (!m_handoffKeys.contains(i)) b.m_entries.append(m_entries[i]);
    return b;
}

bool PrintIniBatch::write(const QString& fileName) const {
    return IniFile(fileName).putAll(m_entries);
}
