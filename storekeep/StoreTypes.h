#pragma once

#include <QtGlobal>

// Result of the data operations: a count of 0 or more, 0 for success, or a negative code
// (-1 compaction or open failed, -2 not possible, -101 statement failed, -102 cursor failed).
using DBResult = qint32;
