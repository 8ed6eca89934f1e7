// A scanned code holding a control character (a NUL or another C0 control sent by the reader)
// is simply not registered: on every page that looks codes up, the not-registered box and
// nothing else, and nothing is recorded.
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "main/ScanInterpreter.h"

namespace {

class ControlCodeScanTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        addProduct(QStringLiteral("Q0002"), QStringLiteral("商品二"));
        loadForm();
        showForm();
    }
    void scan(const QString& s) {
        m_form->Interpreter().BarCodeSyori(s);
        QApplication::processEvents();
    }
    int rows(const QString& table) {
        DBCtl& db = *g_DBCtl;
        if (db.CurOpen("SELECT Count(*) AS num FROM " + table) != 0) return -1;
        const int n = db.DBCur()->Field(0).toInt();
        db.CurClose();
        return n;
    }
};

TEST_F(ControlCodeScanTest, EveryPageShowsOnlyTheNotRegisteredBox) {
    const QString codes[] = {
        QStringLiteral("Q0") + QChar(u'\0') + QStringLiteral("02"),
        QStringLiteral("Q0002") + QChar(u'\x01'),
    };
    const QString title = g_ListIniFileIO->MasTab(0) + QStringLiteral(" 未登録エラー");
    size_t seen = 0;
    for (int page = 0; page <= 4; ++page) {
        scan(QStringLiteral("[%1]").arg(page));
        for (const QString& code : codes) {
            SCOPED_TRACE(QStringLiteral("page %1, code %2")
                             .arg(page)
                             .arg(QString::fromLatin1(code.toUtf8().toHex()))
                             .toStdString());
            scan(code);
            const auto b = boxes();
            ASSERT_EQ(b.size(), seen + 1);
            EXPECT_EQ(b.back().title, title);
            EXPECT_EQ(b.back().icon, "critical");
            EXPECT_TRUE(
                b.back().text.contains(QStringLiteral("「 ") + code + QStringLiteral(" 」")));
            seen = b.size();
        }
    }
    EXPECT_EQ(rows("InpTB"), 0);
    EXPECT_EQ(rows("OutTB"), 0);
    // The registered code itself still records.
    scan(QStringLiteral("[0]"));
    scan(QStringLiteral("Q0002"));
    EXPECT_EQ(rows("InpTB"), 1);
    EXPECT_EQ(boxes().size(), seen);
}

}  // namespace
