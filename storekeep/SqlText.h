#pragma once

#include <QString>

// The one quoting helper for values placed in statement text. Every value and key that goes
// between single quotes in a statement, including codes and patterns that callers put into
// their WHERE tails, goes through here, so no value can end its literal early.
//
// A NUL cannot stand in statement text (the engine would take it for the statement's end,
// and no TEXT column can store one through a literal anyway): a statement holding one is
// refused whole by the wrapper before it runs, so callers see a failed statement, never a
// shortened one.
class SqlText {
public:
    // The text to put between two single quotes: each single quote doubled.
    static QString quote(const QString& value);

    // The whole literal: quote(value) between single quotes.
    static QString literal(const QString& value);

    // True when `text` holds a NUL character.
    static bool holdsNul(const QString& text);
};
