// Loading of the main window: partner and staff lists with their code arrays, captions and
// grid headers from OrvList.ini, default periods, and the hand-over when base data are missing.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <ostream>
#include <string>

#include "MainWindowFixture.h"
#include "platform/SpreadGrid.h"

namespace {

// Collects a combo box's entries in display order so a whole list can be checked in one assertion.
QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// The entry the list pages append last to each partner and staff combo, and the one they select
// after loading.
const QString All = QStringLiteral("（すべて）");

}  // namespace

// Adds nothing to the window fixture; each test opens the database and adds its own base data, so
// it can leave pieces out.
class FrmMainLoad : public MainWindowFixture {};

TEST_F(FrmMainLoad, FillsPartnerAndStaffListsWithTheirCodeArrays) {
    openDatabase();
    addPartner("S002", "仕入先二", true, false);
    addPartner("S001", "仕入先一", true, false);
    // S002 is added before S001 but listed after it: the lists follow the codes, not the order of
    // insertion, and B001 heads both partner lists.
    addPartner("B001", "両方", true, true);  // supplier and customer: in both lists
    addPartner("C001", "得意先一", false, true);
    addStaff("T002", "担当二");
    addStaff("T001", "担当一");
    addProduct("P001", "商品一");
    frmMain& f = loadForm();

    ASSERT_FALSE(f.g_MasterNoData);
    EXPECT_EQ(items(f.Nyu->cmbSaki), QStringList({"両方", "仕入先一", "仕入先二"}));
    EXPECT_EQ(f.Nyu->cmbSaki->currentIndex(), 0);
    EXPECT_EQ(items(f.NL->cmbSaki), QStringList({"両方", "仕入先一", "仕入先二", All}));
    EXPECT_EQ(f.NL->cmbSaki->currentText(), All);
    // Each code array runs parallel to its list page's combo, so it ends with an empty code in the
    // slot of the trailing all entry; the registration combos have no such entry and start at
    // index 0, while the list combos start on the all entry.
    EXPECT_EQ(g_NyuSakiCD, QStringList({"B001", "S001", "S002", ""}));

    EXPECT_EQ(items(f.Syu->cmbSaki), QStringList({"両方", "得意先一"}));
    EXPECT_EQ(items(f.SL->cmbSaki), QStringList({"両方", "得意先一", All}));
    EXPECT_EQ(f.SL->cmbSaki->currentText(), All);
    EXPECT_EQ(g_SyuSakiCD, QStringList({"B001", "C001", ""}));

    EXPECT_EQ(items(f.cmbTantou), QStringList({"担当一", "担当二"}));
    EXPECT_EQ(f.cmbTantou->currentIndex(), 0);
    EXPECT_EQ(items(f.NL->cmbTantou), QStringList({"担当一", "担当二", All}));
    EXPECT_EQ(items(f.SL->cmbTantou), QStringList({"担当一", "担当二", All}));
    EXPECT_EQ(f.NL->cmbTantou->currentText(), All);
    EXPECT_EQ(f.SL->cmbTantou->currentText(), All);
    EXPECT_EQ(g_TanCD, QStringList({"T001", "T002", ""}));
    // A full set of base data shows no message box at all.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FrmMainLoad, CaptionsAndGridHeadersComeFromTheLayoutFile) {
    openDatabase();
    addBaseData();
    frmMain& f = loadForm();
    c_ListIniFileIO& ini = *g_ListIniFileIO;

    // The installed words give the window's own texts back.
    const char* tabs[] = {" 入荷商品 登録 ", " 出荷商品 登録 ", " 在庫商品 一覧 ",
                          " 入荷商品 一覧 ", " 出荷商品 一覧 "};
    // The default layout words rebuild the designer's tab texts, so the tabs are compared with
    // fixed strings while the titles are compared with the layout reader.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(f.SSTab->tabText(k), QString::fromUtf8(tabs[k])) << k;
        EXPECT_EQ(f.lblTitle[k]->text(), ini.MainLabel(k)) << k;
    }
    // Frame titles join layout words with fixed spaces and brackets; the expected strings repeat
    // that joining piece by piece.
    EXPECT_EQ(f.Nyu->fraSaki->title(), " " + ini.SprdMainInp(7) + " 名称 ");
    EXPECT_EQ(f.Syu->fraSaki->title(), " " + ini.SprdMainOut(7) + " 名称 ");
    EXPECT_EQ(f.Nyu->fraData->title(), " 【 " + ini.MainTab(0) + " 】 情報 ");
    EXPECT_EQ(f.Syu->fraData->title(), " 【 " + ini.MainTab(1) + " 】 情報 ");
    EXPECT_EQ(f.Zai->fraZWhere->title(), " " + ini.MainTab(2) + " 状況の確認 ");
    EXPECT_EQ(f.Zai->fraStockData->title(), " " + ini.MainTab(2) + "数 ");
    EXPECT_EQ(f.NL->fraWhere->title(), " 【 " + ini.MainTab(3) + " 】 明細 表示条件 ");
    EXPECT_EQ(f.SL->fraWhere->title(), " 【 " + ini.MainTab(4) + " 】 明細 表示条件 ");
    EXPECT_EQ(f.NL->fraList->title(), " 【 " + ini.MainTab(3) + " 】 明細 ");
    EXPECT_EQ(f.SL->fraList->title(), " 【 " + ini.MainTab(4) + " 】 明細 ");
    EXPECT_EQ(f.NL->lblSyouhin_M->text(), ini.SprdMainInHyou(2));
    EXPECT_EQ(f.NL->lblSaki->text(), ini.SprdMainInHyou(3));
    EXPECT_EQ(f.NL->lblTantou->text(), ini.SprdMainInHyou(9));
    EXPECT_EQ(f.SL->lblSyouhin_M->text(), ini.SprdMainOutHyou(2));
    EXPECT_EQ(f.SL->lblSaki->text(), ini.SprdMainOutHyou(3));
    EXPECT_EQ(f.SL->lblTantou->text(), ini.SprdMainOutHyou(9));

    // Pairs each grid with the layout reader's accessor for its header words, called below through
    // a member pointer.
    const std::pair<SpreadGrid*, QString (c_ListIniFileIO::*)(int)> grids[] = {
        {f.Nyu->Sprd, &c_ListIniFileIO::SprdMainInp},
        {f.Syu->Sprd, &c_ListIniFileIO::SprdMainOut},
        {f.Zai->Sprd_Zai, &c_ListIniFileIO::SprdMainZai},
        {f.NL->Sprd, &c_ListIniFileIO::SprdMainInHyou},
        {f.SL->Sprd, &c_ListIniFileIO::SprdMainOutHyou},
    };
    // Expected column counts, in the same order as the grids; the ASSERT stops before headers past
    // a wrong width are read.
    const int columns[] = {17, 17, 10, 13, 14};
    int i = 0;
    for (const auto& [grid, header] : grids) {
        ASSERT_EQ(grid->MaxCols(), columns[i++]) << grid->objectName().toStdString();
        // Headers sit in row 0 and columns count from 1 up to MaxCols.
        for (int c = 1; c <= grid->MaxCols(); ++c)
            EXPECT_EQ(grid->GetText(c, 0), (ini.*header)(c))
                << grid->objectName().toStdString() << " column " << c;
    }
    // Ties the comparison to a real word, so a grid and a layout that both gave empty texts could
    // not pass.
    EXPECT_EQ(f.Nyu->Sprd->GetText(1, 0), QStringLiteral("コード"));
}

