// An edit dropped by the answer No at 「変更されています」 is gone for good: whatever path asked
// (a page switch, the exit backed out of, a search), the page shows the stored values again
// and no later update, delete or renumbering writes what was dropped.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "master/HanPage.h"
#include "tests/QuitDialogAnswer.h"
#include "tests/master/MasterFixture.h"

namespace {

enum class Path { PageSwitch, QuitBackedOut, SearchInList, SearchDeclined };

const char* name(Path p) {
    switch (p) {
        case Path::PageSwitch:
            return "page switch";
        case Path::QuitBackedOut:
            return "exit answered No, then back from the quit dialog";
        case Path::SearchInList:
            return "search for a code in the list";
        case Path::SearchDeclined:
            return "search of more than 1,000 rows declined";
    }
    return "";
}

class DiscardedEditTest : public MasterFixture {
protected:
    // Runs `path` on page `page` with "no" as the answer to the unsaved-edit question.
    void take(Path path, int page) {
        switch (path) {
            case Path::PageSwitch:
                answer({"no"});
                m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
                m_form->SSTab_mas->setCurrentIndex(page);
                break;
            case Path::QuitBackedOut:
                answer({"no"});
                answerQuitDialog(QStringLiteral("T"));
                m_form->CmdEnd_Click();
                ASSERT_FALSE(g_EndFlg);
                break;
            case Path::SearchInList:
                answer({"no"});
                enter(page, QStringLiteral("X2"));
                break;
            case Path::SearchDeclined:
                answer({"no", "no"});
                enter(page, QStringLiteral("*"));
                ASSERT_EQ(lastBoxTitle(), QStringLiteral("表示の確認"));
                break;
        }
        ASSERT_EQ(boxTitles().value(0), QStringLiteral("基本情報 登録"));
    }

    int rowOf(int page, const QString& code) {
        for (int r = 1; r <= list(page).Sprd->MaxRows(); ++r)
            if (list(page).Sprd->GetText(1, r) == code) return r;
        return 0;
    }
};

struct ListPageCase {
    int page;
    const char* table;
    QStringList columns;
};

TEST_F(DiscardedEditTest, ListPagesShowAndKeepTheStoredRowsAfterNo) {
    const ListPageCase pages[] = {
        {frmMaster::Products, "Master", {"Code", "Name", "NyuSuu", "SyuSuu", "Unit", "Stock"}},
        {frmMaster::Partners, "KokyakuTB", {"Code", "Name", "NyuKyk", "SyuKyk"}},
        {frmMaster::Staff, "UsrTB", {"Code", "Name"}},
    };
    for (const ListPageCase& c : pages) {
        for (Path path :
             {Path::PageSwitch, Path::QuitBackedOut, Path::SearchInList, Path::SearchDeclined}) {
            SCOPED_TRACE(std::string(c.table) + ", " + name(path));
            const QString table = QString::fromLatin1(c.table);
            // Each run starts as a new program does, with empty lists.
            g_DBCtl->TblMaster().DataClear();
            g_DBCtl->TblKokyaku().DataClear();
            g_DBCtl->TblUsr().DataClear();
            exec(QStringLiteral("DELETE FROM ") + table);
            auto row = [&](const QString& code) {
                QStringList values{code, QStringLiteral("元の名 ") + code};
                while (values.size() < c.columns.size()) values << QStringLiteral("1");
                insert(table, c.columns, values);
            };
            row(QStringLiteral("X1"));
            row(QStringLiteral("X2"));
            if (path == Path::SearchDeclined) {
                // A thousand more rows, in one statement.
                QStringList many;
                for (int i = 0; i < 1000; ++i) many << QStringLiteral("('Y%1', 'y')").arg(i);
                exec(QStringLiteral("INSERT INTO %1 (Code, Name) VALUES ").arg(table) +
                     many.join(','));
            }
            showForm();
            m_form->SSTab_mas->setCurrentIndex(c.page);
            enter(c.page, QStringLiteral("X1"));
            enter(c.page, QStringLiteral("X2"));
            ASSERT_EQ(rowOf(c.page, "X1"), 1);
            edit(c.page, 2, 1, QStringLiteral("捨てた名"));
            ASSERT_TRUE(list(c.page).Changed());
            QFile::remove(boxLog());

            take(path, c.page);
            EXPECT_FALSE(list(c.page).Changed());
            EXPECT_EQ(list(c.page).Sprd->GetText(2, rowOf(c.page, "X1")),
                      QStringLiteral("元の名 X1"));

            // A later edit of another row and its update write that row alone.
            edit(c.page, 2, rowOf(c.page, "X2"), QStringLiteral("新しい名"));
            answer({"yes", "ok"});
            list(c.page).cmdUpdate_Click();
            EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Name, '|') FROM (SELECT Name "
                                           "FROM %1 WHERE Code IN ('X1','X2') ORDER BY Code)")
                                .arg(table)),
                      QStringLiteral("元の名 X1|新しい名"));
            // The edited row can still be edited and updated: its buffer row is a stored one.
            edit(c.page, 2, rowOf(c.page, "X1"), QStringLiteral("直した名"));
            answer({"yes", "ok"});
            list(c.page).cmdUpdate_Click();
            EXPECT_EQ(value(QStringLiteral("SELECT Name FROM %1 WHERE Code = 'X1'").arg(table)),
                      QStringLiteral("直した名"));
            m_form.reset();
            QFile::remove(boxLog());
        }
    }
}

