// The period query, cell edits, update and cancellation of stored movements, driven without a
// window: stock changes (with bill-of-materials components and fractions), the rollback paths
// and what buffer and database hold afterwards.
#include "main/MovementUpdate.h"

#include <QCoreApplication>

#include "common/DecimalQty.h"
#include "storekeep/SqliteDb.h"
#include "storekeep/TBTable.h"
#include "tests/BoxWatch.h"
#include "tests/FaultyDisk.h"
#include "tests/LimitForThisProcess.h"
#include "tests/ReadLockHolder.h"
#include "tests/main/ScanRecorderTestSupport.h"
#include "tests/storekeep/LockHolder.h"

using scantest::Row;

namespace {

using Kind = MovementUpdate::Kind;
using Outcome = MovementUpdate::Outcome;
using Cancel = MovementUpdate::Cancel;

class MovementUpdateTest : public scantest::StockDb {
protected:
    // A stored receipt of `code`: quantity, returns, stamp (also the date and time).
    void addReceipt(const QString& code, const QString& suu, const QString& henkyaku,
                    const QString& stamp) {
        raw().insert("InpTB", {{"Code", code},
                               {"Name", "名" + code},
                               {"NyuSuu", suu},
                               {"NyuPrice", "0000100"},
                               {"NyuNebiki", "0000000"},
                               {"Henkyaku", henkyaku},
                               {"NyuDate", stamp.left(8)},
                               {"NyuTime", stamp.mid(8)},
                               {"NysName", "仕入先一"},
                               {"TanName", "担当一"},
                               {"Unit", "個"},
                               {"Bikou", ""},
                               {"InpDate", stamp},
                               {"UpdDate", stamp}});
    }
    void addShipment(const QString& code, const QString& suu, const QString& stamp) {
        raw().insert("OutTB", {{"Code", code},
                               {"Name", "名" + code},
                               {"SyuSuu", suu},
                               {"SyuPrice", "0000100"},
                               {"SyuNebiki", "0000000"},
                               {"RHenkyaku", "0000002"},
                               {"FHenkyaku", "0000003"},
                               {"SyuDate", stamp.left(8)},
                               {"SyuTime", stamp.mid(8)},
                               {"Bikou", ""},
                               {"InpDate", stamp},
                               {"UpdDate", stamp}});
    }

    MovementUpdate& book(Kind kind) {
        if (!m_book || m_book->kind() != kind)
            m_book = std::make_unique<MovementUpdate>(db(), kind);
        return *m_book;
    }
    MovementUpdate& loaded(Kind kind) {
        MovementUpdate& b = book(kind);
        EXPECT_GT(b.load("20240101", "20241231"), 0);
        return b;
    }

    QString committedStock(const QString& code) {
        const auto rows =
            committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code=" + SqlText::literal(code));
        return rows.empty() ? QStringLiteral("<none>") : rows[0].at("ZaikoSuu");
    }
    QString committedColumn(const char* table, const char* column, const QString& stamp) {
        const auto rows = committed(QStringLiteral("SELECT %1 FROM %2 WHERE InpDate=%3")
                                        .arg(column, table, SqlText::literal(stamp)));
        return rows.empty() ? QStringLiteral("<none>") : rows[0].at(column);
    }

    // The row of buffer row `n` as the page reads it from a grid whose cells were edited.
    static MovementUpdate::Row edited(MovementUpdate& b, int gridRow, qint32 n, const QString& qn,
                                      const QString& rn = QString()) {
        const QStringList cells = b.rowCells(n);
        MovementUpdate::Row r;
        r.gridRow = gridRow;
        r.n = n;
        r.code = cells[0];
        r.stored = cells[15];
        r.current = qn;
        if (b.receipt()) {
            r.storedReturns = cells[14];
            r.currentReturns = rn.isEmpty() ? cells[10] : rn;
            b.applyEdit(n, 11, r.currentReturns, r.currentReturns);
        }
        b.applyEdit(n, 4, qn, qn);
        return r;
    }

    // Another program's statement, committed while this one is idle (its read given up).
    void otherProgram(const QString& sql) {
        QCoreApplication::processEvents();
        scantest::RawDb other(m_dbPath);
        other.exec(sql);
    }