TEST_F(FrmMainLoad, ChangedLayoutWordsReachTheWindow) {
    // Words edited in the layout file show up, pieces joined exactly as the window joins them.
    editListIni([](QString& text) {
        // Only the value of the Tab0 key changes; both the tab text and the data frame title pick
        // it up.
        text.replace(QStringLiteral("Tab0=入荷商品"), QStringLiteral("Tab0=受入"));
    });

    openDatabase();
    addBaseData();
    frmMain& f = loadForm();
    EXPECT_EQ(f.SSTab->tabText(0), QStringLiteral(" 受入 登録 "));
    EXPECT_EQ(f.Nyu->fraData->title(), QStringLiteral(" 【 受入 】 情報 "));
}

TEST_F(FrmMainLoad, LayoutWithoutGridHeadersKeepsTheWindowsOwnTexts) {
    editListIni([](QString& text) {
        const int at = text.indexOf(QStringLiteral("[SprdMain_Inp]"));
        ASSERT_GE(at, 0);
        // The search starts at the section header, so only that section's first header key is
        // renamed; 5 is the length of "Col1=".
        text.replace(text.indexOf(QStringLiteral("Col1="), at), 5, QStringLiteral("Xol1="));
    });

    openDatabase();
    addBaseData();
    frmMain& f = loadForm();
    // A broken layout is not taken for missing base data.
    EXPECT_FALSE(f.g_MasterNoData);
    // The whole layout step is dropped: tabs, frames and titles keep the designer's texts, the
    // input grid's header is empty and the stock grid keeps its own header, trailing space
    // included.
    EXPECT_EQ(f.SSTab->tabText(0), QStringLiteral(" 入荷商品 登録 "));
    EXPECT_EQ(f.Nyu->fraSaki->title(), QStringLiteral(" 入荷先 "));
    EXPECT_EQ(f.lblTitle[3]->text(), QStringLiteral("入荷商品一覧画面"));
    EXPECT_EQ(f.Nyu->Sprd->GetText(1, 0), QString());
    EXPECT_EQ(f.Zai->Sprd_Zai->GetText(1, 0), QStringLiteral("コード "));
    EXPECT_EQ(f.SSTab->currentIndex(), 0);
    // The periods are still set: that step comes first.
    EXPECT_EQ(f.Nyu->period->yyyy_F->text(), QStringLiteral("2005"));
    // No message box reports the damaged layout.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FrmMainLoad, DefaultPeriodsRunFromTheBusinessDateToToday) {
    openDatabase();
    addBaseData();
    frmMain& f = loadForm();  // business date 2005-03-31, today 2005-04-01
    // The start boxes of the four pages with periods; the stock page has none.
    const QLineEdit* starts[][3] = {
        {f.Nyu->period->yyyy_F, f.Nyu->period->mm_F, f.Nyu->period->dd_F},
        {f.Syu->period->yyyy_F, f.Syu->period->mm_F, f.Syu->period->dd_F},
        {f.NL->period->yyyy_F, f.NL->period->mm_F, f.NL->period->dd_F},
        {f.SL->period->yyyy_F, f.SL->period->mm_F, f.SL->period->dd_F}};
    const QLineEdit* ends[][3] = {{f.Nyu->period->yyyy_T, f.Nyu->period->mm_T, f.Nyu->period->dd_T},
                                  {f.Syu->period->yyyy_T, f.Syu->period->mm_T, f.Syu->period->dd_T},
                                  {f.NL->period->yyyy_T, f.NL->period->mm_T, f.NL->period->dd_T},
                                  {f.SL->period->yyyy_T, f.SL->period->mm_T, f.SL->period->dd_T}};
    for (int p = 0; p < 4; ++p) {
        // Year, month and day boxes joined give yyyymmdd: starts take the business date, ends take
        // today.
        EXPECT_EQ(starts[p][0]->text() + starts[p][1]->text() + starts[p][2]->text(), "20050331");
        EXPECT_EQ(ends[p][0]->text() + ends[p][1]->text() + ends[p][2]->text(), "20050401");
    }
    // The today labels of the stock and both recording pages use the year-month-day form with zero
    // padding.
    for (const QLabel* l : {f.Zai->lblZToday, f.Nyu->lblToday, f.Syu->lblToday})
        EXPECT_EQ(l->text(), QStringLiteral("2005年04月01日"));
}

