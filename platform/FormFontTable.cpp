#include "platform/FormFontTable.h"

#include <QStringList>

namespace FormFontTable {

namespace {

// `fallback` draws only the characters the IPA font lacks (such as 𠮷 beyond the basic plane);
// the IPA font, first, gives the metrics.
struct Alias {
    const char* form;
    const char* installed;
    const char* fallback;
};

constexpr Alias kAliases[] = {
    {PGothic, "IPAPGothic", "VL PGothic"},
    {Gothic, "IPAGothic", "VL Gothic"},
    {PMincho, "IPAPMincho", "VL PGothic"},
    {Mincho, "IPAMincho", "VL Gothic"},
};

const Alias* aliasOf(const QString& family) {
    for (const Alias& a : kAliases)
        if (family == QString::fromUtf8(a.form)) return &a;
    return nullptr;
}

}  // namespace

QString installedFor(const QString& family) {
    const Alias* a = aliasOf(family);
    return a ? QString::fromLatin1(a->installed) : QString();
}

QFont font(const char* family, double points, bool bold) {
    const QString name = QString::fromUtf8(family);
    const Alias* a = aliasOf(name);
    QFont f;
    f.setFamilies(
        a ? QStringList{name, QString::fromLatin1(a->installed), QString::fromLatin1(a->fallback)}
          : QStringList{name});
    f.setPointSizeF(points);
    // Weight and slant set outright, so nothing of the font is left to what a widget inherits.
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    return f;
}

QFont defaultFont() { return font(PGothic, 9); }

}  // namespace FormFontTable
