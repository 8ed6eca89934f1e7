#pragma once

#include <QString>

// True when `code` holds a control character (NUL or another C0 control), as a reader may
// send: no product, partner or staff code is ever registered with one.
bool codeHoldsControl(const QString& code);

// The WHERE tail that finds the rows of one product code: "WHERE Code='<code>'", the code
// quoted, so a code with a quote or a pattern character is looked up as itself. A code
// holding a control character finds no row, and its text never goes into the statement.
QString whereCode(const QString& code);
