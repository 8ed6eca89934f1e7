#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "master/HanLinks.h"
#include "platform/Clock.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "tests/BoxWatch.h"

namespace {

// A database made from the template with products A to F, and the page's logic over it.
class HanLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("ORV_WINDIR", dir.path().toUtf8());
        qputenv("ORV_MSGBOX_LOG", dir.filePath("boxes.jsonl").toUtf8());
        path = dir.filePath("orvsys.mdb");
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(path), 0);
        for (const char* code : {"A", "B", "C", "D", "E", "F"})
            sql(QStringLiteral(" INSERT INTO Master ( Code , Name , SyuSuu , Unit ) VALUES ( ") +
                SqlText::literal(code) + ",'name " + code + "','3','pc' ) ");
        db->DBCommite();
        Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        links = std::make_unique<HanLinks>(*db, HanLinks::Words{"完成品", "中間品", "取扱商品"});
    }
    void TearDown() override {
        Clock::reset();
        links.reset();
        db.reset();
        qunsetenv("ORV_MSGBOX_LOG");
        qunsetenv("ORV_WINDIR");
    }

    void sql(const QString& s) {
        db->SQLData(s);
        ASSERT_EQ(db->Status(), 0) << s.toStdString();
    }
    void bomRow(const QString& code, const QString& renban, const QString& part) {
        sql(" INSERT INTO HSeihinTB ( Code , Renban , HSeihinCD , Suuryou ) VALUES ( " +
            SqlText::literal(code) + "," + SqlText::literal(renban) + "," + SqlText::literal(part) +
            ",'1' ) ");
    }
    // A's component B and A as a component of C, one quantity edited in each view (12 and -4).
    void editBothViews() {
        bomRow("A", "00001", "B");
        bomRow("C", "00001", "A");
        db->DBCommite();
        choose("A");
        links->setQuantity(links->rows(0)[0].bufferRow, "12");
        links->setView(1);
        links->setQuantity(links->rows(1)[0].bufferRow, "-4");
    }
    // The stored rows of `code`'s list as "Renban:HSeihinCD:Suuryou", in Renban order.
    QStringList stored(const QString& code) {
        QStringList out;
        if (db->CurOpen("SELECT Renban, HSeihinCD, Suuryou from HSeihinTB WHERE Code = " +
                        SqlText::literal(code) + " ORDER BY Renban") != 0)
            return {"<error>"};
        for (; !db->DBCur()->atEnd(); db->DBCur()->MoveNext())
            out << db->DBCur()->Field(0) + ":" + db->DBCur()->Field(1) + ":" +
                       db->DBCur()->Field(2);
        db->CurClose();
        return out;
    }
    static QStringList shown(const std::vector<HanLinks::Row>& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.renban + ":" + r.code + ":" + r.suuryou;
        return out;
    }
    // Another program, on a connection of its own, runs `statement` and commits.
    void otherProgram(const QString& statement) {
        QCoreApplication::processEvents();  // back in the loop: the idle read has ended
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        char* error = nullptr;
        const QByteArray sql = "BEGIN IMMEDIATE; " + statement.toUtf8() + "; COMMIT";
        EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(other);
    }
    // The same, just before this connection first runs a statement that starts with `before`.
    void otherProgramAt(const QString& before, const QString& statement) {
        auto done = std::make_shared<bool>(false);
        db->setStatementTrace([this, before, statement, done](const QString& s) {
            if (*done || !s.trimmed().startsWith(before, Qt::CaseInsensitive)) return;
            *done = true;
            otherProgram(statement);
        });
    }
    HanLinks::LinkResult link(const QString& code) {
        duplicate = 0;
        message = {};
        return links->link(code, &message, &duplicate);
    }
    void choose(const QString& code) {
        ASSERT_FALSE(links->chooseSource(code).isSet());
        links->reload();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DBCtl> db;
    std::unique_ptr<HanLinks> links;
    HanLinks::Message message;
    int duplicate = 0;
};

