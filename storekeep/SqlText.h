#pragma once

#include <QString>

// The one quoting helper for values placed in statement text. Every value and key that goes
// between single quotes in a statement, including codes and patterns that callers put into
// their WHERE tails, goes through here, so no value can end its literal early.
class SqlText {
public:
    // The text to put between two single quotes: each single quote doubled.
    static QString quote(const QString& value);

    // The whole literal: quote(value) between single quotes.
    static QString literal(const QString& value);
};