TEST_F(FrmMainLoad, LoadingLeavesTheLastPageCurrentWithItsFlags) {
    openDatabase();
    addBaseData();
    frmMain& f = loadForm();
    // Loading ends on the last page.
    EXPECT_EQ(f.SSTab->currentIndex(), 4);
    EXPECT_FALSE(f.m_NInit);  // page 0 was never entered by a switch
    EXPECT_TRUE(f.m_SInit);   // the switch to page 1 ran its first visit
    EXPECT_TRUE(f.m_NLInit);
    EXPECT_TRUE(f.m_SLInit);
    // No unsaved changes are flagged on either recording page after loading.
    EXPECT_FALSE(f.m_ChgInp);
    EXPECT_FALSE(f.m_ChgOut);
    // Only page 4's frame is enabled and its title shown; isVisibleTo is used because the window
    // is not yet shown.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(f.tabfram[k]->isEnabled(), k == 4) << k;
        EXPECT_EQ(f.lblTitle[k]->isVisibleTo(&f), k == 4) << k;
    }
}

namespace {

// One case: which kinds of base data exist and the titles of the boxes expected, in order.
struct MissingBaseData {
    const char* name;
    bool supplier, customer, staff, product;
    QStringList titles;
};
// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const MissingBaseData& m, std::ostream* os) { *os << m.name; }

// The first case lacks both suppliers and products yet reports only the supplier error, since
// loading stops at the first failed step; in the last, products alone are missing and the product
// box is shown while the hand-over flag is still set.
const MissingBaseData missingBaseData[] = {
    {"NoSupplierAndNoProduct", false, true, true, false, {"入荷先の未登録エラー"}},
    {"NoCustomer", true, false, true, true, {"出荷先の未登録エラー"}},
    {"NoStaff", true, true, false, true, {"担当者の未登録エラー"}},
    {"NoProductYes", true, true, true, false, {"商品の未登録"}},
};

class FrmMainLoadMissingBaseData : public FrmMainLoad,
                                   public ::testing::WithParamInterface<MissingBaseData> {};

// Every case sets the hand-over flag and shows exactly its listed boxes.
TEST_P(FrmMainLoadMissingBaseData, IsReportedInOrderAndHandsOver) {
    const MissingBaseData& c = GetParam();
    openDatabase();
    if (c.supplier) addPartner("S001", "仕入先一", true, false);
    if (c.customer) addPartner("C001", "得意先一", false, true);
    if (c.staff) addStaff("T001", "担当一");
    if (c.product) addProduct("P001", "商品一");
    frmMain& f = loadForm();
    EXPECT_TRUE(f.g_MasterNoData);
    EXPECT_EQ(boxTitles(), c.titles);
    // Nothing past the failed step: the window keeps its own texts.
    EXPECT_EQ(f.SSTab->tabText(0), QStringLiteral(" 入荷商品 登録 "));
}

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(EachKind, FrmMainLoadMissingBaseData, ::testing::ValuesIn(missingBaseData),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Both partners exist, so both recording combos are filled with their one entry before the missing
// staff stops the load.
TEST_F(FrmMainLoad, NoStaffComesAfterBothPartnerListsWereFilled) {
    openDatabase();
    addPartner("S001", "仕入先一", true, false);
    addPartner("C001", "得意先一", false, true);
    frmMain& f = loadForm();
    EXPECT_TRUE(f.g_MasterNoData);
    EXPECT_EQ(f.Nyu->cmbSaki->count(), 1);
    EXPECT_EQ(f.Syu->cmbSaki->count(), 1);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].icon, "critical");
    // The message text is compared exactly, full-width spaces and CRLF breaks included.
    EXPECT_EQ(b[0].text, QStringLiteral("担当者が登録されていません。　　　\r\n\r\n"
                                        "　　最低でも１件は 登録して下さい。\r\n\r\n"
                                        "　　【 ミルカＱＺ 】　　を終了して\r\n"
                                        "　　【 基本情報 登録 】を起動します。　　　"));
}