TEST_F(HanLinksTest, ChecksComeInTheirOrderWithTheirTexts) {
    const struct {
        const char* name;
        bool chosen;
        const char* code;
        const char* title;
        const char* textStart;
    } cases[] = {
        {"no source", false, "B", "完成品 未指定エラー",
         "元商品の 「完成品」 が指定されていません。　　\r\n\r\n完成品を指定した後に\r\n中間品の"},
        {"self, other case", true, "a", "関連付けエラー",
         "完成品と 同じ 「 取扱商品 」 です。\r\n\r\n同じ取扱商品は 「関連付け」 できません。"},
        {"already listed", true, "b", "関連付けの重複エラー",
         "取扱商品 「 b 」 は\r\nすでに 中間品で 「関連付け」 されています。"},
        {"reverse link", true, "C", "中間品の関連付けエラー",
         "取扱商品 「 C 」 は関連付けできません。　　\r\n\r\n元商品を 中間品 とする\r\n「完成品」 "
         "として"},
        {"unregistered", true, "ZZ", "中間品 未登録エラー",
         "中間品に指定された 「 ZZ 」 は\r\n「取扱商品」 に登録されていません。"},
    };
    bomRow("A", "00001", "B");
    bomRow("C", "00001", "A");  // C is made of A: A may not be made of C
    db->DBCommite();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.chosen) choose("A");
        EXPECT_EQ(link(c.code), HanLinks::LinkResult::Refused);
        EXPECT_EQ(message.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(message.text.startsWith(QString::fromUtf8(c.textStart)))
            << message.text.toStdString();
        EXPECT_EQ(stored("A"), QStringList{"00001:B:1"});
    }
    EXPECT_EQ(duplicate, 0);
    link("B");
    EXPECT_EQ(duplicate, 1);
}

TEST_F(HanLinksTest, LinkInViewZeroTakesTheNextNumberAndTheComponentsShippingQuantity) {
    choose("A");
    ASSERT_EQ(link("b"), HanLinks::LinkResult::Linked);
    ASSERT_EQ(link("C"), HanLinks::LinkResult::Linked);
    EXPECT_EQ(stored("A"), (QStringList{"00001:B:3", "00002:C:3"}));
    const auto rows = links->rows(0);
    EXPECT_EQ(shown(rows), (QStringList{"00001:B:3", "00002:C:3"}));
    EXPECT_EQ(rows[0].name, "name B");
    EXPECT_EQ(rows[0].unit, "pc");
    // A chain back to the source is allowed: C made of A would be direct, D is not.
    choose("C");
    EXPECT_EQ(link("D"), HanLinks::LinkResult::Linked);
}

TEST_F(HanLinksTest, LinkInViewOneStartsAtZeroAndAvoidsANumberStillInUse) {
    // B's own list has a gap: 00001 removed elsewhere, 00002 still there. Count + 1 would
    // take 00002 a second time.
    bomRow("B", "00002", "C");
    db->DBCommite();
    choose("D");
    links->setView(1);
    ASSERT_EQ(link("B"), HanLinks::LinkResult::Linked);
    EXPECT_EQ(stored("B"), (QStringList{"00002:C:1", "00003:D:0"}));
    EXPECT_EQ(shown(links->rows(1)), QStringList{"00003:B:0"});
    // The reverse in view 1: D already has E as component, so E cannot be made of D.
    bomRow("D", "00001", "E");
    db->DBCommite();
    links->reload();
    EXPECT_EQ(link("E"), HanLinks::LinkResult::Refused);
    EXPECT_EQ(message.title, "完成品の関連付けエラー");
    EXPECT_EQ(message.text.section("\r\n", 0, 0), "取扱商品 「 E 」 は関連付けできません。　　");
}

TEST_F(HanLinksTest, ShowingViewZeroClosesUpTheNumbersAndDeleteRenumbers) {
    for (const char* r : {"00002", "00004", "00005", "00007", "00009"})
        bomRow("A", r, QString("BCDEF").at(QString(r).toInt() % 5));
    db->DBCommite();
    choose("A");
    const auto rows = links->rows(0);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(stored("A").join(' ').count("0000"), 5);
    EXPECT_EQ(stored("A")[4].left(5), "00005");
    const QStringList before = stored("A");
    // Delete the second row: the rest move up in their order, in one commit.
    ASSERT_TRUE(links->remove(rows[1].bufferRow));
    const QStringList after = stored("A");
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after[i].left(5), QString("%1").arg(i + 1, 5, 10, QChar('0')));
        EXPECT_EQ(after[i].mid(6), before[i < 1 ? i : i + 1].mid(6));
    }
    EXPECT_EQ(shown(links->rows(0)).size(), 4);
}

TEST_F(HanLinksTest, RemoveInViewOneLeavesTheGapUntilTheFinishedProductIsShown) {
    bomRow("B", "00001", "A");
    bomRow("B", "00002", "C");
    bomRow("B", "00003", "D");
    db->DBCommite();
    choose("C");
    links->setView(1);
    const auto rows = links->rows(1);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(links->remove(rows[0].bufferRow));
    EXPECT_EQ(stored("B"), (QStringList{"00001:A:1", "00003:D:1"}));
    choose("B");
    links->setView(0);
    links->rows(0);
    EXPECT_EQ(stored("B"), (QStringList{"00001:A:1", "00002:D:1"}));
}

