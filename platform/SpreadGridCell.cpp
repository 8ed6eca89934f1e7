/*
 * Converts between what a user types or the program writes into a grid cell and the compact value
 * the cell keeps, and from that value back to the text it shows, according to the cell's format
 * (number, date, time, check box or text). The program's path goes through valueOf, which coerces
 * or cuts but never refuses; the user's path goes through userValueOf, which returns nothing for
 * input outside the format's range, places or length, and refusalText words that refusal. textOf
 * and editTextOf turn a kept value back into shown or edited text, acceptsChar and typedNumberFits
 * judge input while it is typed, and holds tells whether a kept value still fits a format.
 * Numbers, dates and times are read with small hand-written scanners.
 */
#include "platform/SpreadGridCell.h"

#include "platform/Cp932Text.h"
#include "platform/SpreadGridDecimal.h"

#include <QTime>
#include <array>

namespace {

bool isNumberType(int type) { return type == CellTypeNumber; }

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Units of the character that starts at `i` (two for a surrogate pair).
qsizetype unitsAt(const QString& text, qsizetype i) {
    // A high surrogate at the very end, or one not followed by a low surrogate, counts as one
    // unit, so stepping by this never runs past the text.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

// A one-unit text gives its unit; a two-unit text that is one surrogate pair gives the pair's code
// point; every other text, including an empty one, gives 0.
char32_t SpreadGridCell::characterOf(const QString& text) {
    if (text.size() == 1) return text[0].unicode();
    if (text.size() == 2 && unitsAt(text, 0) == 2) return QChar::surrogateToUcs4(text[0], text[1]);
    return 0;
}

int SpreadGridCell::lengthOf(const QString& text, bool inBytes) {
    if (inBytes) return Cp932Text::byteLength(text);
    int chars = 0;
    // Counts characters, not UTF-16 units: a surrogate pair counts once.
    for (qsizetype i = 0; i < text.size(); i += unitsAt(text, i)) ++chars;
    return chars;
}

bool SpreadGridCell::withinLength(const SpreadGridCellFormat& f, const QString& text) {
    if (f.maxEditLen <= 0) return true;
    if (lengthOf(text, f.lenInBytes) > f.maxEditLen) return false;
    // With a byte limit the text must also encode in code page 932 at all, so a short text with a
    // character outside it is refused.
    return !f.lenInBytes || Cp932Text::encode(text).has_value();
}

QString SpreadGridCell::leftOf(const QString& text, int max, bool inBytes) {
    if (max <= 0) return text;
    if (inBytes) return Cp932Text::leftBytes(text, max);
    qsizetype i = 0;
    int used = 0;
    // Cuts only at a character boundary: with max 2 and a text of "a", a surrogate pair, then "b",
    // i stops after three units and the pair stays whole.
    while (i < text.size()) {
        if (used + 1 > max) break;
        ++used;
        i += unitsAt(text, i);
    }
    return text.left(i);
}

// Hand-written: a grid fill parses millions of these. Accepts an optional sign, digits with
// optional thousands separators and one decimal point, blanks around.
std::optional<double> SpreadGridCell::parseNumber(const QString& text) {
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end && p->isSpace()) ++p;
    while (end > p && (end - 1)->isSpace()) --end;
    // Holds the sign and the kept characters with commas dropped; input of more than 63 such
    // characters is refused at the check inside the loop.
    char buf[64];
    int n = 0;
    if (p < end && (*p == QLatin1Char('+') || *p == QLatin1Char('-')))
        buf[n++] = char(p++->unicode());
    bool digits = false, point = false;
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c == u',') continue;
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        if (n >= int(sizeof buf) - 1) return std::nullopt;
        buf[n++] = char(c);
    }
    if (!digits) return std::nullopt;
    // Whole numbers of at most 16 characters are summed in a qint64, which 16 digits cannot
    // overflow. "-1,234" leaves buf "-1234" and n 5, so v is 1234 and the result -1234.
    if (!point && n <= 16) {  // whole numbers, the usual case, without the general parser
        const bool negative = buf[0] == '-';
        qint64 v = 0;
        for (int i = (buf[0] == '-' || buf[0] == '+') ? 1 : 0; i < n; ++i)
            v = v * 10 + (buf[i] - '0');
        return static_cast<double>(negative ? -v : v);
    }
    // Numbers with a point, or longer than 16 characters, go through the general parser:
    // "1,234.50" reaches it as "1234.50" and gives 1234.5.
    bool ok = false;
    const double v = QByteArray::fromRawData(buf, n).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// "YYYYMMDD" without going through a date format.
