#include "platform/SpreadGridDecimal.h"

#include <QVarLengthArray>
#include <algorithm>

namespace {

// A number as its digits: the whole digits without leading zeros, then the decimals without
// trailing zeros.
struct Digits {
    bool negative = false;
    QVarLengthArray<char16_t, 40> digits;
    qsizetype whole = 0;

    qsizetype decimals() const { return digits.size() - whole; }
};

// Adds one unit of the last digit kept; a carry out of the first digit makes a new one.
void roundUp(Digits& d) {
    for (qsizetype i = d.digits.size() - 1; i >= 0; --i) {
        if (d.digits[i] != u'9') {
            ++d.digits[i];
            return;
        }
        d.digits[i] = u'0';
    }
    d.digits.insert(d.digits.cbegin(), u'1');
    ++d.whole;
}

// Reads `text` and rounds it to `places`: only the first decimal past them is kept to decide
// the rounding, as every later one can only lie below a half.
std::optional<Digits> readDigits(QStringView text, int places) {
    while (!text.isEmpty() && text.front().isSpace()) text = text.sliced(1);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    Digits d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) d.negative = text[i++] == u'-';
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u',') continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        any = true;
        if (!point) {
            if (c == u'0' && d.whole == 0) continue;
            d.digits.append(c);
            ++d.whole;
        } else if (d.decimals() <= places) {
            d.digits.append(c);
        }
    }
    if (!any) return std::nullopt;
    if (d.decimals() > places) {
        const bool up = d.digits.back() >= u'5';
        d.digits.removeLast();
        if (up) roundUp(d);
    }
    while (d.decimals() > 0 && d.digits.back() == u'0') d.digits.removeLast();
    if (d.digits.isEmpty()) d.negative = false;  // no "-0"
    return d;
}

// Plain digits with an optional sign, the stored form of most numbers, without copying them
// digit by digit first.
std::optional<QString> wholeNumber(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
    if (i == text.size()) return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9') return std::nullopt;
    while (i < text.size() - 1 && text[i] == u'0') ++i;
    if (text[i] == u'0') return QStringLiteral("0");
    if (!negative) return text.sliced(i).toString();
    QString out(text.size() - i + 1, Qt::Uninitialized);
    out[0] = u'-';
    std::copy(text.begin() + i, text.end(), out.begin() + 1);
    return out;
}

}  // namespace

std::optional<QString> SpreadGridDecimal::valueOf(QStringView text, int places) {
    if (std::optional<QString> whole = wholeNumber(text)) return whole;
    const std::optional<Digits> d = readDigits(text, places);
    if (!d) return std::nullopt;
    const qsizetype whole = std::max<qsizetype>(d->whole, 1), decimals = d->decimals();
    QString out(qsizetype(d->negative) + whole + (decimals > 0 ? decimals + 1 : 0),
                Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    if (d->negative) *o++ = u'-';
    if (d->whole == 0) *o++ = u'0';
    for (qsizetype i = 0; i < d->whole; ++i) *o++ = d->digits[i];
    if (decimals > 0) {
        *o++ = u'.';
        for (qsizetype i = d->whole; i < d->digits.size(); ++i) *o++ = d->digits[i];
    }
    return out;
}

QString SpreadGridDecimal::textOf(QStringView value, int places, bool sep) {
    const std::optional<Digits> d = readDigits(value, places);
    if (!d) return QString();
    const qsizetype whole = std::max<qsizetype>(d->whole, 1);
    const qsizetype seps = sep ? (whole - 1) / 3 : 0;
    QString out(qsizetype(d->negative) + whole + seps + (places > 0 ? places + 1 : 0),
                Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    if (d->negative) *o++ = u'-';
    if (d->whole == 0) *o++ = u'0';
    for (qsizetype i = 0; i < d->whole; ++i) {
        if (sep && i > 0 && (d->whole - i) % 3 == 0) *o++ = u',';
        *o++ = d->digits[i];
    }
    if (places > 0) {
        *o++ = u'.';
        for (qsizetype i = 0; i < places; ++i)
            *o++ = i < d->decimals() ? d->digits[d->whole + i] : u'0';
    }
    return out;
}
