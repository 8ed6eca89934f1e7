#include "common/FormFonts.h"

#include <QWidget>

namespace FormFonts {

const char* const PGothic = "ＭＳ Ｐゴシック";
const char* const Gothic = "ＭＳ ゴシック";
const char* const PMincho = "ＭＳ Ｐ明朝";
const char* const Mincho = "ＭＳ 明朝";

QFont Font(const char* family, double points, bool bold) {
    QFont f(QString::fromUtf8(family));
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
