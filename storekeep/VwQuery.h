#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "storekeep/StoreTypes.h"

class DBCtl;

// The read-only row buffer shared by the query classes: the result rows of one fixed
// statement as texts, numbered from 1; sums come back as plain decimal text ("2", "2.5").
// A row number without a slot raises OrvError 9.
class VwQuery {
public:
    virtual ~VwQuery() = default;
    VwQuery(const VwQuery&) = delete;
    VwQuery& operator=(const VwQuery&) = delete;

    bool DoEventFlg() const { return m_doEvents; }
    void setDoEventFlg(bool v) { m_doEvents = v; }
    qint32 Kensu() const { return m_kensu; }
    void DataClear();
    void Init(DBCtl* db) { m_db = db; }

protected:
    explicit VwQuery(const QStringList& fields) : m_fields(fields) {}

    // Runs `statement` and loads its rows, replacing the buffer unless `append`.
    DBResult selectRows(const QString& statement, bool append);
    QString rec(int column, qint32 no) const;

private:
    QStringList m_fields;  // result column names, in buffer order
    DBCtl* m_db = nullptr;
    bool m_doEvents = false;
    std::vector<QStringList> m_slots;
    qint32 m_kensu = 0;
};

#define ORV_VW_COLUMN(Name, index) \
    QString rec_##Name(qint32 no) const { return rec(index, no); }
