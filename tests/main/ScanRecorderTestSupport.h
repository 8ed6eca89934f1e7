/*
 * Gives each test a fresh temporary folder with a database built from the schema file, a list ini
 * and a message-box log, and fixes the clock. Seeding goes through RawDb, a second SQLite
 * connection, before db() opens the same file through DBCtl. db() drops that connection first.
 * Checks then read either DBCtl's own view through stockRow() or, through committed(), only what
 * has been committed. TearDown terminates DBCtl before releasing it and puts the environment and
 * clock back.
 */
#pragma once

// Shared by the ZaikoUpdate and ScanRecorder tests: a temporary database made from the
// schema, opened through DBCtl, with the message-box log and a fixed clock.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/EngineError.h"
#include "storekeep/SqlText.h"
#include "storekeep/WriteTurn.h"
#include "tests/FailingWrites.h"
#include "tests/QtPrinters.h"
#include "tests/common/CommonTestSupport.h"

namespace scantest {

using Row = std::map<QString, QString>;

inline QString schemaPath() {
#ifdef ORV_SOURCE_DIR
    return QStringLiteral(ORV_SOURCE_DIR "/storekeep/schema.sql");  // __FILE__ may be relative
#else
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../storekeep/schema.sql");
#endif
}

// Runs SQL on the file through a second connection (seeding before DBCtl opens it, and
// reading what it committed).
class RawDb {
public:
    // The busy timeout lets this connection wait up to 5000 ms for a lock that DBCtl's connection
    // holds, instead of failing at once.
    explicit RawDb(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const QString& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        // A failed statement stops the calling test, and the message carries SQLite's error text
        // and the SQL that caused it.
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
        sqlite3_free(err);
    }

    // Columns come out in the map's key order, and each value is put through SqlText::literal in
    // the same loop, so column and value lists stay aligned.
    void insert(const QString& table, const Row& row) {
        QStringList cols, values;
        for (const auto& [c, v] : row) {
            cols << c;
            values << SqlText::literal(v);
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, cols.join(','), values.join(',')));
    }

    // Every column is read as text, and an SQL NULL becomes a null QString. If the statement does
    // not prepare, the failure is recorded but the test goes on, and the result is empty.
    std::vector<Row> rows(const QString& sql) {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
            << sql.toStdString();
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                r[QString::fromUtf8(sqlite3_column_name(st, i))] =
                    text ? QString::fromUtf8(text) : QString();
            }
            out.push_back(r);
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

class StockDb : public ::testing::Test {
protected:
    // The environment variables point the window folder and the message-box log into the temporary
    // folder, and clear any preset box answers, before anything that reads them runs.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("ORV_WINDIR", m_dir.filePath("win").toUtf8());
        QDir(m_dir.path()).mkpath("win");
        m_log = m_dir.filePath("boxes.jsonl");
        qputenv("ORV_MSGBOX_LOG", m_log.toUtf8());
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
        m_dbPath = m_dir.filePath("orvsys.mdb");
        QFile schema(schemaPath());
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << schemaPath().toStdString();
        // The schema is run through the raw connection, so the tables exist before any seeding and
        // before DBCtl opens the file.
        raw().exec(QString::fromUtf8(schema.readAll()));

