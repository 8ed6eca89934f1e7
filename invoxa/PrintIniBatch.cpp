#include "invoxa/PrintIniBatch.h"

bool PrintIniBatch::write(const QString& fileName) const {
    return IniFile(fileName).putAll(m_entries);
}
