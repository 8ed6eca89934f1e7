#pragma once

#include <QString>

// A system error number as a short Japanese cause for a box: what went wrong, in the user's
// words, with the number where no plain words fit.
QString systemErrorText(int error);
