#include "platform/FormFontTable.h"

#include <QStringList>

namespace FormFontTable {

namespace {

struct Alias {
    const char* form;
    const char* installed;
};

constexpr Alias kAliases[] = {
    {PGothic, "IPAPGothic"},
    {Gothic, "IPAGothic"},
    {PMincho, "IPAPMincho"},
    {Mincho, "IPAMincho"},
};

}  // namespace

QString installedFor(const QString& family) {
    for (const Alias& a : kAliases)
        if (family == QString::fromUtf8(a.form)) return QString::fromLatin1(a.installed);
    return QString();
}

QFont font(const char* family, double points, bool bold) {
    const QString name = QString::fromUtf8(family);
    const QString installed = installedFor(name);
    QFont f;
    f.setFamilies(installed.isEmpty() ? QStringList{name} : QStringList{name, installed});
    f.setPointSizeF(points);
    // Weight and slant set outright, so nothing of the font is left to what a widget inherits.
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    return f;
}

QFont defaultFont() { return font(PGothic, 9); }

}  // namespace FormFontTable