TEST_F(HanLinksTest, QuantityEditsOfBothViewsAreWrittenByOneUpdate) {
    editBothViews();
    EXPECT_EQ(stored("A"), QStringList{"00001:B:1"});  // nothing written before the update
    EXPECT_TRUE(links->update());
    EXPECT_EQ(stored("A"), QStringList{"00001:B:12"});
    EXPECT_EQ(stored("C"), QStringList{"00001:A:-4"});
}

// An update that cannot write a row says so instead of passing for done, and the next one
// writes what is left.
TEST_F(HanLinksTest, AnUpdateThatFailsOnARowKeepsItForTheNextUpdate) {
    editBothViews();
    sql("CREATE TRIGGER no_upd BEFORE UPDATE ON HSeihinTB WHEN OLD.Code = 'C' "
        "BEGIN SELECT RAISE(ABORT, 'no'); END");
    db->DBCommite();
    EXPECT_FALSE(links->update());
    EXPECT_EQ(stored("A"), QStringList{"00001:B:12"});
    EXPECT_EQ(stored("C"), QStringList{"00001:A:1"});
    sql("DROP TRIGGER no_upd");
    db->DBCommite();
    EXPECT_TRUE(links->update());
    EXPECT_EQ(stored("C"), QStringList{"00001:A:-4"});
}

TEST_F(HanLinksTest, AFailedLinkOrDeleteRollsBackAndReadsBothViewsAgain) {
    bomRow("A", "00001", "B");
    db->DBCommite();
    choose("A");
    // A trigger makes every insert and delete of the table fail.
    sql("CREATE TRIGGER no_ins BEFORE INSERT ON HSeihinTB BEGIN SELECT RAISE(ABORT, 'no'); END");
    sql("CREATE TRIGGER no_del BEFORE DELETE ON HSeihinTB BEGIN SELECT RAISE(ABORT, 'no'); END");
    db->DBCommite();
    db->setDBErrorMsgFlg(false);
    EXPECT_EQ(link("C"), HanLinks::LinkResult::InsertFailed);
    EXPECT_EQ(db->TblHSeihin().Kensu(), 1);  // the appended row is gone from the buffer
    EXPECT_EQ(shown(links->rows(0)), QStringList{"00001:B:1"});
    EXPECT_FALSE(links->remove(links->rows(0)[0].bufferRow));
    EXPECT_EQ(shown(links->rows(0)), QStringList{"00001:B:1"});
    EXPECT_EQ(stored("A"), QStringList{"00001:B:1"});
}

