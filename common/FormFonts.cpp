/*
 * Thin wrappers over FormFontTable. SetSize copies the widget's current font and sets it, so the
 * widget then holds its own font even where it inherited one.
 */
#include "common/FormFonts.h"

#include <QWidget>

namespace FormFonts {

QFont Font(const char* family, double points, bool bold) {
    return FormFontTable::font(family, points, bold);
}

QFont Default() { return FormFontTable::defaultFont(); }

void Set(QWidget* widget, const char* family, double points, bool bold) {
    widget->setFont(Font(family, points, bold));
}

void SetSize(QWidget* widget, double points) {
    QFont f = widget->font();
    f.setPointSizeF(points);
    widget->setFont(f);
}

}  // namespace FormFonts
