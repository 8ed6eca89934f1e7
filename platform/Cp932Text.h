#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Lengths of text in the Japanese Windows code page, where the old limits (ini values,
// grid cells) were counted.
class Cp932Text {
public:
    // The longest start of `text` whose code-page-932 bytes number at most `maxBytes`;
    // never cuts inside a character.
    static QString leftBytes(const QString& text, int maxBytes);

    // Bytes of `text` in code page 932.
    static int byteLength(const QString& text);

    // Text of code-page-932 bytes.
    static QString decode(QByteArrayView bytes);
    // `text` in code page 932; nullopt when a character has no code there.
    static std::optional<QByteArray> encode(const QString& text);
};
