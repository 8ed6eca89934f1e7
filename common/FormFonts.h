#pragma once

#include <QFont>
#include <QString>

#include "platform/FormFontTable.h"

class QWidget;

// The fonts the forms name, from the platform's table. The Windows names reach the installed
// Japanese fonts through the installation's fontconfig aliases.
namespace FormFonts {

using FormFontTable::Gothic;
using FormFontTable::Mincho;
using FormFontTable::PGothic;
using FormFontTable::PMincho;

QFont Font(const char* family, double points, bool bold = false);
// What a form that names no font uses: the desktop default the forms were drawn for.
QFont Default();

// Gives a control the font its form names.
void Set(QWidget* widget, const char* family, double points, bool bold = false);
// Keeps the family and the weight a control has and changes only its size.
void SetSize(QWidget* widget, double points);

}  // namespace FormFonts
