/*
 * Widens half-width text, then keeps only characters that CP932 stores in two bytes; FullWidthOnly
 * does both steps, in that order.
 */
#include "invoxa/MojiCheck.h"

#include "platform/Cp932Text.h"

QString WidenHalfWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out += QChar(0x3000);
        } else if (c > 0x20 && c < 0x7F) {
            // ASCII to its full-width twin.
            out += QChar(c - 0x21 + 0xFF01);
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            // Half-width katakana, with a following voiced mark joined to it.
            QString kana(text[i]);
            // A following voiced mark is joined first so NFKC turns the pair into one full-width
            // kana; a lone mark is normalized on its own.
            if (i + 1 < text.size() &&
                (text[i + 1].unicode() == 0xFF9E || text[i + 1].unicode() == 0xFF9F)) {
                kana += text[++i];
            }
            out += kana.normalized(QString::NormalizationForm_KC);
        } else {
            out += text[i];
        }
    }
    return out;
}

QString MojiCheck_Zenkaku(const QString& P_Str) {
    QString out;
    for (qsizetype i = 0; i < P_Str.size(); ++i) {
        // A surrogate pair is encoded as one character.
        const qsizetype n = P_Str[i].isHighSurrogate() && i + 1 < P_Str.size() ? 2 : 1;
        const QString one = P_Str.mid(i, n);
        i += n - 1;
        const auto bytes = Cp932Text::encode(one);
        // Unencodable and single-byte characters are dropped.
        if (bytes && bytes->size() == 2 && static_cast<unsigned char>(bytes->at(0)) >= 0x81)
            out += one;
    }
    return out;
}

QString FullWidthOnly(const QString& text) { return MojiCheck_Zenkaku(WidenHalfWidth(text)); }