TEST_F(FrmMainLoad, NoProductsAnsweredNoLoadsTheWholeWindow) {
    // The message box stub answers "no"; the reset makes it read the answer again.
    qputenv("ORV_MSGBOX_ANSWERS", "no");
    MsgBoxResetAnswers();
    openDatabase();
    addPartner("S001", "仕入先一", true, false);
    addPartner("C001", "得意先一", false, true);
    addStaff("T001", "担当一");
    frmMain& f = loadForm();
    // Answering no to the product question continues the load instead of handing over.
    EXPECT_FALSE(f.g_MasterNoData);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, "商品の未登録");
    EXPECT_EQ(b[0].icon, "exclamation");
    EXPECT_EQ(b[0].buttons, "yesno");
    EXPECT_EQ(b[0].text, QStringLiteral("商品が登録されていません。\r\n\r\n"
                                        "　　最低でも１件は 登録しないと\r\n"
                                        "　　入出荷できません。\r\n\r\n"
                                        "　　【 ミルカＱＺ 】　　を終了して\r\n"
                                        "　　【 基本情報 登録 】を起動しますか？　　　　"));
    // The layout words reached the window, so the steps after the question ran.
    EXPECT_EQ(f.Nyu->fraData->title(), " 【 " + g_ListIniFileIO->MainTab(0) + " 】 情報 ");
    EXPECT_EQ(f.Nyu->Sprd->GetText(1, 0), g_ListIniFileIO->SprdMainInp(1));
}

