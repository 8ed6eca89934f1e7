#include "common/FormFont.h"

#include <QWidget>

namespace FormFont {

const QString& Gothic() {
    static const QString name = QStringLiteral("ＭＳ Ｐゴシック");
    return name;
}

const QString& Mincho() {
    static const QString name = QStringLiteral("ＭＳ Ｐ明朝");
    return name;
}

QFont Of(double points, bool bold, const QString& family) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    return f;
}

void Set(QWidget* widget, double points, bool bold, const QString& family) {
    widget->setFont(Of(points, bold, family));
}

}  // namespace FormFont
