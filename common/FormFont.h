#pragma once

#include <QFont>
#include <QString>

class QWidget;

// The fonts the forms name. A form that names none draws in ＭＳ Ｐゴシック 9 pt, the default
// of the desktop the forms were drawn for; the installation maps the names to installed
// Japanese fonts.
namespace FormFont {

const QString& Gothic();  // ＭＳ Ｐゴシック
const QString& Mincho();  // ＭＳ Ｐ明朝

// The font of that family, size and weight; nothing of it left to what a widget inherits.
QFont Of(double points = 9, bool bold = false, const QString& family = Gothic());

// Gives `widget` that font; its children without a font of their own draw in it too.
void Set(QWidget* widget, double points = 9, bool bold = false, const QString& family = Gothic());

}  // namespace FormFont
