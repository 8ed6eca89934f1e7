#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "storekeep/StoreTypes.h"
#include "storekeep/TableDef.h"

class DBCtl;
class DBCursor;

// The row buffer over one table, shared by every table class: rows loaded or added as texts,
// one change flag per row ("" clean, "I" insert, "U" update, "D" delete) and the key under
// which each row is stored. Rows are numbered from 1. A row number without a slot raises
// OrvError 9. Nothing here commits: callers end each unit of work with DBCommite or
// DBRollback of the owning DBCtl.
class TBTable {
public:
    virtual ~TBTable() = default;
    TBTable(const TBTable&) = delete;
    TBTable& operator=(const TBTable&) = delete;

    bool DoEventFlg() const { return m_doEvents; }
    void setDoEventFlg(bool v) { m_doEvents = v; }

    QString rec_UpdFlg(qint32 no) const;
    qint32 Kensu() const { return m_kensu; }
    // The stored key of row `no` (one text per key column).
    QStringList KeyData(qint32 no) const;

    void Init(DBCtl* db) { m_db = db; }

    DBResult GetNum(const QString& where_data = QString());
    DBResult AddRecode(qint32 no = 1);
    DBResult RecodeInsert(qint32 no);
    DBResult RecodeDelete(qint32 no);
    DBResult RecodeUpdate(qint32 no);
    DBResult DataUpdate();
    DBResult DataDel(qint32 no);
    // The values of row `no` as the table held them when this buffer last read or wrote the
    // row (empty for a row never stored).
    QStringList storedValues(qint32 no) const;
    // After a rollback that undid this buffer's write of row `no`: the table holds `values`.
    void setStoredValues(qint32 no, const QStringList& values);
    // Reads row `no` again by its key: 1 when the table holds it just as storedValues() says,
    // every column alike; 0 when it is gone or differs (another program changed it since), or
    // was never stored; negative when the read failed (reported).
    DBResult stillAsStored(qint32 no);
    // Takes row `no` out of the buffer alone; nothing is sent to the table. For a row that could
    // not be stored, or whose delete the caller has committed. -2 when there is no such row.
    DBResult DropRecode(qint32 no);
    void DataClear();

    // The buffer as it is now, rows, flags and keys, for restore(): after a rollback that undid
    // every write since, where the table cannot be read again, it holds what this says.
    class Rows;
    Rows rows() const;
    void restore(const Rows& rows);

    const TableDef& def() const { return m_def; }

    // The statements as this class builds them for row `no` (the row must exist).
    QString insertStatement(qint32 no) const;
    QString updateStatement(qint32 no) const;
    QString deleteStatement(qint32 no) const;

protected:
    explicit TBTable(const TableDef& def) : m_def(def) {}

    // Loads rows into the buffer, replacing it unless `append`.
    DBResult selectRows(const QString& where_data, bool append);
    QString rec(int column, qint32 no) const;
    void setRec(int column, qint32 no, const QString& value);

private:
    struct Row {
        QStringList values;
        QString flag;
        QStringList key;
        bool stored = false;       // the table holds this row (loaded or inserted)
        QStringList storedValues;  // shares `values` until the row is edited
    };

    Row& row(qint32 no);
    const Row& row(qint32 no) const;
    Row& takeSlot();
    Row emptyRow() const;
    QStringList keyOf(const Row& r) const;
    QString keyCondition(const Row& r, bool forDelete) const;
    void removeRow(qint32 no);
    void pump() const;
    int affected() const;

    const TableDef& m_def;
    DBCtl* m_db = nullptr;
    bool m_doEvents = false;
    std::vector<Row> m_slots;
    qint32 m_kensu = 0;
};

class TBTable::Rows {
    friend class TBTable;
    std::vector<Row> saved;
    qint32 kensu = 0;
};

// One getter and one setter per column: rec_Name(no) and setRec_Name(no, text).
#define ORV_REC_COLUMN(Name, index)                                \
    QString rec_##Name(qint32 no) const { return rec(index, no); } \
    void setRec_##Name(qint32 no, const QString& value) { setRec(index, no, value); }