QString SpreadGridCell::dateValue(const QDate& d) {
    // Each part is written right to left in a fixed width, so a month of 3 becomes "03".
    QString s(8, Qt::Uninitialized);
    QChar* out = s.data();
    const auto put = [&out](int v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10) out[i] = QChar(u'0' + v % 10);
        out += width;
    };
    put(d.year(), 4);
    put(d.month(), 2);
    put(d.day(), 2);
    return s;
}

QString SpreadGridCell::checkValue(const QString& input) {
    // "True" in any case gives "1", as does any number other than zero, such as "2" or "-0.5";
    // zero, empty or unreadable input gives "0".
    const QString t = input.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QStringLiteral("1");
    const std::optional<double> n = parseNumber(t);
    return n && *n != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

namespace {

// Splits trimmed `text` into runs of ASCII digits separated by `sep`; nothing when anything
// else stands in it.
bool digitRuns(const QString& text, QChar sep, int* runs, int* lengths, int maxRuns, int* count) {
    const QString t = text.trimmed();
    int k = 0;
    runs[0] = 0;
    lengths[0] = 0;
    for (QChar c : t) {
        if (c == sep) {
            // More runs than maxRuns (a third separator for three parts) fails.
            if (++k >= maxRuns) return false;
            runs[k] = 0;
            lengths[k] = 0;
        } else if (isAsciiDigit(c)) {
            // A run of at most 8 digits keeps its value within int.
            if (++lengths[k] > 8) return false;
            runs[k] = runs[k] * 10 + (c.unicode() - u'0');
        } else {
            return false;
        }
    }
    *count = k + 1;
    // An empty run fails, so a separator at the start or end, two separators in a row, or a blank
    // text are all refused.
    for (int i = 0; i < *count; ++i)
        if (lengths[i] == 0) return false;
    return true;
}

}  // namespace

namespace {

// Three numbers written either with `sep` between them (the first of `firstWidth` digits or
// fewer when 0, the others of one or two digits; the third may be left out when
// `thirdOptional`, and is then 0) or packed as `firstWidth` + 2 + 2 digits.
std::optional<std::array<int, 3>> threeParts(const QString& text, QChar sep, int firstWidth,
                                             bool thirdOptional) {
    int runs[3], lengths[3], count = 0;
    if (!digitRuns(text, sep, runs, lengths, 3, &count)) return std::nullopt;
    // Packed form: 8 digits for a date ("12345678" gives 1234, 56, 78) and 6 for a time ("093015"
    // gives 9, 30, 15).
    const int packed = (firstWidth > 0 ? firstWidth : 2) + 4;
    if (count == 1 && lengths[0] == packed)
        return std::array<int, 3>{runs[0] / 10000, runs[0] / 100 % 100, runs[0] % 100};
    // Written with separators, the first part must have exactly firstWidth digits (a year's 4), or
    // one or two when firstWidth is 0.
    const bool firstOk = firstWidth > 0 ? lengths[0] == firstWidth : lengths[0] <= 2;
    if ((count == 3 || (count == 2 && thirdOptional)) && firstOk && lengths[1] <= 2 &&
        (count == 2 || lengths[2] <= 2))
        return std::array<int, 3>{runs[0], runs[1], count == 3 ? runs[2] : 0};
    return std::nullopt;
}

}  // namespace

// "YYYY/M/D" with one or two digits for month and day, or "YYYYMMDD".
std::optional<QDate> SpreadGridCell::parseDate(const QString& text) {
    const auto p = threeParts(text, QLatin1Char('/'), 4, false);
    if (!p) return std::nullopt;
    // threeParts checks only digit counts; the QDate validity check refuses a month of 13 or a day
    // beyond the month's length.
    const QDate date((*p)[0], (*p)[1], (*p)[2]);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// "H:M[:S]" with one or two digits each, or "HHMMSS".
std::optional<QString> SpreadGridCell::parseTime(const QString& text) {
    const auto p = threeParts(text, QLatin1Char(':'), 0, true);
    if (!p) return std::nullopt;
    const int h = (*p)[0], m = (*p)[1], sec = (*p)[2];
    // Hours must be 0–23 and minutes and seconds 0–59; "9:5" gives 9, 5, 0 and the value "090500".
    if (!QTime::isValid(h, m, sec)) return std::nullopt;
    QString value(6, Qt::Uninitialized);
    QChar* out = value.data();
    for (const int v : {h, m, sec}) {
        *out++ = QChar(u'0' + v / 10);
        *out++ = QChar(u'0' + v % 10);
    }
    return value;
}

// Unreadable numbers, dates and times become empty here rather than refused; a text is cut to its
// limit unless the column limits only typing.
QString SpreadGridCell::valueOf(const SpreadGridCellFormat& f, const QString& input) {
    switch (f.type) {
        case CellTypeNumber:
            return SpreadGridDecimal::valueOf(input, f.decPlaces).value_or(QString());
        case CellTypeDate: {
            const std::optional<QDate> d = parseDate(input);
            return d ? dateValue(*d) : QString();
        }
        case CellTypeTime:
            return parseTime(input).value_or(QString());
        case CellTypeCheckBox:
            return checkValue(input);
        default:
            return f.maxEditLen > 0 && !f.limitsTypingOnly
                       ? leftOf(input, f.maxEditLen, f.lenInBytes)
                       : input;
    }
}

std::optional<QString> SpreadGridCell::userValueOf(const SpreadGridCellFormat& f,
                                                   const QString& input) {
    // Blank input clears any cell except free-text ones, which keep the blanks as typed. An empty
    // optional means refused; an empty string means cleared.
    if (input.trimmed().isEmpty() && f.type != CellTypeEdit && f.type != CellTypeStaticText)
        return QString();
    switch (f.type) {
        case CellTypeNumber: {
            // Taken as written or not at all: never rounded to the cell's places.
            const std::optional<double> v = parseNumber(input);
            if (!v || *v < f.numberMin || *v > f.numberMax) return std::nullopt;
            // decimalsOf ignores trailing zeros, so in a cell of one place "2.50" passes and
            // "2.55" is refused rather than rounded.
            if (decimalsOf(input) > f.decPlaces) return std::nullopt;
            return SpreadGridDecimal::valueOf(input, f.decPlaces);
        }
        case CellTypeDate: {
            const std::optional<QDate> d = parseDate(input);
            if (!d || *d < f.dateMin || *d > f.dateMax) return std::nullopt;
            return dateValue(*d);
        }
        case CellTypeTime:
            // Time cells have no range of their own beyond a valid clock time.
            return parseTime(input);
        default:
            if (!withinLength(f, input)) return std::nullopt;
            return valueOf(f, input);
    }
}

// "12.300" counts 1 decimal once its trailing zeros are dropped; "5." counts 0.
int SpreadGridCell::decimalsOf(const QString& number) {
    const QString t = number.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    qsizetype end = t.size();
    while (end > point + 1 && t[end - 1] == QLatin1Char('0')) --end;
    return static_cast<int>(end - point - 1);
}

bool SpreadGridCell::beyondDigits(const QString& value) {
    return SpreadGridDecimal::shapeOf(QStringView(value)).wholeDigits > kMaxWholeDigits;
}

QString SpreadGridCell::textOf(const SpreadGridCellFormat& f, const QString& value) {
    if (value.isEmpty()) return value;
    switch (f.type) {
        case CellTypeNumber:
            // A value with more whole digits than kMaxWholeDigits is shown as beyondDigitsText
            // instead of its digits.
            if (beyondDigits(value)) return beyondDigitsText();
            return SpreadGridDecimal::textOf(value, f.decPlaces, f.showSep);
        case CellTypeDate:
            // Only values of the kept length get separators: "093015" shows as "09:30:15"; any
            // other length is shown as kept.
            return value.size() == 8 ? value.left(4) + QLatin1Char('/') + value.mid(4, 2) +
                                           QLatin1Char('/') + value.mid(6, 2)
                                     : value;
        case CellTypeTime:
            return value.size() == 6 ? value.left(2) + QLatin1Char(':') + value.mid(2, 2) +
                                           QLatin1Char(':') + value.mid(4, 2)
                                     : value;
        default:
            return value;
    }
}

QString SpreadGridCell::editTextOf(const SpreadGridCellFormat& f, const QString& value) {
    // Number cells are edited as their plain value, without separators.
    return isNumberType(f.type) ? value : textOf(f, value);
}

bool SpreadGridCell::acceptsChar(const SpreadGridCellFormat& f, char32_t c) {
    switch (f.type) {
        case CellTypeNumber:
            // A point is taken only when the cell has decimal places.
            return isAsciiDigit(c) || c == U'-' || c == U',' || (c == U'.' && f.decPlaces > 0);
        case CellTypeDate:
            return isAsciiDigit(c) || c == U'/';
        case CellTypeTime:
            return isAsciiDigit(c) || c == U':';
        case CellTypeCheckBox:
            return false;
        default:
            return true;
    }
}

// Judges a partly typed number: more digits only move it further from zero, so a positive is
// checked against the maximum alone and a negative against the minimum alone. With range 10–500,
// "5" fits (it may become 50) and "600" does not.
bool SpreadGridCell::typedNumberFits(const SpreadGridCellFormat& f, const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) {
        if (f.numberMin >= 0) return false;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // A point in a cell without places, or more decimals than it has, fails: with 2 places "1.234"
    // has 3.
    if (point >= 0 && (f.decPlaces == 0 || t.size() - point - 1 > f.decPlaces)) return false;
    bool digits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == point) continue;
        if (!isAsciiDigit(t[i])) return false;
        digits = true;
    }
    // A sign or a point alone: the number is still to come.
    if (!digits) return true;  // a sign or a point alone: the number is still to come
    const std::optional<double> v = parseNumber(t);
    if (!v) return false;
    return negative ? -*v >= f.numberMin : *v <= f.numberMax;
}

