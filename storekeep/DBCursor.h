#pragma once

#include <QHash>
#include <QString>

#include "storekeep/EngineError.h"

struct sqlite3_stmt;

// The connection's one shared read cursor: a forward pass over the rows of one statement,
// fields read by name (without regard to case) as text, NULL read as "".
class DBCursor {
public:
    // Takes a statement already stepped to its first row (or found to have none).
    DBCursor(sqlite3_stmt* stmt, bool atEnd);
    ~DBCursor();
    DBCursor(const DBCursor&) = delete;
    DBCursor& operator=(const DBCursor&) = delete;

    bool atEnd() const { return m_atEnd; }
    // Moves to the next row; an engine error raises OrvError with the engine's number.
    void MoveNext();
    // The engine error of the step that failed (its system error among it), for the
    // connection to note; unset while every step passed.
    const EngineError& failure() const { return m_failure; }
    // Whether the limit on the size of a file stopped a write of the step that failed.
    bool failureSizeLimit() const { return m_failureSizeLimit; }
    // The text of the named field in the current row; an unknown name raises OrvError 3265.
    QString Field(const QString& name) const;

    // The column of the named field (without regard to case); an unknown name raises
    // OrvError 3265. Loads resolve their fields once and then read by column.
    int columnOf(const QString& name) const;
    // The UTF-8 text of column `index` in the current row, without converting it; false when
    // the value is not stored as text (NULL, a number), which Field(index) then reads.
    bool textAt(int index, const char** data, int* size) const;

    int fieldCount() const;
    QString fieldName(int index) const;
    QString Field(int index) const;

    void Close();

    // A number as plain decimal text: whole numbers without a fraction ("2", not "2.0"),
    // never with an exponent or digit grouping.
    static QString numberText(double value);

private:
    sqlite3_stmt* m_stmt;
    bool m_atEnd = false;
    EngineError m_failure;
    bool m_failureSizeLimit = false;
    QHash<QString, int> m_index;  // lower-case field name -> column
};