// What another program stored up to the moment the link takes its write turn decides the
// link: each check and the new number are read inside the turn.
TEST_F(HanLinksTest, ALinkSeesWhatAnotherProgramStoredUpToItsWriteTurn) {
    const struct {
        const char* name;
        const char* other;  // committed by the other program as the turn is taken
        const char* title;  // of the refusal; empty: linked
        QStringList storedA;
    } cases[] = {
        {"the same link",
         "INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
         "VALUES ('A', '00001', 'B', '7')",
         "関連付けの重複エラー",
         {"00001:B:7"}},
        {"the reverse link",
         "INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
         "VALUES ('B', '00001', 'A', '7')",
         "中間品の関連付けエラー",
         {}},
        {"the component deleted", "DELETE FROM Master WHERE Code = 'B'", "中間品 未登録エラー", {}},
        {"the source deleted", "DELETE FROM Master WHERE Code = 'A'", "完成品 未登録エラー", {}},
        {"another link",
         "INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
         "VALUES ('A', '00001', 'C', '7')",
         "",
         {"00001:C:7", "00002:B:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM HSeihinTB");
        sql("DELETE FROM Master WHERE Code IN ('A', 'B')");
        sql("INSERT INTO Master (Code, Name, SyuSuu, Unit) VALUES ('A', 'name A', '3', 'pc')");
        sql("INSERT INTO Master (Code, Name, SyuSuu, Unit) VALUES ('B', 'name B', '3', 'pc')");
        db->DBCommite();
        choose("A");
        otherProgramAt("BEGIN IMMEDIATE", c.other);
        const HanLinks::LinkResult r = link("B");
        db->setStatementTrace(nullptr);
        EXPECT_EQ(r, *c.title ? HanLinks::LinkResult::Refused : HanLinks::LinkResult::Linked);
        EXPECT_EQ(message.title, QString::fromUtf8(c.title));
        EXPECT_FALSE(db->holdsWriteLock()) << "a refusal gives the turn back before its box";
        db->DBRollback();
        EXPECT_EQ(stored("A"), c.storedA);
        // The views show what is stored, and a duplicate names its row there.
        EXPECT_EQ(shown(links->rows(0)), c.storedA);
        EXPECT_EQ(duplicate, QString::fromUtf8(c.title) == "関連付けの重複エラー" ? 1 : 0);
    }
}

// The closing-up of the numbers works on the list as stored when its write turn comes: another
// program may have removed and renumbered links since the list was read.
TEST_F(HanLinksTest, ClosingUpWorksOnTheListAsStoredWhenItsTurnComes) {
    bomRow("A", "00002", "B");
    bomRow("A", "00003", "C");
    db->DBCommite();
    choose("A");  // read with its gap: B 00002, C 00003
    // Another program removes B and closes the list up itself.
    otherProgram("DELETE FROM HSeihinTB WHERE Code = 'A' AND Renban = '00002'");
    otherProgram("UPDATE HSeihinTB SET Renban = '00002' WHERE Code = 'A' AND Renban = '00003'");
    EXPECT_EQ(shown(links->rows(0)), QStringList{"00001:C:1"});
    EXPECT_EQ(stored("A"), QStringList{"00001:C:1"});
    EXPECT_FALSE(db->holdsWriteLock());
}

// A removal finds its link again in the list as stored: another program's renumbering since
// the list was shown never makes it remove another link.
TEST_F(HanLinksTest, ARemovalTakesTheLinkShownNotTheNumberItHad) {
    for (const char* r : {"00001", "00002", "00003"})
        bomRow("A", r, QString("BCD").at(QString(r).toInt() - 1));
    db->DBCommite();
    choose("A");
    const auto rows = links->rows(0);
    ASSERT_EQ(shown(rows), (QStringList{"00001:B:1", "00002:C:1", "00003:D:1"}));
    otherProgram("DELETE FROM HSeihinTB WHERE Code = 'A' AND Renban = '00001'");
    otherProgram(
        "UPDATE HSeihinTB SET Renban = CASE Renban WHEN '00002' THEN '00001' "
        "ELSE '00002' END WHERE Code = 'A'");
    ASSERT_EQ(stored("A"), (QStringList{"00001:C:1", "00002:D:1"}));
    ASSERT_TRUE(links->remove(rows[2].bufferRow));  // D, shown as 00003
    EXPECT_EQ(stored("A"), QStringList{"00001:C:1"});
    // A link another program removed meanwhile is gone: nothing else is removed.
    const qint32 c = links->rows(0)[0].bufferRow;
    otherProgram("DELETE FROM HSeihinTB WHERE Code = 'A'");
    otherProgram(
        "INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
        "VALUES ('A', '00001', 'E', '1')");
    EXPECT_FALSE(links->remove(c));
    EXPECT_EQ(stored("A"), QStringList{"00001:E:1"});
}

// A statement the data store refuses shows its box only once the write turn is given back:
// meanwhile other programs can write.
TEST_F(HanLinksTest, AFailedWriteShowsItsBoxAfterTheTurnIsGivenBack) {
    const struct {
        const char* name;
        const char* trigger;
        std::function<void()> run;
        int gaps = 0;  // rows the closing-up renumbers
    } cases[] = {
        {"link", "BEFORE INSERT",
         [&] { EXPECT_EQ(link("D"), HanLinks::LinkResult::InsertFailed); }},
        {"remove", "BEFORE DELETE",
         [&] { EXPECT_FALSE(links->remove(links->rows(0)[0].bufferRow)); }},
        {"update", "BEFORE UPDATE",
         [&] {
             links->setQuantity(links->rows(0)[1].bufferRow, "5");
             EXPECT_FALSE(links->update());
         }},
        {"closing-up", "BEFORE UPDATE", [&] { links->rows(0); }, 1},
        // It stops at the first row refused: one box, not one per row.
        {"closing-up of two rows", "BEFORE UPDATE", [&] { links->rows(0); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM HSeihinTB");
        // A gap before C: the closing-up writes C (and D), and fails on it.
        bomRow("A", "00001", "B");
        bomRow("A", c.gaps > 0 ? "00003" : "00002", "C");
        if (c.gaps > 1) bomRow("A", "00004", "D");
        sql(QStringLiteral("CREATE TRIGGER refuse %1 ON HSeihinTB WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(c.trigger, "1"));
        db->DBCommite();
        ASSERT_FALSE(links->chooseSource("A").isSet());
        links->reload();
        {
            BoxWatch boxes(path);
            c.run();
            EXPECT_EQ(boxes.titles(), QStringList{"Storekeep"});
            EXPECT_EQ(boxes.heldUp(), QStringList{});
        }
        EXPECT_FALSE(db->holdsWriteLock());
        sql("DROP TRIGGER refuse");
        db->DBCommite();
    }
}

}  // namespace
