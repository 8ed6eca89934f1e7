#pragma once

#include "common/FormPlace.h"

class QLineEdit;
class QWidget;

// What the voucher screen and its print dialog build their controls with.
namespace FormParts {

using FormPlace::place;
using FormPlace::tw;

// The change handler of a full-width box: a text holding other than double-byte characters
// keeps only those, and the caret stays where it was.
void KeepFullWidth(QLineEdit* box);

}  // namespace FormParts
