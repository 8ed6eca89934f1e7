#pragma once

#include <QString>
#include <stdexcept>

// A runtime error raised the way the classic runtime raised one: a number and a text.
class OrvError : public std::runtime_error {
public:
    OrvError(int number, const QString& description);

    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Error numbers the suite raises.
namespace OrvErr {
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PathNotFound = 76;
constexpr int PrinterError = 482;  // its text: the printer's own line for the user
}  // namespace OrvErr

[[noreturn]] void raiseSubscriptError();
