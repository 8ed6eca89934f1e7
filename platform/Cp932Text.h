#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text in the Japanese Windows code page, where the old limits (ini values, grid cells) were
// counted and in which the ini files carried over and the voucher hand-off are written. Every
// writer of such a file encodes through here, so each maps the same look-alikes.
class Cp932Text {
public:
    // The longest start of `text` whose code-page-932 bytes number at most `maxBytes`;
    // never cuts inside a character.
    static QString leftBytes(const QString& text, int maxBytes);

    // Bytes of `text` in code page 932.
    static int byteLength(const QString& text);

    // Text of code-page-932 bytes.
    static QString decode(QByteArrayView bytes);
    // The text of `bytes` when every byte belongs to a code-page-932 character; else nullopt.
    static std::optional<QString> decodeStrict(QByteArrayView bytes);

    // Unicode look-alikes that Linux input methods produce, replaced by the characters that
    // code page 932 has (wave dash, minus, double bar, dash, cent, pound, not).
    static QString mapLookAlikes(const QString& text);
    // `text` in code page 932 after mapping the look-alikes; nullopt when a character has no
    // code there. `badChar` gets the first such character (a surrogate pair whole).
    static std::optional<QByteArray> encode(const QString& text, QString* badChar = nullptr);

    // True when `bytes` are valid UTF-8: such a file is read as UTF-8, any other as code page
    // 932 (a file carried over from the old system).
    static bool isUtf8(QByteArrayView bytes);
};