    std::unique_ptr<MovementUpdate> m_book;
};

TEST_F(MovementUpdateTest, UpdatesAndCancellationsMoveStockByTheExactDifferences) {
    const struct {
        const char* name;
        Kind kind;
        const char* suu;
        const char* henkyaku;
        const char* newSuu;  // nullptr: a cancellation
        const char* newReturns;
        const char* product;    // stock afterwards, from 100
        const char* component;  // used 3 per product, from 100 (receipts only)
        const char* fraction;   // used 0.1 per product, from 0
    } cases[] = {
        {"receipt 10 to 12", Kind::Receipt, "0000010", "0000000", "12", "0", "102", "94", "-0.2"},
        {"returns 0 to 1", Kind::Receipt, "0000010", "0000000", "10", "1", "99", "103", "0.1"},
        {"returns and quantity", Kind::Receipt, "0000010", "0000002", "13", "4", "101", "97",
         "-0.1"},
        {"cancel receipt 10 less 2", Kind::Receipt, "0000010", "0000002", nullptr, nullptr, "92",
         "124", "0.8"},
        {"shipment 5 to 3", Kind::Shipment, "0000005", nullptr, "3", nullptr, "102", "100", "0"},
        {"shipment unchanged", Kind::Shipment, "0000005", nullptr, "5", nullptr, "100", "100", "0"},
        {"cancel shipment 5", Kind::Shipment, "0000005", nullptr, nullptr, nullptr, "105", "100",
         "0"},
    };
    // Each case has its own products and its own day.
    int k = 0;
    for (const auto& c : cases) {
        ++k;
        const QString p = QStringLiteral("P%1").arg(k), c3 = QStringLiteral("C3-%1").arg(k),
                      c01 = QStringLiteral("C01-%1").arg(k);
        const QString stamp = QStringLiteral("202403%1090000").arg(k, 2, 10, QChar('0'));
        addProduct(p, "製品", "10", "5", "0", true, "100");
        addProduct(c3, "部品三", "1", "1", "0", true, "100");
        addProduct(c01, "部品小", "1", "1", "0", true, "0");
        addComponent(p, 1, c3, "3");
        addComponent(p, 2, c01, "0.1");
        if (c.kind == Kind::Receipt)
            addReceipt(p, c.suu, c.henkyaku, stamp);
        else
            addShipment(p, c.suu, stamp);
    }
    k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        const QString p = QStringLiteral("P%1").arg(k), c3 = QStringLiteral("C3-%1").arg(k),
                      c01 = QStringLiteral("C01-%1").arg(k);
        const QString stamp = QStringLiteral("202403%1090000").arg(k, 2, 10, QChar('0'));
        MovementUpdate& b = book(c.kind);
        ASSERT_EQ(b.load(stamp.left(8), stamp.left(8)), 1);
        const char* table = c.kind == Kind::Receipt ? "InpTB" : "OutTB";
        if (c.newSuu) {
            const auto r = edited(b, 1, 1, c.newSuu, c.newReturns ? c.newReturns : QString());
            const auto result = b.update({r}, "20240501103000");
            EXPECT_EQ(result.outcome, Outcome::Done);
            EXPECT_EQ(b.buffer().rec_UpdFlg(1), "");
            EXPECT_EQ(committedColumn(table, c.kind == Kind::Receipt ? "NyuSuu" : "SyuSuu", stamp),
                      DecimalQty::parse(c.newSuu)->toSevenDigits());
        } else {
            const auto cells = b.rowCells(1);
            EXPECT_EQ(b.cancel(1, cells[15], c.kind == Kind::Receipt ? cells[14] : QString(),
                               "20240501103000"),
                      Cancel::Done);
            EXPECT_EQ(b.buffer().Kensu(), 0);
            EXPECT_EQ(committedColumn(table, "Code", stamp), "<none>");
        }
        EXPECT_EQ(committedStock(p), c.product);
        EXPECT_EQ(committedStock(c3), c.component);
        EXPECT_EQ(committedStock(c01), c.fraction);
    }
}

