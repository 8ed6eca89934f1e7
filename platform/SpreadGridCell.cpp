#include "platform/SpreadGridCell.h"

#include "platform/Cp932Text.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace {

bool isNumberType(int type) { return type == CellTypeNumber; }

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Units of the character that starts at `i` (two for a surrogate pair).
qsizetype unitsAt(const QString& text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

int SpreadGridCell::lengthOf(const QString& text, bool inBytes) {
    return inBytes ? Cp932Text::byteLength(text) : static_cast<int>(text.size());
}

QString SpreadGridCell::leftOf(const QString& text, int max, bool inBytes) {
    if (max <= 0) return text;
    if (inBytes) return Cp932Text::leftBytes(text, max);
    qsizetype i = 0;
    int used = 0;
    while (i < text.size()) {
        const qsizetype units = unitsAt(text, i);
        if (used + units > max) break;
        used += static_cast<int>(units);
        i += units;
    }
    return text.left(i);
}

std::optional<double> SpreadGridCell::parseNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (!re.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QString SpreadGridCell::formatNumber(double v, int decPlaces, bool showSep) {
    QString s = QString::number(std::fabs(v), 'f', decPlaces);
    const bool negative = v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (showSep) {
        qsizetype point = s.indexOf(QLatin1Char('.'));
        if (point < 0) point = s.size();
        for (qsizetype i = point - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
    }
    return negative ? QLatin1Char('-') + s : s;
}

QString SpreadGridCell::numberValue(const SpreadGridCellFormat& f, double v) {
    const double scale = std::pow(10.0, f.decPlaces);
    const double rounded = std::round(v * scale) / scale;  // halves away from zero
    QString s = formatNumber(rounded, f.decPlaces, false);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString SpreadGridCell::checkValue(const QString& input) {
    const QString t = input.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QStringLiteral("1");
    const std::optional<double> n = parseNumber(t);
    return n && *n != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<QDate> SpreadGridCell::parseDate(const QString& text) {
    static const QRegularExpression sep(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = sep.match(t);
    if (!m.hasMatch()) m = plain.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QString> SpreadGridCell::parseTime(const QString& text) {
    static const QRegularExpression sep(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = sep.match(t);
    if (!m.hasMatch()) m = plain.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QTime tm(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!tm.isValid()) return std::nullopt;
    return tm.toString(QStringLiteral("HHmmss"));
}

QString SpreadGridCell::valueOf(const SpreadGridCellFormat& f, const QString& input) {
    switch (f.type) {
        case CellTypeNumber: {
            const std::optional<double> v = parseNumber(input);
            return v ? numberValue(f, *v) : QString();
        }
        case CellTypeDate: {
            const std::optional<QDate> d = parseDate(input);
            return d ? d->toString(QStringLiteral("yyyyMMdd")) : QString();
        }
        case CellTypeTime:
            return parseTime(input).value_or(QString());
        case CellTypeCheckBox:
            return checkValue(input);
        default:
            return f.maxEditLen > 0 ? leftOf(input, f.maxEditLen, f.lenInBytes) : input;
    }
}

std::optional<QString> SpreadGridCell::userValueOf(const SpreadGridCellFormat& f,
                                                   const QString& input) {
    if (input.trimmed().isEmpty() && f.type != CellTypeEdit && f.type != CellTypeStaticText)
        return QString();
    switch (f.type) {
        case CellTypeNumber: {
            const std::optional<double> v = parseNumber(input);
            if (!v || *v < f.numberMin || *v > f.numberMax) return std::nullopt;
            return numberValue(f, *v);
        }
        case CellTypeDate: {
            const std::optional<QDate> d = parseDate(input);
            if (!d || *d < f.dateMin || *d > f.dateMax) return std::nullopt;
            return d->toString(QStringLiteral("yyyyMMdd"));
        }
        case CellTypeTime:
            return parseTime(input);
        default:
            if (f.maxEditLen > 0 && lengthOf(input, f.lenInBytes) > f.maxEditLen)
                return std::nullopt;
            return valueOf(f, input);
    }
}

QString SpreadGridCell::textOf(const SpreadGridCellFormat& f, const QString& value) {
    if (value.isEmpty()) return value;
    switch (f.type) {
        case CellTypeNumber: {
            const std::optional<double> v = parseNumber(value);
            return v ? formatNumber(*v, f.decPlaces, f.showSep) : QString();
        }
        case CellTypeDate:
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
    return isNumberType(f.type) ? value : textOf(f, value);
}

bool SpreadGridCell::acceptsChar(const SpreadGridCellFormat& f, QChar c) {
    switch (f.type) {
        case CellTypeNumber:
            return isAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char(',') ||
                   (c == QLatin1Char('.') && f.decPlaces > 0);
        case CellTypeDate:
            return isAsciiDigit(c) || c == QLatin1Char('/');
        case CellTypeTime:
            return isAsciiDigit(c) || c == QLatin1Char(':');
        case CellTypeCheckBox:
            return false;
        default:
            return true;
    }
}