TEST_F(DiscardedEditTest, ARowRemovedMeanwhileLeavesTheListAndTheOthersKeepTheirRows) {
    addProduct("X1", "一");
    addProduct("X2", "二");
    addProduct("X3", "三");
    showForm();
    for (const char* code : {"X1", "X2", "X3"}) enter(0, QString::fromLatin1(code));
    edit(0, 2, 1, QStringLiteral("捨てた一"));
    edit(0, 2, 2, QStringLiteral("捨てた二"));
    exec("DELETE FROM Master WHERE Code = 'X1'");  // another program's delete
    answer({"no"});
    m_form->SSTab_mas->setCurrentIndex(2);
    m_form->SSTab_mas->setCurrentIndex(0);
    ASSERT_EQ(list(0).Sprd->MaxRows(), 3);  // two rows and the entry row
    EXPECT_EQ(list(0).Sprd->GetText(1, 1), QStringLiteral("X2"));
    EXPECT_EQ(list(0).Sprd->GetText(2, 1), QStringLiteral("二"));
    // The current row stays on X3, the last one found, and alone keeps a colour.
    EXPECT_EQ(list(0).Sprd->ActiveRow(), 2);
    QStringList colours;
    for (int r = 1; r <= 3; ++r) {
        list(0).Sprd->setCol(3);
        list(0).Sprd->setRow(r);
        colours << list(0).Sprd->BackColor().name();
    }
    EXPECT_EQ(colours, (QStringList{"#ffffff", "#c0c0c0", "#ffffff"}));
    edit(0, 4, rowOf(0, "X3"), QStringLiteral("8"));
    answer({"yes", "ok"});
    list(0).cmdUpdate_Click();
    EXPECT_EQ(value("SELECT group_concat(Code || Name || NyuSuu, '|') FROM "
                    "(SELECT * FROM Master ORDER BY Code)"),
              QStringLiteral("X2二1|X3三8"));
}

class DiscardedLinkEditTest : public DiscardedEditTest {
protected:
    void SetUp() override {
        DiscardedEditTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* c : {"A", "B", "C"}) addProduct(c, QStringLiteral("name ") + c);
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00001", "B", "2"});
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00002", "C", "3"});
    }
    HanPage& han() { return *static_cast<HanPage*>(m_form->page(frmMaster::Han)); }
    void scan(const QString& code) {
        han().txtbarhan->setText(code);
        short key = 13;
        han().CodeBoxKeyPress(key);
    }
    void setQuantity(int row, const QString& q) {
        han().Sprd_Han->SetText(4, row, q);
        han().Sprd_Han_Change(4, row);
    }
    QString quantities() {
        return value(
            "SELECT group_concat(HSeihinCD || Suuryou, '|') FROM "
            "(SELECT * FROM HSeihinTB ORDER BY HSeihinCD)");
    }
};