// An update and a cancellation made while another program holds the data file for a moment
// wait for it and post on top of its change, instead of failing at once.
TEST_F(MovementUpdateTest, AnUpdateAndACancellationWaitOutAnotherProgramsShortLock) {
    addProduct("FIN", "製品", "1", "1", "0", true, "10");
    addReceipt("FIN", "0000002", "0000000", "20240301090000");
    addReceipt("FIN", "0000003", "0000000", "20240302090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    ASSERT_EQ(b.buffer().Kensu(), 2);
    {
        LockHolder other(m_dbPath, 300);  // FIN +100
        ASSERT_TRUE(other.holding());
        const auto result = b.update({edited(b, 1, 1, "5", "0")}, "20240501103000");
        EXPECT_EQ(result.outcome, Outcome::Done);
        EXPECT_EQ(other.finish(), 0);
    }
    EXPECT_EQ(committedStock("FIN"), "113");  // 10 + 100 + (5 - 2)
    {
        LockHolder other(m_dbPath, 300);
        ASSERT_TRUE(other.holding());
        const auto cells = b.rowCells(2);
        EXPECT_EQ(b.cancel(2, cells[15], cells[14], "20240501103100"), Cancel::Done);
        EXPECT_EQ(other.finish(), 0);
    }
    EXPECT_EQ(committedStock("FIN"), "210");  // 113 + 100 - 3
}

// Another program that holds the data file past the wait, writing (no write turn), reading (no
// commit) or taking it in the middle of the run (a statement of the run refused), refuses an
// update and a cancellation without a box of the model's own (the page says the file is in use);
// so does a limit on the size of a file, which the page names. Nothing is stored, and the buffer
// keeps what is stored beside the edits, still marked, so that the next try posts exactly those
// edits, once.
TEST_F(MovementUpdateTest, ARunHeldUpPastTheWaitStoresNothingAndTheNextTryPostsTheEditsOnce) {
    enum class Hold { Writer, Reader, AtStatement, SizeLimit };
    const struct {
        const char* name;
        Hold hold;
        const char* month;
        const char* statement;  // AtStatement: the first statement of the run refused
    } cases[] = {
        {"another program writing", Hold::Writer, "202403", nullptr},
        {"another program reading", Hold::Reader, "202404", nullptr},
        {"another program at the stock posting", Hold::AtStatement, "202405", "UPDATE ZaikoTB"},
        {"another program at the movement row", Hold::AtStatement, "202406", "InpTB "},
        {"a file-size limit", Hold::SizeLimit, "202407", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fin = QStringLiteral("FIN") + c.month, part = QStringLiteral("C") + c.month;
        const QString day1 = c.month + QStringLiteral("01"), day2 = c.month + QStringLiteral("02");
        addProduct(fin, "製品", "1", "1", "0", true, "10");
        addProduct(part, "部品", "1", "1", "0", true, "50");
        addComponent(fin, 1, part, "2");
        addReceipt(fin, "0000002", "0000000", day1 + "090000");
        addReceipt(fin, "0000003", "0000000", day2 + "090000");
        MovementUpdate& b = book(Kind::Receipt);
        ASSERT_EQ(b.load(day1, day2), 2);
        TBTable& buf = b.buffer();
        const QStringList stored1 = buf.storedValues(1), stored2 = buf.storedValues(2);
        // Both rows are written before the commit is refused.
        const std::vector<MovementUpdate::Row> rows{edited(b, 1, 2, "4", "1"),
                                                    edited(b, 2, 1, "5", "0")};
        const qsizetype shown = boxes().size();
        const QString lock = "UPDATE Master SET Name = Name WHERE Code = '" + fin + "'";
        // Held while the run waits; one that writes holds until the run is done.
        auto held = [&](auto run) {
            if (c.hold == Hold::Reader) {
                ReadLockHolder reader(m_dbPath, "InpTB");
                ASSERT_TRUE(reader.held());
                run();
            } else if (c.hold == Hold::Writer) {
                LockHolder writer(m_dbPath, LockHolder::UntilFinish, lock);
                ASSERT_TRUE(writer.holding());
                run();
                EXPECT_EQ(writer.finish(), 0);
            } else if (c.hold == Hold::SizeLimit) {
                // Less than the journal of any write.
                LimitForThisProcess limit(4096);
                ASSERT_TRUE(limit.ok());
                run();
            } else {
                // The turn is lost just before the statement, and another program takes the
                // file: the statement waits for it in vain, and so does its second try.
                std::unique_ptr<LockHolder> writer;
                db().setStatementTrace([&](const QString& s) {
                    if (writer || !s.contains(QLatin1String(c.statement)) ||
                        s.trimmed().startsWith(QLatin1String("SELECT")))
                        return;
                    db().DBRollback();
                    writer = std::make_unique<LockHolder>(m_dbPath, LockHolder::UntilFinish, lock);
                    EXPECT_TRUE(writer->holding());
                });
                run();
                db().setStatementTrace(nullptr);
                ASSERT_TRUE(writer) << "the statement ran";
                EXPECT_EQ(writer->finish(), 0);
            }
        };
        const Outcome heldUp = c.hold == Hold::SizeLimit ? Outcome::SizeLimit : Outcome::InUse;
        const HeldWrite::Cause cause =
            c.hold == Hold::SizeLimit ? HeldWrite::Cause::SizeLimit : HeldWrite::Cause::InUse;
        held([&] { EXPECT_EQ(b.update(rows, "20240501103000").outcome, heldUp); });
        EXPECT_EQ(b.fault(), cause);  // what the page's box names
        EXPECT_EQ(boxes().size(), shown);
        EXPECT_EQ(committedStock(fin), "10");
        EXPECT_EQ(committedStock(part), "50");
        EXPECT_EQ(committedColumn("InpTB", "NyuSuu", day1 + "090000"), "0000002");
        for (qint32 n : {1, 2}) EXPECT_EQ(buf.rec_UpdFlg(n), "U") << n;
        EXPECT_EQ(buf.storedValues(1), stored1);
        EXPECT_EQ(buf.storedValues(2), stored2);
        EXPECT_EQ(b.rowCells(1)[3], "0000005");
        EXPECT_EQ(b.rowCells(2)[10], "0000001");

        // Free again: the same rows, as the grid still shows them, post each edit once.
        ASSERT_EQ(b.update(rows, "20240501103001").outcome, Outcome::Done);
        EXPECT_EQ(committedStock(fin), "13");   // 10 + (5 - 2) + (4 - 3) - (1 - 0)
        EXPECT_EQ(committedStock(part), "44");  // 50 - 2 x 3
        EXPECT_EQ(committedColumn("InpTB", "NyuSuu", day1 + "090000"), "0000005");
        EXPECT_EQ(committedColumn("InpTB", "Henkyaku", day2 + "090000"), "0000001");

        // The cancellation of the first movement, as it is stored now (5, none returned).
        const Cancel cancelHeld = c.hold == Hold::SizeLimit ? Cancel::SizeLimit : Cancel::InUse;
        held([&] { EXPECT_EQ(b.cancel(1, "5", "0", "20240501103002"), cancelHeld); });
        EXPECT_EQ(b.fault(), cause);
        EXPECT_EQ(boxes().size(), shown);
        EXPECT_EQ(buf.Kensu(), 2);
        EXPECT_EQ(committedColumn("InpTB", "Code", day1 + "090000"), fin);
        EXPECT_EQ(committedStock(fin), "13");
        EXPECT_EQ(b.cancel(1, "5", "0", "20240501103003"), Cancel::Done);
        EXPECT_EQ(buf.Kensu(), 1);
        EXPECT_EQ(committedColumn("InpTB", "Code", day1 + "090000"), "<none>");
        EXPECT_EQ(committedStock(fin), "8");
        EXPECT_EQ(committedStock(part), "54");
    }
}

// A write of the disk that fails (the journal's first write, the data pages or the data file's
// sync at the commit) stores nothing of an update or a cancellation and shows no box of the
// store's: the run says which cause it was, for the page's one box. The typed figures stay in
// the buffer, and the next try stores them in their pattern.
TEST_F(MovementUpdateTest, AFailedWriteOfTheDiskStoresNothingNamesItsCauseAndKeepsTheEdits) {
    using Op = FaultyDisk::Op;
    using Cause = HeldWrite::Cause;
    const struct {
        const char* name;
        const char* file;
        Op op;
        int sysErrno;
        Cause cause;
    } cases[] = {
        {"the journal's first write, disk full", "-journal", Op::Write, ENOSPC, Cause::DiskFull},
        {"the journal's first write, quota", "-journal", Op::Write, EDQUOT, Cause::Quota},
        {"a data page, the largest file", ".mdb", Op::Write, EFBIG, Cause::FileTooBig},
        {"a data page, disk full", ".mdb", Op::Write, ENOSPC, Cause::DiskFull},
        {"a data page, I/O error", ".mdb", Op::Write, EIO, Cause::IoError},
        {"the data file's sync, I/O error", ".mdb", Op::Sync, EIO, Cause::IoError},
        {"the journal's sync, I/O error", "-journal", Op::Sync, EIO, Cause::IoError},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stamp = QStringLiteral("202403%1090000").arg(++second, 2, 10, QChar(u'0'));
        const QString code = QStringLiteral("P%1").arg(second);
        addProduct(code, "製品", "1", "1", "0", true, "10");
        addReceipt(code, "0000001", "0000000", stamp);
        MovementUpdate& b = book(Kind::Receipt);
        ASSERT_EQ(b.load(stamp.left(8), stamp.left(8)), 1);
        const auto row = edited(b, 1, 1, "5");
        const qsizetype shown = boxes().size();
        const QString at = QStringLiteral("20240501%1").arg(second * 10, 6, 10, QChar(u'0'));
        {
            FaultyDisk disk(c.file, c.op, c.sysErrno);
            EXPECT_EQ(b.update({row}, at).outcome, Outcome::WriteFault);
            EXPECT_TRUE(disk.struck());
        }
        EXPECT_EQ(b.fault(), c.cause);
        EXPECT_EQ(boxes().size(), shown);  // no English box of the store
        EXPECT_EQ(committedColumn("InpTB", "NyuSuu", stamp), "0000001");
        EXPECT_EQ(committedStock(code), "10");
        EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");
        EXPECT_EQ(b.rowCells(1)[3], "0000005");
        EXPECT_EQ(b.rowCells(1)[10], "0000000");

        // The disk is whole again: the same press stores the typed figure, in its pattern.
        ASSERT_EQ(b.update({row}, at + "1").outcome, Outcome::Done);
        EXPECT_EQ(b.fault(), Cause::None);
        EXPECT_EQ(committedColumn("InpTB", "NyuSuu", stamp), "0000005");
        EXPECT_EQ(committedColumn("InpTB", "Henkyaku", stamp), "0000000");
        EXPECT_EQ(committedStock(code), "14");

        {
            FaultyDisk disk(c.file, c.op, c.sysErrno);
            EXPECT_EQ(b.cancel(1, "5", "0", at + "2"), Cancel::WriteFault);
            EXPECT_TRUE(disk.struck());
        }
        EXPECT_EQ(b.fault(), c.cause);
        EXPECT_EQ(boxes().size(), shown);
        EXPECT_EQ(b.buffer().Kensu(), 1);
        EXPECT_EQ(committedColumn("InpTB", "Code", stamp), code);
        EXPECT_EQ(committedStock(code), "14");
        ASSERT_EQ(b.cancel(1, "5", "0", at + "3"), Cancel::Done);
        EXPECT_EQ(committedStock(code), "9");
    }
}

// After a rollback the failing disk refused, the next turn fails with the disk's I/O error: an
// update and a cancellation tell it as a failed write of the disk (no box of the store's), and
// store the same edits once the disk takes writes again.
TEST_F(MovementUpdateTest, ATurnTheFailingDiskRefusesAfterAFailedRollbackIsAWriteFault) {
    addProduct("P1", "製品", "1", "1", "0", true, "10");
    addReceipt("P1", "0000001", "0000000", "20240301090000");
    MovementUpdate& b = book(Kind::Receipt);
    ASSERT_EQ(b.load("20240301", "20240301"), 1);
    const auto row = edited(b, 1, 1, "5");
    FailingWrites faults(m_dbPath);
    failARollback(faults);
    const qsizetype shown = boxes().size();
    EXPECT_EQ(b.update({row}, "20240501090000").outcome, Outcome::WriteFault);
    EXPECT_EQ(b.fault(), HeldWrite::Cause::IoError);
    EXPECT_EQ(b.cancel(1, "1", "0", "20240501090001"), Cancel::WriteFault);
    EXPECT_EQ(b.fault(), HeldWrite::Cause::IoError);
    EXPECT_EQ(db().failedErrno(), EIO);
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");

    faults.heal();
    ASSERT_EQ(b.update({row}, "20240501090002").outcome, Outcome::Done);
    EXPECT_EQ(committedColumn("InpTB", "NyuSuu", "20240301090000"), "0000005");
    EXPECT_EQ(committedStock("P1"), "14");
}

// The grid's hidden stored figures are plain numbers ("1" after a scan, "8" after an update);
// a refused posting puts the buffer's figures back as the table holds them, so that a later
// update writes "0000001", never "1".
TEST_F(MovementUpdateTest, ARefusedPostingPutsTheStoredFiguresBackInTheirPattern) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "99999999999999");
    addReceipt("A", "0000001", "0000000", "20240301090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    auto row = edited(b, 1, 1, "5");
    row.stored = "1";  // as the grid's hidden columns hold them
    row.storedReturns = "0";
    ASSERT_EQ(b.update({row}, "20240501103000").outcome, Outcome::PostingRefused);
    EXPECT_EQ(b.rowCells(1)[3], "0000001");
    EXPECT_EQ(b.rowCells(1)[10], "0000000");
    // Room again; the next press writes the row as the buffer holds it.
    otherProgram("UPDATE ZaikoTB SET ZaikoSuu='10' WHERE Code='A'");
    row.current = "1";
    row.currentReturns = "0";
    ASSERT_EQ(b.update({row}, "20240501103001").outcome, Outcome::Done);
    EXPECT_EQ(committedColumn("InpTB", "NyuSuu", "20240301090000"), "0000001");
    EXPECT_EQ(committedColumn("InpTB", "Henkyaku", "20240301090000"), "0000000");
    EXPECT_EQ(committedStock("A"), "10");
}

TEST_F(MovementUpdateTest, AReceiptItsCorrectionsAndItsCancellationCancelOutExactly) {
    // Stock as the scan of the receipt left it.
    addProduct("P", "製品", "7", "1", "0", true, "7");
    addProduct("C", "部品", "1", "1", "0", true, "-2.1");
    addComponent("P", 1, "C", "0.3");
    addReceipt("P", "0000007", "0000000", "20240301090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    ASSERT_EQ(b.update({edited(b, 1, 1, "9", "1")}, "20240501103000").outcome, Outcome::Done);
    // The grid then holds the new stored values.
    auto r = edited(b, 1, 1, "11", "2");
    r.stored = "9";
    r.storedReturns = "1";
    ASSERT_EQ(b.update({r}, "20240501103001").outcome, Outcome::Done);
    EXPECT_EQ(committedStock("P"), "9");
    EXPECT_EQ(committedStock("C"), "-2.7");
    ASSERT_EQ(b.cancel(1, "11", "2", "20240501103002"), Cancel::Done);
    // Everything the receipt and its corrections moved is back where it was before it.
    EXPECT_EQ(committedStock("P"), "0");
    EXPECT_EQ(committedStock("C"), "0");
}

TEST_F(MovementUpdateTest, ARefusedPostingRollsBackAndLeavesTheBufferAsTheDatabaseHasIt) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addProduct("B", "製品Ｂ", "1", "1", "0", true, "99999999999990");
    addReceipt("A", "0000005", "0000000", "20240301090000");
    addReceipt("B", "0000005", "0000000", "20240301090001");
    MovementUpdate& b = loaded(Kind::Receipt);
    // Grid order is newest first: row 1 shows B (buffer 2), row 2 shows A (buffer 1).
    const auto rowA = edited(b, 2, 1, "8");
    const auto rowB = edited(b, 1, 2, "20");            // +15 overflows B's stock
    std::vector<MovementUpdate::Row> grid{rowA, rowB};  // A is written before B fails
    const auto result = b.update(grid, "20240501103000");
    EXPECT_EQ(result.outcome, Outcome::PostingRefused);
    EXPECT_EQ(result.failedRow, 1);
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().back()["title"].toString(), "桁あふれエラー");
    EXPECT_EQ(committedStock("A"), "10");
    EXPECT_EQ(committedColumn("InpTB", "NyuSuu", "20240301090000"), "0000005");
    // A keeps its edit and its mark; B shows and holds its stored quantity again.
    EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");
    EXPECT_EQ(b.rowCells(1)[3], "0000008");
    EXPECT_EQ(b.rowCells(2)[3], "0000005");
    EXPECT_EQ(b.buffer().rec_UpdFlg(2), "U");
    // A second update (B's stock made room meanwhile) posts A's change once.
    const auto again = b.update({rowA}, "20240501103001");
    EXPECT_EQ(again.outcome, Outcome::Done);
    EXPECT_EQ(committedStock("A"), "13");
    EXPECT_EQ(committedColumn("InpTB", "NyuSuu", "20240301090000"), "0000008");
}

