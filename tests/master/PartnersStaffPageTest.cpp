// The partners and staff pages: what tells them from the products page.
#include "tests/master/MasterFixture.h"

#include <QLineEdit>

namespace {

// Tests the partners page (list 2) and the staff page (list 3) of the master form, driving each
// page's spread grid and its handlers directly. The helpers reach a page's grid and its row count,
// and send one key press through the page's key handler. Each test seeds tables, shows the form
// and enters a code through the fixture. It then sets cells, fires change or button handlers and
// checks the stored rows, the grid and the message box titles. In these tests the grid's last row,
// MaxRows, is the entry row.
class PartnersStaffPageTest : public MasterFixture {
protected:
    SpreadGrid& grid(int page) { return *list(page).Sprd; }
    int rows(int page) { return grid(page).MaxRows(); }
    // Row 1 is made active at the column so the handler filters for that column. The handler may
    // rewrite the key through its reference, with 0 meaning refused, and the result is passed out
    // through out.
    void typeKey(int page, int col, int key, int* out) {
        grid(page).SetActiveCell(col, 1);
        int k = key;
        list(page).Sprd_KeyPress(k);
        *out = k;
    }
};

TEST_F(PartnersStaffPageTest, PartnerRegisteredAsSupplierAndCustomer) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(2);
    enter(2, QStringLiteral("K1"));
    const int row = rows(2);
    EXPECT_EQ(grid(2).cellValue(7, row), QStringLiteral("1"));  // a new entry row: both ticked
    EXPECT_EQ(grid(2).cellValue(8, row), QStringLiteral("1"));
    // An empty name is refused after the duplicate test.
    list(2).Sprd_Change(10, row);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("未入力エラー")});
    EXPECT_EQ(grid(2).ActiveCol(), 2);
    grid(2).SetText(2, row, QStringLiteral("取引先"));
    grid(2).SetText(5, row, QStringLiteral("03-1234"));
    list(2).Sprd_Change(10, row);
    // NyuKyk and SyuKyk read "11" because a new entry row has both boxes ticked.
    EXPECT_EQ(value("SELECT Name||'|'||Tel||'|'||NyuKyk||SyuKyk||'|'||ifnull(Url,'') FROM "
                    "KokyakuTB WHERE Code='K1'"),
              QStringLiteral("取引先|03-1234|11|"));
    // The registered row gets number 1 in column 11. rows(2) then points at a fresh entry row,
    // again ticked.
    EXPECT_EQ(grid(2).GetText(11, row), QStringLiteral("1"));
    EXPECT_EQ(grid(2).cellValue(7, rows(2)), QStringLiteral("1"));

    // Duplicate code: refused even with an empty name.
    grid(2).SetText(1, rows(2), QStringLiteral("k1"));
    list(2).Sprd_Change(10, rows(2));
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("キーの重複エラー"));
    EXPECT_EQ(count("KokyakuTB"), 1);
}

TEST_F(PartnersStaffPageTest, PartnerEditsNameComesBackOthersMayBeEmptied) {
    insert("KokyakuTB", {"Code", "Name", "Address", "Fax", "NyuKyk", "SyuKyk", "Url"},
           {"K1", "一", "東京", "03", "1", "0", "http://x"});
    showForm();
    enter(2, QStringLiteral("K1"));
    edit(2, 2, 1, QString());
    EXPECT_EQ(grid(2).GetText(2, 1), QStringLiteral("一"));
    edit(2, 4, 1, QString());
    edit(2, 6, 1, QString());
    edit(2, 8, 1, QStringLiteral("1"));
    answer({"yes", "ok"});
    list(2).cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name||'|'||Address||'|'||Fax||'|'||NyuKyk||SyuKyk||'|'||Url FROM "
                    "KokyakuTB"),
              QStringLiteral("一|||11|http://x"));  // columns the page never shows stay
}

