/*
 * Doubles single quotes so values fit inside quoted SQL text, and spots NUL characters.
 */
#include "storekeep/SqlText.h"

QString SqlText::quote(const QString& value) {
    QString out = value;
    // Example: O'Brien becomes O''Brien.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

QString SqlText::literal(const QString& value) {
    return QLatin1Char('\'') + quote(value) + QLatin1Char('\'');
}

bool SqlText::holdsNul(const QString& text) { return text.contains(QChar(u'\0')); }