TEST_F(MovementUpdateTest, ARowGoneFromTheTableFailsTheWholeRunAfterTwoTries) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addReceipt("A", "0000005", "0000000", "20240301090000");
    addReceipt("A", "0000005", "0000000", "20240301090001");
    MovementUpdate& b = loaded(Kind::Receipt);
    const auto first = edited(b, 2, 1, "6");
    const auto second = edited(b, 1, 2, "7");
    db().SQLData("DELETE FROM InpTB WHERE InpDate='20240301090001'");
    db().DBCommite();
    const auto result = b.update({first, second}, "20240501103000");
    EXPECT_EQ(result.outcome, Outcome::WriteFailed);
    EXPECT_EQ(committedStock("A"), "10");
    EXPECT_EQ(committedColumn("InpTB", "NyuSuu", "20240301090000"), "0000005");
    // The row written before the failure is marked again for the next try.
    EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");
}

// A movement another program changed after this page read it is not written over: the update
// and the cancellation store nothing, and the stock stays as that program left it, whichever
// stored column it changed.
TEST_F(MovementUpdateTest, ARowAnotherProgramChangedSinceItWasReadIsLeftAsThatProgramStoredIt) {
    const struct {
        const char* name;
        Kind kind;
        bool cancel;
        const char* column;  // changed by the other program
        const char* value;
        const char* stock;  // where the other program left the stock
    } cases[] = {
        {"receipt 1 corrected to 5, update to 2", Kind::Receipt, false, "NyuSuu", "0000005", "5"},
        {"receipt 1 corrected to 5, cancel", Kind::Receipt, true, "NyuSuu", "0000005", "5"},
        {"returns of a receipt", Kind::Receipt, false, "Henkyaku", "0000001", "0"},
        {"shipment 1 corrected to 5, update to 2", Kind::Shipment, false, "SyuSuu", "0000005",
         "-5"},
        {"shipment 1 corrected to 5, cancel", Kind::Shipment, true, "SyuSuu", "0000005", "-5"},
        {"remarks only", Kind::Receipt, false, "Bikou", "他", "1"},
        {"a column the grid does not show", Kind::Shipment, true, "NameKN", "カナ", "-1"},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        const QString p = QStringLiteral("P%1").arg(k);
        const QString stamp = QStringLiteral("202403%1090000").arg(k, 2, 10, QChar('0'));
        const bool receipt = c.kind == Kind::Receipt;
        addProduct(p, "製品", "1", "1", "0", true, receipt ? "1" : "-1");
        if (receipt)
            addReceipt(p, "0000001", "0000000", stamp);
        else
            addShipment(p, "0000001", stamp);
        MovementUpdate& b = book(c.kind);
        ASSERT_EQ(b.load(stamp.left(8), stamp.left(8)), 1);
        const char* table = receipt ? "InpTB" : "OutTB";
        otherProgram(QStringLiteral("UPDATE %1 SET %2=%3 WHERE InpDate=%4")
                         .arg(table, c.column, SqlText::literal(c.value), SqlText::literal(stamp)));
        otherProgram(QStringLiteral("UPDATE ZaikoTB SET ZaikoSuu=%1 WHERE Code=%2")
                         .arg(SqlText::literal(c.stock), SqlText::literal(p)));
        if (c.cancel) {
            const auto cells = b.rowCells(1);
            EXPECT_EQ(b.cancel(1, cells[15], receipt ? cells[14] : QString(), "20240501103000"),
                      Cancel::DeleteFailed);
            EXPECT_EQ(b.buffer().Kensu(), 1);
        } else {
            const auto result = b.update({edited(b, 1, 1, "2")}, "20240501103000");
            EXPECT_EQ(result.outcome, Outcome::WriteFailed);
            EXPECT_EQ(result.failedRow, 1);
            EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");  // the edit stays for a look at it
        }
        EXPECT_EQ(committedColumn(table, c.column, stamp), QString::fromUtf8(c.value));
        EXPECT_EQ(committedColumn(table, receipt ? "NyuSuu" : "SyuSuu", stamp),
                  QString::fromUtf8(c.column == QStringLiteral("NyuSuu") ||
                                            c.column == QStringLiteral("SyuSuu")
                                        ? c.value
                                        : "0000001"));
        EXPECT_EQ(committedStock(p), c.stock);
        EXPECT_FALSE(db().holdsWriteLock());
    }
    EXPECT_TRUE(boxes().isEmpty());  // the page says what failed
}

