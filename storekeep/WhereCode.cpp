#include "storekeep/WhereCode.h"

#include "storekeep/SqlText.h"

QString whereCode(const QString& code) {
    return QStringLiteral("WHERE Code='") + SqlText::quote(code) + QStringLiteral("'");
}
