#pragma once

// Readable failure messages for Qt texts in the platform and common tests.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