namespace {

QString boundText(double bound, int places) {
    const QString plain = QString::number(bound, 'f', places);
    return SpreadGridDecimal::textOf(plain, places, true);
}

}  // namespace

QString SpreadGridCell::refusalText(const SpreadGridCellFormat& f, const QString& input) {
    const QString head = QStringLiteral("入力された値は、受け付けられません。\r\n\r\n");
    switch (f.type) {
        case CellTypeNumber: {
            const QString range = boundText(f.numberMin, f.decPlaces) + QStringLiteral(" ～ ") +
                                  boundText(f.numberMax, f.decPlaces);
            // 2.5 may lie within the range: the range alone would not say what is wrong.
            if (f.decPlaces == 0 && parseNumber(input) && decimalsOf(input) > 0)
                return head + QStringLiteral("小数は入力できません。\r\n\r\n") + range +
                       QStringLiteral(" の整数を入力して下さい。");
            return head + range + QStringLiteral(" の数値を入力して下さい。");
        }
        case CellTypeDate:
            return head + f.dateMin.toString(QStringLiteral("yyyy/MM/dd")) +
                   QStringLiteral(" ～ ") + f.dateMax.toString(QStringLiteral("yyyy/MM/dd")) +
                   QStringLiteral(" の日付を入力して下さい。");
        case CellTypeTime:
            return head + QStringLiteral("00:00:00 ～ 23:59:59 の時刻を入力して下さい。");
        default:
            // A text cell without a limit gets only the heading, with its line breaks trimmed.
            if (f.maxEditLen <= 0) return head.trimmed();
            return head + QString::number(f.maxEditLen) +
                   (f.lenInBytes ? QStringLiteral(" バイト") : QStringLiteral(" 文字")) +
                   QStringLiteral("以内で入力して下さい。");
    }
}

bool SpreadGridCell::holds(const SpreadGridCellFormat& f, const QString& value) {
    // Only number cells can fail to hold a value, and an empty value always holds.
    if (f.type != CellTypeNumber || value.isEmpty()) return true;
    if (beyondDigits(value)) return false;
    const std::optional<double> v = parseNumber(value);
    return v && *v >= f.numberMin && *v <= f.numberMax && decimalsOf(value) <= f.decPlaces;
}
