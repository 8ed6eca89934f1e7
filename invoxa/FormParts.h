#pragma once

#include "common/FormPlace.h"

class QFont;
class QLineEdit;

// What the voucher screen and its print dialog build their controls with.
namespace FormParts {

using FormPlace::place;
using FormPlace::tw;

// The change handler of a full-width box: a text holding other than double-byte characters
// keeps only those, and the caret stays where it was.
void KeepFullWidth(QLineEdit* box);

// The font of every control whose form names none: "ＭＳ Ｐゴシック" 9 pt, regular, as on the
// desktop the forms were drawn for (never the desktop's Latin default).
QFont DefaultFont();

}  // namespace FormParts