        QFile ini(m_dir.filePath("OrvList.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The list ini gets a single master tab name, so code asking for tab 0 finds text.
        ini.write(QStringLiteral("[Mas_Tab]\r\nTab0=商品登録\r\n").toUtf8());
        ini.close();
        m_listIni.setPath(m_dir.path());
        // A fixed clock makes any time the code stamps onto rows predictable in the checks.
        Clock::setFixed(at("20240501103000"));
    }

    void TearDown() override {
        // Class_Terminate runs while the DBCtl object still exists, and before the raw connection
        // is dropped.
        if (m_ctl) m_ctl->Class_Terminate();
        m_ctl.reset();
        m_raw.reset();
        // The real clock and a clean environment are restored, so the next test starts from
        // nothing set here.
        Clock::reset();
        qunsetenv("ORV_MSGBOX_LOG");
        qunsetenv("ORV_WINDIR");
        MsgBoxResetAnswers();
    }

    static QDateTime at(const QString& stamp, int ms = 0) {
        // Adds milliseconds to a parsed stamp, for example at("20240501103000", 250) is that
        // moment plus 250 ms.
        return Clock::parseStamp(stamp).addMSecs(ms);
    }

    // A second connection. Opening DBCtl compacts the file into a new one, so this is made
    // afresh after that (and closed before it).
    RawDb& raw() {
        if (!m_raw) m_raw = std::make_unique<RawDb>(m_dbPath);
        return *m_raw;
    }

    // What another program sees: committed data only.
    std::vector<Row> committed(const QString& sql) {
        // A new connection for each call sees only committed rows, never what DBCtl holds in an
        // open transaction.
        RawDb reader(m_dbPath);
        return reader.rows(sql);
    }

    // Opens the database through DBCtl (after seeding).
    DBCtl& db() {
        if (!m_ctl) {
            // The raw connection is closed before DBCtl opens the file.
            m_raw.reset();
            m_ctl = std::make_unique<DBCtl>();
            // Error boxes are off while DBInit runs, so an open failure shows up as the EXPECT
            // failing, not as a box. They are turned back on for the test itself.
            m_ctl->setDBErrorMsgFlg(false);
            EXPECT_EQ(m_ctl->DBInit(m_dbPath), 0);
            m_ctl->setDBErrorMsgFlg(true);
        }
        return *m_ctl;
    }

    void addProduct(const QString& code, const QString& name, const QString& nyuSuu,
                    const QString& syuSuu = QStringLiteral("1"),
                    const QString& minimum = QStringLiteral("0"), bool stockRow = true,
                    const QString& stock = QStringLiteral("0")) {
        // Master's Stock column receives the minimum stock. The stock quantity goes only into
        // ZaikoTB, and with stockRow false the product has no stock row at all.
        raw().insert("Master", {{"Code", code},
                                {"Name", name},
                                {"NyuSuu", nyuSuu},
                                {"NyuPrice", "120"},
                                {"SyuSuu", syuSuu},
                                {"SyuPrice", "200"},
                                {"Unit", "個"},
                                {"Stock", minimum},
                                {"InpDate", "20240101000000"},
                                {"UpdDate", "20240101000000"}});
        if (stockRow) setStockRow(code, stock);
    }

    void setStockRow(const QString& code, const QString& stock) {
        // KuriSuu is always 7 here.
        raw().insert("ZaikoTB", {{"Code", code},
                                 {"ZaikoSuu", stock},
                                 {"KuriSuu", "7"},
                                 {"InpDate", "20240101000000"},
                                 {"UpdDate", "20240101000000"}});
    }

    void addComponent(const QString& product, int renban, const QString& component,
                      const QString& suuryou) {
        // Renban is zero-padded to five digits, for example 3 becomes "00003".
        raw().insert("HSeihinTB", {{"Code", product},
                                   {"Renban", QStringLiteral("%1").arg(renban, 5, 10, QChar('0'))},
                                   {"HSeihinCD", component},
                                   {"Suuryou", suuryou}});
    }

    // The stock row as DBCtl sees it (committed or not); empty when there is none.
    Row stockRow(const QString& code) {
        TBZaiko& z = db().TblZaiko();
        // SelectTB returns the row count, and record 1 is the first match. Zero or an error gives
        // an empty Row.
        if (z.SelectTB(QStringLiteral("WHERE Code='") + SqlText::quote(code) + "'") <= 0) return {};
        return {{"Code", z.rec_Code(1)},
                {"ZaikoSuu", z.rec_ZaikoSuu(1)},
                {"KuriSuu", z.rec_KuriSuu(1)},
                {"InpDate", z.rec_InpDate(1)},
                {"UpdDate", z.rec_UpdDate(1)}};
    }

    // With no stock row the map is empty, so operator[] yields an empty QString.
    QString stock(const QString& code) { return stockRow(code)["ZaikoSuu"]; }

    QList<QJsonObject> boxes() const { return readBoxLog(m_log); }

    // A unit whose commit and rollback the failing disk refused (the data file's writes fail
    // from now on): until the disk heals, the next turn must play the journal back and fails
    // with the disk's error.
    void failARollback(FailingWrites& faults) {
        // Takes the write turn and leaves an uncommitted change, so the commit has work that must
        // reach the disk.
        ASSERT_TRUE(WriteTurn::takeOrReport(db()));
        db().SQLData(QStringLiteral("UPDATE Master SET Name = 'x'"));
        ASSERT_EQ(db().Status(), 0);
        faults.fail();
        ASSERT_EQ(WriteTurn::commit(db()).number, EngineErr::DiskError);
        // failed() above zero proves the disk actually refused writes, rather than the commit
        // failing for another reason.
        ASSERT_GT(faults.failed(), 0);
    }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir m_dir;
    QString m_dbPath;
    QString m_log;
    c_ListIniFileIO m_listIni;
    std::unique_ptr<RawDb> m_raw;
    std::unique_ptr<DBCtl> m_ctl;
};

}  // namespace scantest