// A row this page has written itself is still its own: a second update and the cancellation
// after it go through, however the buffer row was made (search or scan).
TEST_F(MovementUpdateTest, ARowThisPageWroteOrInsertedItselfCanBeUpdatedAgainAndCancelled) {
    addProduct("P", "製品", "1", "1", "0", true, "4");
    addReceipt("P", "0000004", "0000000", "20240301090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    ASSERT_EQ(b.update({edited(b, 1, 1, "6")}, "20240501103000").outcome, Outcome::Done);
    auto again = edited(b, 1, 1, "7");
    again.stored = "6";
    again.storedReturns = "0";
    ASSERT_EQ(b.update({again}, "20240501103001").outcome, Outcome::Done);
    EXPECT_EQ(committedStock("P"), "7");
    // A row the buffer inserted (as a scan does) holds what it stored.
    TBInput& inp = db().TblInp();
    const qint32 n = inp.AddRecode(1);
    inp.setRec_Code(n, "P");
    inp.setRec_NyuSuu(n, "0000002");
    inp.setRec_Henkyaku(n, "0000000");
    inp.setRec_InpDate(n, "20240501103002");
    ASSERT_EQ(inp.RecodeInsert(n), 0);
    db().DBCommite();
    EXPECT_EQ(b.cancel(n, "2", "0", "20240501103003"), Cancel::Done);
    EXPECT_EQ(b.cancel(1, "7", "0", "20240501103004"), Cancel::Done);
    EXPECT_EQ(committedStock("P"), "-2");
    EXPECT_TRUE(committed("SELECT * FROM InpTB").empty());
}

// No box of an update or a cancellation waits while the data file is locked: warnings show once
// the run is committed, in their order; a run that fails shows its box after its rollback and
// drops the warnings of what it undid.
TEST_F(MovementUpdateTest, BoxesOfARunShowOnlyOnceTheFileIsFree) {
    addProduct("A", "製品Ａ", "1", "1", "5", true, "10");  // minimum 5
    addProduct("B", "製品Ｂ", "1", "1", "0", true, "99999999999990");
    addProduct("C", "部品", "1", "1", "0", true, "1");
    addComponent("A", 1, "C", "1");
    addReceipt("A", "0000008", "0000000", "20240301090000");
    addReceipt("B", "0000005", "0000000", "20240301090001");
    MovementUpdate& b = loaded(Kind::Receipt);
    QString stockAtBox;
    BoxWatch watch(m_dbPath, [&](const QString&) { stockAtBox = committedStock("A"); });

    // A: 8 to 2 takes 6 off A (below its minimum) and gives C 6; B: 5 to 20 overflows.
    std::vector<MovementUpdate::Row> both{edited(b, 2, 1, "2"), edited(b, 1, 2, "20")};
    EXPECT_EQ(b.update(both, "20240501103000").outcome, Outcome::PostingRefused);
    EXPECT_EQ(watch.titles(), QStringList{"桁あふれエラー"});
    EXPECT_TRUE(watch.heldUp().isEmpty());
    EXPECT_EQ(committedStock("A"), "10");

    EXPECT_EQ(b.update({both[0]}, "20240501103001").outcome, Outcome::Done);
    EXPECT_EQ(watch.titles(), (QStringList{"桁あふれエラー", " 最低在庫数 未満"}));
    EXPECT_TRUE(watch.heldUp().isEmpty());
    EXPECT_EQ(stockAtBox, "4");  // committed before its warning showed

    // Cancelling the corrected receipt: A falls to 2, below its minimum again.
    EXPECT_EQ(b.cancel(1, "2", "0", "20240501103002"), Cancel::Done);
    EXPECT_EQ(watch.titles().size(), 3);
    EXPECT_EQ(watch.titles().back(), " 最低在庫数 未満");
    EXPECT_TRUE(watch.heldUp().isEmpty());
    EXPECT_EQ(stockAtBox, "2");
    EXPECT_TRUE(boxes().back()["text"].toString().contains("在庫数 = 2  <  最低在庫数 = 5"));
}

TEST_F(MovementUpdateTest, AFailedCancellationChangesNothingAndKeepsTheRowsMark) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addReceipt("A", "0000005", "0000000", "20240301090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    edited(b, 1, 1, "6");
    ASSERT_EQ(b.buffer().rec_UpdFlg(1), "U");
    db().SQLData("DELETE FROM InpTB");
    db().DBCommite();
    EXPECT_EQ(b.cancel(1, "0000005", "0000000", "20240501103000"), Cancel::DeleteFailed);
    EXPECT_EQ(committedStock("A"), "10");
    EXPECT_EQ(b.buffer().Kensu(), 1);
    EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");
}

TEST_F(MovementUpdateTest, AFigureThatIsNoNumberIsRefusedWithItsBoxAndRolledBack) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addReceipt("A", "0000005", "0000000", "20240301090000");
    MovementUpdate& b = loaded(Kind::Receipt);
    auto r = edited(b, 1, 1, "6");
    r.stored = "abc";
    EXPECT_EQ(b.update({r}, "20240501103000").outcome, Outcome::PostingRefused);
    EXPECT_EQ(boxes().back()["title"].toString(), " 数値エラー");
    EXPECT_EQ(b.cancel(1, "x", "0", "20240501103000"), Cancel::PostingRefused);
    EXPECT_EQ(committedStock("A"), "10");
    EXPECT_EQ(b.buffer().Kensu(), 1);
}

