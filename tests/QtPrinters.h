#pragma once

// Readable failure messages for Qt texts, one definition for every test program.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