// The start-up opens the reader once the base data are there, before the first search (the
// shipping page's, while loading), whose question about a large result may wait for the user;
// without base data it opens nothing.
TEST_F(FrmMainLoad, TheStepBeforeTheSearchesRunsBeforeTheirQuestionAndOnlyWithBaseData) {
    openDatabase();
    addPartner("S001", "仕入先一", true, false);
    addPartner("C001", "得意先一", false, true);
    addProduct("P001", "商品一");
    int calls = 0;
    qsizetype boxesThen = -1;
    // Loads through Form_Load with a callback for the step before the searches, counting its calls
    // and the boxes shown at that moment.
    const auto load = [&] {
        m_form = std::make_unique<frmMain>();
        SetMainForm(m_form.get());
        m_form->Form_Load([&] {
            ++calls;
            boxesThen = boxes().size();
        });
    };
    // Staff are missing, so the callback never runs.
    load();  // no staff
    EXPECT_TRUE(m_form->g_MasterNoData);
    EXPECT_EQ(calls, 0);

    addStaff("T001", "担当一");
    // A recursive query inserts 1001 shipments dated the business date, each with its own time and
    // InpDate, enough for the shipping page's search to ask about showing a large result.
    g_DBCtl->SQLData(QStringLiteral(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 1001) "
        "INSERT INTO OutTB (Code, Name, SyuSuu, SyuPrice, SyuNebiki, RHenkyaku, FHenkyaku, "
        "Unit, Bikou, SyuDate, SyuTime, InpDate, UpdDate) SELECT 'P001', '商品一', '0000001', "
        "'0000100', '0000000', '0000000', '0000000', '個', '', '20050331', printf('%06d', i), "
        "printf('20050331%06d', i), '' FROM k"));
    ASSERT_EQ(g_DBCtl->Status(), 0);
    g_DBCtl->DBCommite();
    // Drops the first load's box log so only the second load's boxes are counted.
    QFile::remove(boxLog());
    qputenv("ORV_MSGBOX_ANSWERS", "no");
    MsgBoxResetAnswers();
    load();
    EXPECT_FALSE(m_form->g_MasterNoData);
    EXPECT_EQ(calls, 1);
    // No box was open when the callback ran, so it came before the search's question.
    EXPECT_EQ(boxesThen, 0);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("表示の確認")});
}
