#include "common/FormFonts.h"

#include <QStringList>
#include <QWidget>

namespace FormFonts {

const char* const PGothic = "ＭＳ Ｐゴシック";
const char* const Gothic = "ＭＳ ゴシック";
const char* const PMincho = "ＭＳ Ｐ明朝";
const char* const Mincho = "ＭＳ 明朝";

namespace {

// The installed font each Windows name is aliased to (install/fonts.conf): taken where the
// aliases are not loaded, instead of the desktop's Latin default.
QString installedFor(const QString& family) {
    if (family == u"ＭＳ Ｐゴシック") return QStringLiteral("IPAPGothic");
    if (family == u"ＭＳ ゴシック") return QStringLiteral("IPAGothic");
    if (family == u"ＭＳ Ｐ明朝") return QStringLiteral("IPAPMincho");
    if (family == u"ＭＳ 明朝") return QStringLiteral("IPAMincho");
    return QString();
}

}  // namespace

QFont Font(const char* family, double points, bool bold) {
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

QFont Default() { return Font(PGothic, 9); }

void Set(QWidget* widget, const char* family, double points, bool bold) {
    widget->setFont(Font(family, points, bold));
}

void SetSize(QWidget* widget, double points) {
    QFont f = widget->font();
    f.setPointSizeF(points);
    widget->setFont(f);
}

}  // namespace FormFonts
