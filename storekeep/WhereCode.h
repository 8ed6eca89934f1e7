#pragma once

#include <QString>

// The WHERE tail that finds the rows of one product code: "WHERE Code='<code>'", the code
// quoted, so a code with a quote or a pattern character is looked up as itself.
QString whereCode(const QString& code);
