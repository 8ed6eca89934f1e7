/*
 * Builds the WHERE tail for one product code, quoted through SqlText.
 */
#include "storekeep/WhereCode.h"

#include <algorithm>

#include "storekeep/SqlText.h"

bool codeHoldsControl(const QString& code) {
    // Any UTF-16 unit below 0x20 counts, NUL, tab and newline included; DEL and higher do not.
    return std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

QString whereCode(const QString& code) {
    if (codeHoldsControl(code)) return QStringLiteral("WHERE 0 = 1");
    return QStringLiteral("WHERE Code='") + SqlText::quote(code) + QStringLiteral("'");
}