TEST_F(DiscardedLinkEditTest, BillOfMaterialsDropsTheEditedQuantityAfterNo) {
    enum class HanPath { PageSwitch, QuitBackedOut, RefusedLink };
    const std::pair<HanPath, const char*> paths[] = {
        {HanPath::PageSwitch, "page switch"},
        {HanPath::QuitBackedOut, "exit answered No, then back from the quit dialog"},
        {HanPath::RefusedLink, "a link refused after the question"},
    };
    for (const auto& [path, what] : paths) {
        SCOPED_TRACE(what);
        showForm();
        m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
        scan("A");
        ASSERT_EQ(han().Sprd_Han->GetText(2, 1), QStringLiteral("B"));
        setQuantity(1, "9");
        ASSERT_TRUE(han().Changed());
        QFile::remove(boxLog());
        switch (path) {
            case HanPath::PageSwitch:
                answer({"no"});
                m_form->SSTab_mas->setCurrentIndex(0);
                m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
                break;
            case HanPath::QuitBackedOut:
                answer({"no"});
                answerQuitDialog(QStringLiteral("T"));
                m_form->CmdEnd_Click();
                ASSERT_FALSE(g_EndFlg);
                break;
            case HanPath::RefusedLink:
                han().Kinou('H');
                answer({"no", "ok"});
                scan("C");  // listed already
                EXPECT_EQ(lastBoxTitle(), QStringLiteral("関連付けの重複エラー"));
                han().Kinou('H');
                break;
        }
        EXPECT_EQ(boxTitles().value(0), QStringLiteral("基本情報 登録"));
        EXPECT_FALSE(han().Changed());
        // Either view shown again from the page's lists shows the stored quantity.
        han().OptMode_Click(1);
        han().OptMode_Click(0);
        ASSERT_EQ(han().Sprd_Han->MaxRows(), 2);
        EXPECT_EQ(han().Sprd_Han->GetText(4, 1), QStringLiteral("2"));
        // A later edit of the other row is written alone.
        setQuantity(2, "5");
        answer({"yes", "ok"});
        han().cmdHanUpdate_Click();
        EXPECT_EQ(quantities(), QStringLiteral("B2|C5"));
        exec("UPDATE HSeihinTB SET Suuryou = '3' WHERE HSeihinCD = 'C'");
        m_form.reset();
    }
}

// No at the exit, then 戻る in the quit dialog: the list stays with its current row on the
// link the user was on, 終了します alone keeps the focus, and a delete removes that link.
TEST_F(DiscardedLinkEditTest, BackFromTheQuitDialogKeepsTheListAndItsCurrentRow) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
    scan("A");
    han().Sprd_Han->setFocus();
    ASSERT_EQ(han().Sprd_Han->ActiveRow(), 1);  // not the last row, where a refill puts it
    setQuantity(1, "9");
    m_form->CmdEnd->setFocus();  // the user clicked 終了します
    answer({"no"});
    answerQuitDialog(QStringLiteral("T"));
    m_form->CmdEnd_Click();
    QApplication::setActiveWindow(m_form.get());  // as the window manager does
    QApplication::processEvents();
    ASSERT_FALSE(g_EndFlg);
    ASSERT_EQ(han().Sprd_Han->MaxRows(), 2);
    EXPECT_EQ(han().Sprd_Han->ActiveRow(), 1);
    EXPECT_EQ(han().Sprd_Han->GetText(2, 1), QStringLiteral("B"));
    EXPECT_EQ(han().Sprd_Han->GetText(4, 1), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), m_form->CmdEnd);
    QStringList colours;
    for (int r = 1; r <= 2; ++r) {
        han().Sprd_Han->setCol(1);
        han().Sprd_Han->setRow(r);
        colours << han().Sprd_Han->BackColor().name();
    }
    EXPECT_EQ(colours, (QStringList{"#c0c0c0", "#ffffff"}));
    EXPECT_EQ(han().txtbarhan->palette().color(QPalette::Base), QColor(255, 255, 255));
    answer({"yes", "ok"});
    han().cmdHanDelete_Click();
    EXPECT_EQ(value("SELECT Renban || HSeihinCD || Suuryou FROM HSeihinTB"),
              QStringLiteral("00001C3"));
}

TEST_F(DiscardedLinkEditTest, ADeleteAfterNoRenumbersWithTheStoredQuantities) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
    scan("A");
    setQuantity(2, "9");
    answer({"no"});
    m_form->SSTab_mas->setCurrentIndex(0);
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
    han().OptMode_Click(0);  // the list shown again from the page's lists
    han().Sprd_Han->SetActiveCell(4, 1);
    answer({"yes", "ok"});
    han().cmdHanDelete_Click();  // B goes, C moves up to number 1
    EXPECT_EQ(value("SELECT Renban || HSeihinCD || Suuryou FROM HSeihinTB"),
              QStringLiteral("00001C3"));
}

}  // namespace