TEST_F(MovementUpdateTest, CellEditsGoIntoTheBufferByTheirColumnsRule) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addReceipt("A", "0000012", "0000000", "20240301090000");
    addShipment("A", "0000005", "20240301090000");
    using Edit = MovementUpdate::Edit;
    const struct {
        Kind kind;
        int col;
        const char* value;
        const char* text;
        Edit edit;
        const char* cellText;  // what the cell shows afterwards ("" stays)
        int field;             // rowCells index checked
        const char* stored;
    } cases[] = {
        {Kind::Receipt, 4, "12", "12", Edit::Stored, "", 3, "0000012"},  // texts differ
        {Kind::Receipt, 3, "", "", Edit::Stored, "0", 2, "0000000"},
        {Kind::Receipt, 5, "50", "50", Edit::Stored, "", 4, "0000050"},
        {Kind::Receipt, 12, "20050401", "2005/04/01", Edit::Stored, "", 11, "2005/04/01"},
        {Kind::Receipt, 12, "", "", Edit::Refused, "2005/04/01", 11, "2005/04/01"},
        {Kind::Receipt, 13, "", "", Edit::Refused, "09:00:00", 12, "09:00:00"},
        {Kind::Receipt, 13, "101500", "10:15:00", Edit::Stored, "", 12, "10:15:00"},
        {Kind::Receipt, 14, "メモ", "メモ", Edit::Stored, "", 13, "メモ"},
        {Kind::Receipt, 14, "メモ", "メモ", Edit::Unchanged, "", 13, "メモ"},
        {Kind::Receipt, 1, "X", "X", Edit::NotEditable, "", 0, "A"},
        {Kind::Shipment, 12, "7", "7", Edit::Stored, "", 11, "0000007"},
        {Kind::Shipment, 15, "備考", "備考", Edit::Stored, "", 14, "備考"},
        {Kind::Shipment, 14, "", "", Edit::Refused, "09:00:00", 13, "09:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.kind == Kind::Receipt ? "N" : "S") << c.col << " " << c.value);
        MovementUpdate& b = book(c.kind);
        if (b.buffer().Kensu() == 0) loaded(c.kind);
        const auto e = b.applyEdit(1, c.col, c.value, c.text);
        EXPECT_EQ(e.edit, c.edit);
        EXPECT_EQ(e.cellText, c.cellText);
        EXPECT_EQ(b.rowCells(1)[c.field], c.stored);
        if (c.edit == Edit::Stored) {
            EXPECT_EQ(b.buffer().rec_UpdFlg(1), "U");
        }
    }
}

