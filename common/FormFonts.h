#pragma once

#include <QFont>
#include <QString>

class QWidget;

// The fonts the forms name. The Windows names reach the installed Japanese fonts through the
// installation's fontconfig aliases.
namespace FormFonts {

extern const char* const PGothic;  // "ＭＳ Ｐゴシック"
extern const char* const Gothic;   // "ＭＳ ゴシック"
extern const char* const PMincho;  // "ＭＳ Ｐ明朝"
extern const char* const Mincho;   // "ＭＳ 明朝"

QFont Font(const char* family, double points, bool bold = false);
// What a form that names no font uses: the desktop default the forms were drawn for.
QFont Default();

// Gives a control the font its form names.
void Set(QWidget* widget, const char* family, double points, bool bold = false);
// Keeps the family and the weight a control has and changes only its size.
void SetSize(QWidget* widget, double points);

}  // namespace FormFonts
