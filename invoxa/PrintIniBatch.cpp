#include "invoxa/PrintIniBatch.h"

#include "settings/IniFile.h"
#include "settings/IniText.h"

bool PrintIniBatch::write(const QString& fileName) const {
    return IniFile(fileName).rewrite([this](QByteArray content) -> std::optional<QByteArray> {
        for (const Entry& e : m_entries) {
            if (!IniText::isStorableIn(content, e.section, e.key, e.value)) return std::nullopt;
            content = IniText::withValue(content, e.section, e.key, e.value);
        }
        return content;
    });
}
