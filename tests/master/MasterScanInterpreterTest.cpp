// The scan dispatch of Master's main window: which scan does what on which page.
#include "tests/master/MasterFixture.h"

#include <QLineEdit>
#include <QTimer>

#include "master/MasterScanInterpreter.h"
#include "master/frmVer.h"

namespace {

class MasterScanInterpreterTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        addProduct("P1", "一");
        insert("KokyakuTB", {"Code", "Name", "NyuKyk", "SyuKyk"}, {"K1", "顧客", "1", "1"});
        insert("UsrTB", {"Code", "Name"}, {"U1", "担当"});
        showForm();
    }
    void scan(const QString& text) { m_form->Interpreter().BarCodeSyori(text); }
    void onPage(int page) {
        m_form->SSTab_mas->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // The codes each list page shows, entry row left out.
    QString listed(int page) {
        ListPage& p = list(page);
        QStringList codes;
        for (int r = 1; r < p.Sprd->MaxRows(); ++r) codes << p.Sprd->GetText(1, r);
        return codes.join(',');
    }
    QString entryCode(int page) {
        ListPage& p = list(page);
        return p.Sprd->GetText(1, p.Sprd->MaxRows());
    }
};

struct Case {
    int page;
    const char* scan;
    int pageAfter;
    // The code listed, or put into the entry row, of each list page (0, 2, 3) afterwards.
    const char* products;
    const char* partners;
    const char* staff;
};

TEST_F(MasterScanInterpreterTest, ScanTimesPage) {
    const Case cases[] = {
        // plain codes reach pages 0 and 1 only
        {0, "P1", 0, "P1", "", ""},
        {0, "NEWCODE", 0, "entry:NEWCODE", "", ""},
        {0, "1234567890123456", 0, "", "", ""},   // 16 characters: in the box, too long for it
        {0, "12345678901234567", 0, "", "", ""},  // 17: no code, named in a box
        {2, "P1", 2, "", "", ""},
        {3, "P1", 3, "", "", ""},
        {4, "P1", 4, "", "", ""},
        // partner codes reach the partners page only, staff codes the staff page only
        {2, "#K1#", 2, "", "K1", ""},
        {2, "#K9#", 2, "", "entry:K9", ""},
        {0, "#K1#", 0, "", "", ""},
        {3, "#K1#", 3, "", "", ""},
        {2, "#K1", 2, "", "", ""},
        {3, "@U1@", 3, "", "", "U1"},
        {0, "@U1@", 0, "", "", ""},
        {2, "@U1@", 2, "", "", ""},
        // page switches and unpaired marks
        {0, "[2]", 2, "", "", ""},
        {2, "[4]", 4, "", "", ""},
        {4, "[0]", 0, "", "", ""},
        {0, "[5]", 0, "", "", ""},
        {0, "[E", 0, "", "", ""},
        {0, "{ABC", 0, "", "", ""},
        {0, "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        for (int p : {0, 2, 3}) enter(p, QString());  // every list back to its entry row
        onPage(c.page);
        scan(QString::fromUtf8(c.scan));
        EXPECT_EQ(m_form->CurrentPage(), c.pageAfter);
        const auto seen = [&](int page) {
            const QString e = entryCode(page);
            return e.isEmpty() ? listed(page) : QStringLiteral("entry:") + e;
        };
        EXPECT_EQ(seen(0), QString::fromUtf8(c.products));
        EXPECT_EQ(seen(2), QString::fromUtf8(c.partners));
        EXPECT_EQ(seen(3), QString::fromUtf8(c.staff));
    }
}

// A line too long for any item code is named on the pages that take item codes (products and
// their bill of materials); the pages for partners, staff and the reader take none.
TEST_F(MasterScanInterpreterTest, ALineTooLongForACodeIsNamedWhereItemCodesAreTaken) {
    const struct {
        QString line;
        int limit;  // what the box says codes have at most
    } lines[] = {
        {QStringLiteral("ABCDEFGHIJ1234"), 13},  // longer than a code box takes
        {QStringLiteral("ABCDEFGHIJ123456"), 13},
        {QStringLiteral("ABCDEFGHIJ1234567890"), 16},  // no item code at all
    };
    for (const auto& l : lines) {
        for (int page = 0; page < 5; ++page) {
            SCOPED_TRACE(page);
            SCOPED_TRACE(l.line.toStdString());
            onPage(page);
            const int before = int(boxes().size());
            scan(l.line);
            const auto b = boxes();
            const bool takesItems = page == frmMaster::Products || page == frmMaster::Han;
            ASSERT_EQ(int(b.size()), before + (takesItems ? 1 : 0));
            EXPECT_EQ(m_form->CurrentPage(), page);
            if (!takesItems) continue;
            const QString text = b.last()["text"].toString();
            EXPECT_EQ(b.last()["title"].toString(), g_ListIniFileIO->MasTab(0) + " 未登録エラー");
            EXPECT_TRUE(text.contains(l.line + QString(" 」 （ %1 文字 ）").arg(l.line.size())))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString("コード は %1 文字 まで です").arg(l.limit)));
        }
    }
    EXPECT_EQ(listed(0), QString());
    EXPECT_EQ(entryCode(0), QString());
}

TEST_F(MasterScanInterpreterTest, FunctionLettersByPage) {
    // "[E]" searches with the page's code box; the same scan on page 4 does nothing.
    onPage(2);
    list(2).txtbar->setText(QStringLiteral("K*"));
    scan(QStringLiteral("[E]"));
    EXPECT_EQ(listed(2), QStringLiteral("K1"));
    onPage(0);
    list(0).txtbar->setText(QStringLiteral("*"));
    for (const char* nothing : {"[e]", "[EE]", "[A]", "[T]", "[Z]"})
        scan(QString::fromUtf8(nothing));
    EXPECT_EQ(listed(0), QString());
    scan(QStringLiteral("[E]"));
    EXPECT_EQ(listed(0), QStringLiteral("P1"));

    // "[J]" deletes the active row (with its questions), "[I]" updates.
    list(0).Sprd->SetActiveCell(2, 1);
    answer({"no"});
    scan(QStringLiteral("[J]"));
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("削除の確認"));
    edit(0, 2, 1, QStringLiteral("いち"));
    answer({"yes", "ok"});
    scan(QStringLiteral("[I]"));
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("いち"));

    // "[B]" on any page opens the version dialog, which "[T]" closes.
    onPage(4);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* ver = qobject_cast<frmVer*>(QApplication::activeModalWidget());
        shown = ver != nullptr;
        if (ver) {
            ver->BarCodeChk(QStringLiteral("[P]"));
            EXPECT_TRUE(ver->isVisible());
            ver->BarCodeChk(QStringLiteral("[T]"));
        }
    });
    scan(QStringLiteral("[B]"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
