#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "master/HanLinks.h"
#include "platform/Clock.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"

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

}  // namespace
