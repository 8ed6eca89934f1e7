#pragma once

// A new database file from the schema, filled for a benchmark with statements prepared once
// per table, all in one transaction (BenchDatabase); and the database of realistic size the
// benchmarks of this folder work on: 5,000 products (one
// in ten with a bill of materials of two components), one supplier, customer and staff
// member, 200,000 receipts over ten days of 2020 (20,000 a day, 2020/01/01 to 2020/01/10)
// and 100,000 shipments (see scale()). Made once per run from the schema with prepared statements
// in one transaction.

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "tests/BenchSupport.h"

class BenchDatabase {
public:
    explicit BenchDatabase(const QString& path) {
        QFile schema(QFileInfo(QStringLiteral(__FILE__))
                         .absoluteDir()
                         .filePath(QStringLiteral("../../storekeep/schema.sql")));
        m_ok = schema.open(QIODevice::ReadOnly) &&
               sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK &&
               exec(schema.readAll().constData()) && exec("BEGIN");
    }
    ~BenchDatabase() { sqlite3_close(m_db); }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    // `sql` run for rows 0 to rows - 1, `bind(statement, i)` setting row i's parameters.
    // Nothing more runs once a step has failed.
    template <class Bind>
    void insert(const char* sql, int rows, Bind bind) {
        sqlite3_stmt* st = nullptr;
        if (!m_ok || sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            m_ok = false;
            return;
        }
        for (int i = 0; i < rows && m_ok; ++i) {
            bind(st, i);
            m_ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }

    static void text(sqlite3_stmt* st, int col, const QByteArray& v) {
        sqlite3_bind_text(st, col, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

    // One statement without parameters, unless a step has failed already.
    void run(const char* sql) { m_ok = m_ok && exec(sql); }

    // Ends the transaction; true when every step of the filling succeeded.
    bool commit() { return m_ok && exec("COMMIT"); }

private:
    bool exec(const char* sql) {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

namespace benchdb {

// The smoke test under CTest works on a hundredth of the movement tables.
inline int scale() { return benchSize(1, 100); }

constexpr int Products = 5000;
inline int receipts() { return 200000 / scale(); }
inline int receiptsPerDay() { return 20000 / scale(); }
inline int shipments() { return 100000 / scale(); }

inline QByteArray productCode(int i) {
    return QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toUtf8();
}

inline bool makeDatabase(const QString& path) {
    BenchDatabase db(path);
    const auto text = &BenchDatabase::text;
    db.insert(
        "INSERT INTO Master VALUES (?,?,'', '3','120','2','200','個','5','20240101000000',"
        "'20240101000000')",
        Products, [&](sqlite3_stmt* st, int i) {
            text(st, 1, productCode(i));
            text(st, 2, QStringLiteral("商品 %1").arg(i).toUtf8());
        });
    db.insert("INSERT INTO ZaikoTB VALUES (?, '1000000', '0', '20240101000000', '20240101000000')",
              Products, [&](sqlite3_stmt* st, int i) { text(st, 1, productCode(i)); });
    db.insert(
        "INSERT INTO HSeihinTB VALUES (?, ?, ?, '2', '個', '20240101000000', '20240101000000')",
        Products / 10 * 2, [&](sqlite3_stmt* st, int i) {
            text(st, 1, productCode(i / 2 * 10));
            text(st, 2, QByteArray::number(i % 2 + 1).rightJustified(5, '0'));
            text(st, 3, productCode(i / 2 * 10 + 1 + i % 2));
        });
    db.run(
        "INSERT INTO KokyakuTB (Code, Name, NyuKyk, SyuKyk) VALUES "
        "('S1', '仕入先', '1', '0'), ('C1', '得意先', '0', '1')");
    db.run("INSERT INTO UsrTB (Code, Name) VALUES ('T1', '担当')");
    // Row i of a day: date 202001dd, time from its second of the day, stamp unique.
    auto dateOf = [](int i) {
        return QByteArray("202001") +
               QByteArray::number(i / receiptsPerDay() + 1).rightJustified(2, '0');
    };
    auto timeOf = [](int i) {
        const int s = i % receiptsPerDay();
        return QByteArray::number(s / 3600).rightJustified(2, '0') +
               QByteArray::number(s / 60 % 60).rightJustified(2, '0') +
               QByteArray::number(s % 60).rightJustified(2, '0');
    };
    // Both movement tables take code, date, time and the stamp twice.
    auto movement = [&](sqlite3_stmt* st, int i) {
        const QByteArray date = dateOf(i), time = timeOf(i);
        text(st, 1, productCode(i % Products));
        text(st, 2, date);
        text(st, 3, time);
        text(st, 4, date + time);
        text(st, 5, date + time);
    };
    db.insert(
        "INSERT INTO InpTB VALUES (?, '商品', '', '0000003', '0000120', 'S1', '仕入先', ?, ?, "
        "'個', '0000000', '0000000', 'T1', '担当', '', ?, ?)",
        receipts(), movement);
    db.insert(
        "INSERT INTO OutTB VALUES (?, '商品', '', '0000002', '0000200', 'C1', '得意先', ?, ?, "
        "'個', '0000000', '0000000', '0000000', 'T1', '担当', '', '', '', ?, ?)",
        shipments(), movement);
    return db.commit();
}

}  // namespace benchdb
