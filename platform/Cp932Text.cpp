#include "platform/Cp932Text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>

namespace {

constexpr const char* kCodec = "windows-31j";

// Walks `text` one character (code point) at a time, adding up its code-page-932 bytes,
// and stops before the character that would pass `maxBytes`. Returns the code units taken.
qsizetype takeBytes(const QString& text, int maxBytes, int* used) {
    QStringEncoder encoder(kCodec);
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

// One character has a code of its own: it encodes without error and decodes back unchanged
// (a missing one comes back as a substitute).
bool hasCode(QStringView one) {
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(one);
    if (encoder.hasError()) return false;
    QStringDecoder decoder(kCodec);
    const QString back = decoder.decode(bytes);
    return back == one;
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
    QStringDecoder decoder(kCodec);
    return decoder.decode(bytes);
}

std::optional<QString> Cp932Text::decodeStrict(QByteArrayView bytes) {
    QStringDecoder decoder(kCodec, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Bytes without a character come back as U+FFFD, which the code page cannot hold itself.
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter)) return std::nullopt;
    return text;
}

QString Cp932Text::mapLookAlikes(const QString& text) {
    static const struct {
        char16_t from, to;
    } map[] = {
        {0x301C, 0xFF5E},  // wave dash -> full-width tilde
        {0x2212, 0xFF0D},  // minus sign -> full-width hyphen-minus
        {0x2016, 0x2225},  // double vertical line -> parallel to
        {0x2014, 0x2015},  // em dash -> horizontal bar
        {0x00A2, 0xFFE0},  // cent -> full-width cent
        {0x00A3, 0xFFE1},  // pound -> full-width pound
        {0x00AC, 0xFFE2},  // not -> full-width not
    };
    QString out = text;
    for (QChar& c : out) {
        for (const auto& m : map) {
            if (c.unicode() == m.from) {
                c = QChar(m.to);
                break;
            }
        }
    }
    return out;
}

std::optional<QByteArray> Cp932Text::encode(const QString& text, QString* badChar) {
    const QString mapped = mapLookAlikes(text);
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(mapped);
    QStringDecoder decoder(kCodec);
    const QString back = decoder.decode(bytes);
    if (!encoder.hasError() && back == mapped) return bytes;
    if (badChar) {
        badChar->clear();
        for (qsizetype i = 0; i < mapped.size();) {
            const qsizetype n = mapped[i].isHighSurrogate() && i + 1 < mapped.size() ? 2 : 1;
            if (!hasCode(QStringView(mapped).sliced(i, n))) {
                *badChar = mapped.mid(i, n);
                break;
            }
            i += n;
        }
    }
    return std::nullopt;
}

bool Cp932Text::isUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);  // the check runs as the text is made
    return !utf8.hasError();
}
