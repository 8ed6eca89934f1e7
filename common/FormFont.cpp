/*
 * Builds QFonts whose family list puts the named Windows family first and the installed font it is
 * aliased to second. Qt takes the second where the first does not resolve.
 */
#include "common/FormFont.h"

#include <QStringList>

namespace FormFont {

namespace {

// The installed font each Windows name is aliased to (install/fonts.conf).
QString installedFor(const QString& family) {
    if (family == u"ＭＳ Ｐゴシック" || family == u"MS PGothic" || family == u"MS UI Gothic")
        return QStringLiteral("IPAPGothic");
    if (family == u"ＭＳ ゴシック" || family == u"MS Gothic") return QStringLiteral("IPAGothic");
    if (family == u"ＭＳ Ｐ明朝" || family == u"MS PMincho") return QStringLiteral("IPAPMincho");
    if (family == u"ＭＳ 明朝" || family == u"MS Mincho") return QStringLiteral("IPAMincho");
    // An unknown name gets no fallback and is used alone.
    return QString();
}

}  // namespace

QFont Named(const QString& family, double points, bool bold) {
    QFont font;
    const QString installed = installedFor(family);
    font.setFamilies(installed.isEmpty() ? QStringList{family} : QStringList{family, installed});
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

// Nine points, normal weight, through the same alias as any other form font.
QFont Default() { return Named(QStringLiteral("ＭＳ Ｐゴシック"), 9); }

}  // namespace FormFont
