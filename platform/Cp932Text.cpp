#include "platform/Cp932Text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>

namespace {

// Walks `text` one character (code point) at a time, adding up its code-page-932 bytes,
// and stops before the character that would pass `maxBytes`. Returns the code units taken.
qsizetype takeBytes(const QString& text, int maxBytes, int* used) {
    QStringEncoder encoder("windows-31j");
    *used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char16_t c = text[i].unicode();
        int n = 0;
        if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) {
            n = 1;  // ASCII and half-width katakana
        } else {
            const QByteArray bytes = encoder.encode(QStringView(text).sliced(i, units));
            n = static_cast<int>(bytes.size());
            if (n <= 0) n = 2;
        }
        if (*used + n > maxBytes) break;
        *used += n;
        i += units;
    }
    return i;
}

}  // namespace

QString Cp932Text::leftBytes(const QString& text, int maxBytes) {
    // Code page 932 never needs more than two bytes per UTF-16 code unit.
    if (text.size() * 2 <= maxBytes) return text;
    int used = 0;
    return text.left(takeBytes(text, maxBytes, &used));
}

int Cp932Text::byteLength(const QString& text) {
    int used = 0;
    takeBytes(text, std::numeric_limits<int>::max(), &used);
    return used;
}

QString Cp932Text::decode(QByteArrayView bytes) {
    QStringDecoder decoder("windows-31j");
    return decoder.decode(bytes);
}

std::optional<QByteArray> Cp932Text::encode(const QString& text) {
    QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
}