TEST_F(MovementUpdateTest, ThePeriodIsCountedAndLoadedOldestFirstWithItsAmounts) {
    addProduct("A", "製品Ａ", "1", "1", "0", true, "10");
    addReceipt("A", "0000005", "0000002", "20240301090000");
    addReceipt("A", "0001234", "0000000", "20240302090000");
    addReceipt("A", "0000001", "0000000", "20240401090000");  // outside
    MovementUpdate& b = book(Kind::Receipt);
    EXPECT_EQ(b.count("20240301", "20240331"), 2);
    EXPECT_EQ(b.buffer().Kensu(), 0);  // counting loads nothing
    EXPECT_EQ(b.load("20240301", "20240331"), 2);
    const QStringList first = b.rowCells(1);
    EXPECT_EQ(first[5], "300");  // 100 x (5 - 2) - 0
    EXPECT_EQ(first[7], "0");    // no label mark from an earlier movement
    EXPECT_EQ(first[11], "2024/03/01");
    EXPECT_EQ(first[12], "09:00:00");
    EXPECT_EQ(first[16], "1");
    EXPECT_EQ(b.rowCells(2)[5], "123,400");
    // A quote in a date box cannot change the statement.
    EXPECT_EQ(b.count("9999'", "x' OR '1'='1"), 0);
}

