// Values in statement text: quotes doubled, a NUL never reaching the engine, and codes holding
// a control character that find no row without their text going into the statement.
#include "StoreFixture.h"
#include "storekeep/WhereCode.h"

namespace {

const QChar Nul(u'\0');

class SqlTextTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        db = openDb();
        for (const char* code : {"A", "B", "Q0002"})
            db->SQLData(QStringLiteral(" INSERT INTO Master ( Code , Name  ) VALUES ( ") +
                        SqlText::literal(code) + ",'n' ) ");
        db->DBCommite();
    }
    QString codes() { return scalar(*db, "SELECT group_concat(Code) FROM Master"); }

    std::unique_ptr<DBCtl> db;
};

TEST_F(SqlTextTest, AStatementHoldingANulIsRefusedWholeBeforeItRuns) {
    // Cut at the NUL this would be a DELETE of every row.
    db->SQLData(QStringLiteral("DELETE FROM Master") + Nul + QStringLiteral(" WHERE Code='A'"));
    EXPECT_EQ(db->Status(), -101);
    EXPECT_EQ(db->DBErrorNo(), "3075");
    db->SQLData(QStringLiteral(" INSERT INTO Master ( Code , Name  ) VALUES ( ") +
                SqlText::literal(QStringLiteral("N") + Nul) + ",'n' ) ");
    EXPECT_EQ(db->Status(), -101);
    EXPECT_EQ(
        db->CurOpen(QStringLiteral("SELECT * FROM Master WHERE Name = ") + SqlText::literal(Nul)),
        -102);
    db->DBCommite();
    EXPECT_EQ(codes(), "A,B,Q0002");
    const auto log = boxes();
    ASSERT_EQ(log.size(), 3);
    for (const QJsonObject& box : log) {
        EXPECT_EQ(box["title"].toString(), "Storekeep");
        EXPECT_TRUE(box["text"].toString().contains("NUL")) << box["text"].toString().toStdString();
    }
}

TEST_F(SqlTextTest, ACodeHoldingAControlCharacterFindsNoRowAndStaysOutOfTheStatement) {
    QStringList statements;
    db->setStatementTrace([&](const QString& sql) { statements << sql; });
    const QString cases[] = {
        QStringLiteral("Q0") + Nul + QStringLiteral("02"),
        QStringLiteral("Q0002") + QChar(u'\x1f'),
        QStringLiteral("A\tB"),
        QStringLiteral("\r"),
    };
    for (const QString& code : cases) {
        SCOPED_TRACE(code.toUtf8().toHex().toStdString());
        EXPECT_TRUE(codeHoldsControl(code));
        EXPECT_EQ(db->TblMaster().SelectTB(whereCode(code)), 0);
        EXPECT_EQ(db->TblMaster().GetNum(whereCode(code)), 0);
        EXPECT_FALSE(statements.last().contains(code));
    }
    EXPECT_TRUE(boxes().isEmpty());
    // Codes without one are looked up as themselves, quotes and case included.
    for (const QString& code : {QStringLiteral("q0002"), QStringLiteral("b")}) {
        EXPECT_FALSE(codeHoldsControl(code));
        EXPECT_EQ(db->TblMaster().SelectTB(whereCode(code)), 1);
    }
    EXPECT_EQ(db->TblMaster().SelectTB(whereCode("A' OR Code <> 'A")), 0);
    EXPECT_FALSE(codeHoldsControl(QStringLiteral("ｺｰﾄﾞ-1　")));
}

}  // namespace
