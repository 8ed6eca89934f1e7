#pragma once

#include <QString>

// The start-up check of the movement tables: above MaxData rows, or above the fixed ceiling
// whatever MaxData says, the user is advised to save history. The check blocks nothing.
class RowCountCheck {
public:
    static constexpr int Ceiling = 25000;

    enum class Table { Receiving, Shipping };

    // MaxData as a number. An empty text, or one that is not a whole number within 32 bits,
    // counts as the ceiling, so a damaged setting still gives a sensible warning.
    static int limit(const QString& maxData);

    static bool tooMany(qint64 rows, const QString& maxData);

    static QString title();
    static QString text(Table table, qint64 rows);
};
