// Master's main window: loading its texts, the unsaved-edit question on page switch, exit and
// hand-over, and the reader port page.
#include "tests/QuitDialogAnswer.h"
#include "tests/master/MasterFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "master/PortPage.h"

namespace {

// Each case starts from the fixture's setup; the helpers below build on showForm, which creates
// m_form.
class frmMasterTest : public MasterFixture {
protected:
    // Leaves page 0 with an unsaved edit: product P1 is stored as 一, entered on the grid, then
    // cell (2, 1) is changed to いち, so Changed() is true before any page switch.
    void editedProduct() {
        addProduct("P1", "一");
        showForm();
        enter(0, QStringLiteral("P1"));
        edit(0, 2, 1, QStringLiteral("いち"));
        ASSERT_TRUE(list(0).Changed());
    }
    // Dereferences m_form, so it is valid only after showForm; the Port page is cast to PortPage
    // to reach its combo box.
    PortPage& port() { return *static_cast<PortPage*>(m_form->page(frmMaster::Port)); }
};

TEST_F(frmMasterTest, LoadSetsCaptionsFromTheListLayout) {
    showForm();
    EXPECT_EQ(m_form->windowTitle(),
              QStringLiteral(" 基本情報 登録  　【 マスタ管理 】　　Orvane System Co.,Ltd."));
    EXPECT_EQ(m_form->SSTab_mas->tabText(0), QStringLiteral("　取扱商品　"));
    EXPECT_EQ(m_form->SSTab_mas->tabText(4), QStringLiteral("バーコード設定"));
    EXPECT_EQ(list(0).Frame_title->title(), QStringLiteral("　【 取扱商品 】 一覧　"));
    // Column 2's header on list 2 comes from the list ini through SprdMasKyk(2), not from the
    // design.
    EXPECT_EQ(list(2).Sprd->GetText(2, 0), g_ListIniFileIO->SprdMasKyk(2));
    EXPECT_EQ(m_form->lblTabComment->text(),
              QStringLiteral("入出荷／在庫管理する「取扱商品」を登録します。"));
    // Only the current page's title label shows: page 0's is visible, page 2's is not.
    EXPECT_TRUE(m_form->lblTitle[0]->isVisible());
    EXPECT_FALSE(m_form->lblTitle[2]->isVisible());
}

TEST_F(frmMasterTest, WithoutTheFirstProductHeaderTheDesignTextsStay) {
    QFile ini(m_orvPath + QStringLiteral("/Ini/OrvList.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    // The header line is removed in both its CRLF and LF forms, so the ini loses it whichever line
    // ending it was written with.
    text.replace(QStringLiteral("[SprdMas_Inp]\r\nCol1=コード"), QStringLiteral("[SprdMas_Inp]"));
    text.replace(QStringLiteral("[SprdMas_Inp]\nCol1=コード"), QStringLiteral("[SprdMas_Inp]"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
    ini.close();
    showForm();
    EXPECT_EQ(m_form->SSTab_mas->tabText(2), QStringLiteral("　顧客情報　"));
    EXPECT_EQ(list(0).Sprd->GetText(1, 0), QStringLiteral("コード "));
    EXPECT_EQ(list(3).Sprd->GetText(2, 0), QStringLiteral("担当者名 "));
    EXPECT_EQ(list(0).Frame_title->title(), QStringLiteral("取扱商品一覧"));
    EXPECT_EQ(m_form->CurrentPage(), 0);
}

TEST_F(frmMasterTest, LeavingAPageWithEditsAsksYesNoCancel) {
    editedProduct();
    // Cancel: back on page 0, the grid has the focus, the code box is enabled but unfocused.
    answer({"cancel"});
    m_form->SSTab_mas->setCurrentIndex(2);
    // Processing events lets the question raised by the tab change run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("基本情報 登録")});
    EXPECT_TRUE(boxes()[0]["text"].toString().startsWith(
        QStringLiteral("　　「 取扱商品 」が変更されています。")));
    EXPECT_EQ(boxes()[0]["buttons"].toString(), QStringLiteral("yesnocancel"));
    EXPECT_EQ(m_form->CurrentPage(), 0);
    EXPECT_TRUE(list(0).txtbar->isEnabled());
    EXPECT_FALSE(list(0).txtbar->hasFocus());
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_TRUE(list(0).Changed());

    // No: the edit is dropped; the row shows and holds the stored name again.
    answer({"no"});
    // With No the switch goes through and the edit is dropped, in the grid and in the database
    // alike.
    m_form->SSTab_mas->setCurrentIndex(3);
    EXPECT_EQ(m_form->CurrentPage(), 3);
    EXPECT_FALSE(list(0).Changed());
    EXPECT_EQ(list(0).Sprd->GetText(2, 1), QStringLiteral("一"));
    EXPECT_EQ(value("SELECT Name FROM Master"), QStringLiteral("一"));

    // Yes: the update runs without its own question.
    m_form->SSTab_mas->setCurrentIndex(0);
    edit(0, 4, 1, QStringLiteral("7"));
    // Removing the box log makes boxTitles list only this switch's boxes: the question, then the
    // update's completion box.
    QFile::remove(boxLog());
    answer({"yes", "ok"});
    m_form->SSTab_mas->setCurrentIndex(2);
    EXPECT_EQ(boxTitles(),
              (QStringList{QStringLiteral("基本情報 登録"), QStringLiteral("更新の完了")}));
    EXPECT_EQ(value("SELECT Name||NyuSuu FROM Master"), QStringLiteral("一7"));
    EXPECT_EQ(m_form->CurrentPage(), 2);
}

// Cancel on the unsaved-edit question stops the hand-over before any global flag is set; No lets
// it go on.
TEST_F(frmMasterTest, HandOverCancelledByTheQuestionKeepsMasterRunning) {
    editedProduct();
    answer({"cancel"});
    m_form->cmdMirk_Click();
    EXPECT_FALSE(g_MainStart);
    EXPECT_FALSE(g_EndFlg);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(m_form->isEnabled());
    // Answered No, the hand-over goes on without the quit dialog.
    answer({"no"});
    m_form->cmdMirk_Click();
    EXPECT_TRUE(g_MainStart);
    EXPECT_TRUE(g_EndFlg);
    EXPECT_FALSE(m_form->isVisible());
}

// The first quit-dialog answer backs out and keeps page 0; the second lets the exit set g_EndFlg
// without starting the main program.
TEST_F(frmMasterTest, ExitWithEditsAnsweredNoThenBackingOutKeepsTheProgram) {
    editedProduct();
    answer({"no"});
    answerQuitDialog(QStringLiteral("T"));
    m_form->CmdEnd_Click();
    EXPECT_FALSE(g_EndFlg);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_EQ(m_form->CurrentPage(), 0);
    answerQuitDialog(QStringLiteral("P"));
    m_form->CmdEnd_Click();
    EXPECT_TRUE(g_EndFlg);
    EXPECT_FALSE(g_MainStart);
}

// Stored port 2 selects ＣＯＭ２; choosing index 2 writes port 3, so the stored number is the index
// plus one, both in the file and in g_IniFileIO.
TEST_F(frmMasterTest, PortPageShowsAndStoresThePort) {
    writeSystemIni(QStringLiteral("2"));
    showForm();
    m_form->SSTab_mas->setCurrentIndex(4);
    EXPECT_EQ(port().ComboCom->currentText(), QStringLiteral("ＣＯＭ２"));
    port().ComboCom->setCurrentIndex(2);
    EXPECT_TRUE(systemIni().contains(QStringLiteral("CommPortNo=3")));
    EXPECT_EQ(g_IniFileIO->CommPortNo(), QStringLiteral("3"));
}

TEST_F(frmMasterTest, StoredPortOutsideOneToFourSelectsAndWritesNothing) {
    for (const char* stored : {"7", "0", "", "x"}) {
        SCOPED_TRACE(stored);
        // Resetting g_IniFileIO makes each case read the system ini just written instead of an
        // earlier case's values.
        g_IniFileIO.reset();
        writeSystemIni(QString::fromLatin1(stored));
        const QString before = systemIni();
        showForm();
        m_form->SSTab_mas->setCurrentIndex(4);
        EXPECT_EQ(port().ComboCom->currentIndex(), -1);
        // The file is compared as a whole, so showing the page must leave an out-of-range value
        // unrewritten.
        EXPECT_EQ(systemIni(), before);
        // Dropping the form lets the next case's showForm build a fresh one from its own ini.
        m_form.reset();
    }
}

}  // namespace