// Amounts are worked out exactly from whatever the row holds: a figure beyond 64 bits or an
// amount beyond the amount cell reads （桁落ち）, a figure that is no number gives no amount.
TEST_F(MovementUpdateTest, AmountsOfStoredFiguresAtAndBeyondTheirLimits) {
    const struct {
        const char* price;
        const char* suu;
        const char* nebiki;
        const char* henkyaku;
        const char* amount;
    } cases[] = {
        {"0000100", "0000000.5", "0000000", "0000000", "50"},
        {"0000100", "0000001.49", "0000000", "0000000", "149"},
        {"-9223372036854775808", "0000005", "0000000", "0000000", "（桁落ち）"},
        {"-9223372036854775808", "0000000", "0000000", "0000000", "0"},
        {"0000001", "0000000", "9223372036854775807", "0000000", "（桁落ち）"},
        {"9999999", "9999999", "0000000", "0000000", "99,999,980,000,001"},
        {"99999999", "99999999", "0000000", "0000000", "（桁落ち）"},
        {"99999999", "-99999999", "99999999", "99999999", "（桁落ち）"},
        {"0000100", "99999999999999999999", "0000000", "0000000", "（桁落ち）"},
        {"0000100", "abc", "0000000", "0000000", ""},
        {"0000100", "0000005", "", "", "500"},
    };
    int k = 0;
    for (const auto& c : cases) {
        const QString stamp = QStringLiteral("202403010900%1").arg(k++, 2, 10, QChar(u'0'));
        raw().insert("InpTB", {{"Code", "A"},
                               {"NyuSuu", c.suu},
                               {"NyuPrice", c.price},
                               {"NyuNebiki", c.nebiki},
                               {"Henkyaku", c.henkyaku},
                               {"NyuDate", stamp.left(8)},
                               {"NyuTime", stamp.mid(8)},
                               {"InpDate", stamp},
                               {"UpdDate", stamp}});
    }
    MovementUpdate& b = loaded(Kind::Receipt);
    ASSERT_EQ(b.buffer().Kensu(), k);
    for (int n = 1; n <= k; ++n)
        EXPECT_EQ(b.amount(n), QString::fromUtf8(cases[n - 1].amount))
            << cases[n - 1].price << " x " << cases[n - 1].suu;
}

// A stored figure goes into a cell of range 9,999,999 with its decimals, or read-only where
// the cell cannot hold it.
TEST(MovementFigureCell, AStoredFigureShowsAsWhatItIs) {
    const struct {
        const char* stored;
        bool number;
        int decimals;
        const char* text;
    } cases[] = {
        {"0000012", true, 0, "12"},
        {"0000000.5", true, 1, "0.5"},
        {"-0000001.49", true, 2, "-1.49"},
        {"0000000.123456789", true, 9, "0.123456789"},
        {"0000000.0000000001", false, 0, "0.0000000001"},
        {"9999999", true, 0, "9999999"},
        {"91234567", true, 0, "91234567"},
        {"99999999999999", true, 0, "99999999999999"},
        {"100000000000000", false, 0, "（桁落ち）"},
        {"-9223372036854775808", false, 0, "（桁落ち）"},
        {"abc", false, 0, "abc"},
        {"", true, 0, ""},
    };
    for (const auto& c : cases) {
        const MovementUpdate::FigureCell f = MovementUpdate::figureCell(c.stored);
        EXPECT_EQ(f.number, c.number) << c.stored;
        EXPECT_EQ(f.decimals, c.decimals) << c.stored;
        EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << c.stored;
    }
}

}  // namespace
