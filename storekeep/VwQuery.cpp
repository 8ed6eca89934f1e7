/*
 * Holds the rows a query statement returns as text lists numbered from 1, keeping one empty spare
 * slot after DataClear, as TBTable does.
 */
#include "storekeep/VwQuery.h"

#include "platform/OrvError.h"
#include "storekeep/CursorLoad.h"
#include "storekeep/DBCtl.h"

void VwQuery::DataClear() {
    QStringList empty;
    for (int i = 0; i < m_fields.size(); ++i) empty.append(QString());
    m_slots.assign(1, empty);
    m_kensu = 0;
}

QString VwQuery::rec(int column, qint32 no) const {
    // Bounds come from the slot count, so row 1 of an empty buffer reads as empty texts.
    if (no < 1 || no > static_cast<qint32>(m_slots.size())) raiseSubscriptError();
    return m_slots[static_cast<size_t>(no - 1)][column];
}

DBResult VwQuery::selectRows(const QString& statement, bool append) {
    if (!m_db) return -2;
    const DBResult r = CursorLoad::run(
        *m_db, statement, m_doEvents, m_fields,
        [&] {
            if (!append) DataClear();
        },
        [&](QStringList&& row) {
            // The first row after a replace reuses the spare slot; later rows are pushed.
            if (static_cast<size_t>(m_kensu) < m_slots.size())
                m_slots[static_cast<size_t>(m_kensu)] = std::move(row);
            else
                m_slots.push_back(std::move(row));
            ++m_kensu;
        });
    // Success returns the buffer's total row count, appended rows included.
    return r != 0 ? r : m_kensu;
}