TEST_F(PartnersStaffPageTest, PartnerKeyFilters) {
    showForm();
    struct Case {
        int col, key, kept;
    };
    // A kept value of 0 means refused. For example, column 3 drops '.' but keeps '1', and the code
    // column drops a quote that the name column keeps.
    const Case cases[] = {{3, '.', 0},   {3, '1', '1'},  {5, 'a', 0},  {5, '(', '('},
                          {6, '-', '-'}, {6, ' ', 0},    {1, '\'', 0}, {1, '*', '*'},
                          {9, '.', '.'}, {2, '\'', '\''}};
    for (const Case& c : cases) {
        int out = -1;
        typeKey(2, c.col, c.key, &out);
        EXPECT_EQ(out, c.kept) << c.col << " " << c.key;
    }
}

TEST_F(PartnersStaffPageTest, PartnerDeleteAsksOnceAndRenumbers) {
    for (const char* code : {"K1", "K2", "K3"})
        insert("KokyakuTB", {"Code", "Name", "NyuKyk", "SyuKyk"}, {code, code, "1", "0"});
    insert("InpTB", {"InpDate", "NyuSakiCD"}, {"20050101000001", "K1"});
    showForm();
    enter(2, QStringLiteral("K*"));
    // With "K*" all three partners are listed, and column 11's header carries the ▽ mark.
    EXPECT_EQ(grid(2).GetText(11, 0), QStringLiteral("▽ ") + g_ListIniFileIO->SprdMasKyk(11));
    grid(2).SetActiveCell(2, 1);
    answer({"yes", "ok"});
    // K1 has a row in InpTB, yet only one confirmation and one completion box appear. Row 1, now
    // K2, is renumbered to 1.
    list(2).cmdDelete_Click();
    EXPECT_EQ(boxTitles(),
              (QStringList{QStringLiteral("削除の確認"), QStringLiteral("削除の完了")}));
    EXPECT_EQ(count("KokyakuTB"), 2);
    EXPECT_EQ(grid(2).GetText(11, 1), QStringLiteral("1"));
    edit(2, 2, 2, QStringLiteral("三"));
    answer({"yes", "ok"});
    list(2).cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM KokyakuTB WHERE Code='K3'"), QStringLiteral("三"));
    // Sorting the supplier column puts ticked rows first, ties by code.
    edit(2, 7, 1, QStringLiteral("0"));
    // With K2 unticked, sorting on column 7 puts K3, the only ticked row, first.
    list(2).Sprd_Click(7, 0);
    EXPECT_EQ(grid(2).GetText(1, 1), QStringLiteral("K3"));
    EXPECT_EQ(grid(2).GetText(1, 0), QStringLiteral("▽ ") + g_ListIniFileIO->SprdMasKyk(1));
}

TEST_F(PartnersStaffPageTest, StaffPasswordIsCarriedNeverShown) {
    insert("UsrTB", {"Code", "Name", "Pwd", "Bikou"}, {"U1", "一", "secret", ""});
    showForm();
    m_form->SSTab_mas->setCurrentIndex(3);
    enter(3, QStringLiteral("U1"));
    EXPECT_TRUE(grid(3).isColumnHidden(2));
    edit(3, 2, 1, QStringLiteral("いち"));
    edit(3, 4, 1, QStringLiteral("備考"));
    answer({"yes", "ok"});
    list(3).cmdUpdate_Click();
    // The update writes the name and remark and carries the stored password unchanged.
    EXPECT_EQ(value("SELECT Name||Pwd||Bikou FROM UsrTB"), QStringLiteral("いちsecret備考"));
    // A person registered here has no password.
    enter(3, QStringLiteral("U2"));
    grid(3).SetText(2, rows(3), QStringLiteral("二"));
    // Registering on the staff page is triggered from column 5. The new row stores no password and
    // gets number 2 in column 6.
    list(3).Sprd_Change(5, rows(3));
    EXPECT_EQ(value("SELECT '[' || ifnull(Pwd,'') || ']' FROM UsrTB WHERE Code='U2'"),
              QStringLiteral("[]"));
    EXPECT_EQ(grid(3).GetText(6, rows(3) - 1), QStringLiteral("2"));
    // Only the code column is filtered.
    int out = 0;
    // A quote is kept in column 4 and refused only in the code column.
    typeKey(3, 4, '\'', &out);
    EXPECT_EQ(out, '\'');
    typeKey(3, 1, '\'', &out);
    EXPECT_EQ(out, 0);
}

}  // namespace
