/*
 * Builds OrvError from a number and text, and throws the subscript-out-of-range error, number 9.
 */
#include "platform/OrvError.h"

OrvError::OrvError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

void raiseSubscriptError() {
    throw OrvError(OrvErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}
