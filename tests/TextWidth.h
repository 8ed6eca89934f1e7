#pragma once

// The width a text takes in the font it is shown in: what a control must leave for the text
// to show whole. The one measure the tests hold widths against.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QtMath>

inline int TextWidth(const QFont& font, const QString& text) {
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}
