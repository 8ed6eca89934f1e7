#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <functional>

#include "common/FocusFrame.h"
#include "common/HandoffCsv.h"
#include "common/HandoffCustomer.h"
#include "invoxa/PrintMain.h"
#include "invoxa/frmVoucher.h"
#include "platform/Clock.h"
#include "platform/SpreadGrid.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/FileBytes.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/invoxa/VoucherFormTest.h"
#include "tests/platform/SpreadGridKeys.h"

namespace {

class frmVoucherTest : public VoucherFormTest {
protected:
    void SetUp() override {
        VoucherFormTest::SetUp();
        writeHandoff({kTitles,
                      {"A001", "ボルト", "1005", "2", "個", "10", "0", ""},
                      {"B002", "ナット", "1001", "1", "箱", "20", "0", ""}});
    }
};

TEST_F(frmVoucherTest, LoadFillsGridDiscountRowAndTotal) {
    ASSERT_TRUE(load());
    SpreadGrid* g = form->Spr_Print;
    ASSERT_EQ(g->MaxRows(), 3);
    EXPECT_EQ(cell(2, 0), "商品名");
    EXPECT_EQ(cell(7, 1), "2,110");
    EXPECT_EQ(cell(7, 2), "1,051");
    EXPECT_EQ(cell(2, 3), "（値引き）");
    EXPECT_EQ(cell(7, 3), "-30");
    g->setCol(2);
    g->setRow(3);
    EXPECT_EQ(g->ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(form->lblTotal->text(), "3,131");
    EXPECT_EQ(form->lblSumTax[1]->text(), "（出荷単価 ＋ 出荷単価 × 税率）× 個数");
    EXPECT_EQ(form->txtYYYY->text().size(), 4);
}

TEST_F(frmVoucherTest, SavedValuesWithFaultsLoadSafely) {
    setIni({{"Rpt_Tax", "ParTax", ""},
            {"Rpt_Tax", "MathTax", "7"},
            {"Rpt_Opt", "FontPich", "x"},
            {"Custom", "YouAddress", "東京都1-2-3"},
            {"Custom", "YouCode", "C001"}});
    ASSERT_TRUE(load());
    EXPECT_EQ(form->txtTax_Rate->text(), "0") << "no rate stored: 0 at the computation";
    EXPECT_TRUE(env.boxes().isEmpty());
    EXPECT_TRUE(form->optTax_Cal[0]->isChecked());
    EXPECT_EQ(form->cmbFont->currentText(), "大");
    EXPECT_EQ(form->txtKyk_Address->text(), "東京都１－２－３");
    EXPECT_EQ(cell(7, 1), "2,010");
    // A later hand-off must not put another customer's code on this voucher.
    setIni({{"Custom", "YouCode", "C999"}});
    EXPECT_EQ(form->snapshot().youCode, "C001");
}

// Closes the print dialog as soon as it shows, noting that it did.
class DialogCloser : public QObject {
public:
    bool shown = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == "frmPriCheck_Voucher") {
            shown = true;
            QMetaObject::invokeMethod(static_cast<QDialog*>(o), &QDialog::reject,
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

// Presses 印刷; true when the print dialog was shown (it is closed at once).
bool pressPrint(frmVoucher& form) {
    DialogCloser closer;
    qApp->installEventFilter(&closer);
    form.cmdPrint_Click();
    qApp->removeEventFilter(&closer);
    return closer.shown;
}

// A stored rate the box cannot hold is said once at the start; the box stays empty until the
// user types a rate, and only a rate the user typed is stored back. Until the amounts are
// computed with the user's rate, 印刷 asks for it and prints nothing at 0 %.
TEST_F(frmVoucherTest, AStoredRateTheBoxCannotHoldIsBoxedAndNotStoredBack) {
    const QString file = orv + "/Ini/OrvPrint.ini";
    const QString askRate =
        "税率 が 入力されていません。\r\n\r\n"
        "　「 税率 」 （ ０ ～ ９９ ） を 入力して　　　\r\n"
        "　「 合計(税込)の再計算 」 を した後に\r\n"
        "　再度、印刷して下さい。";
    for (const char* stored : {"１０", "5.5", "8.5", "100", "-5", "010", "abc"}) {
        SCOPED_TRACE(stored);
        QFile::remove(env.logPath());
        setIni({{"Rpt_Tax", "ParTax", stored}, {"Rpt_Opt", "PrinterOpt", "0"}});
        ASSERT_TRUE(load());
        auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(boxes[0]["icon"].toString(), "exclamation");
        EXPECT_EQ(boxes[0]["text"].toString(),
                  QString("保存されている 税率 「 %1 」 は 使用できません。　　　\r\n\r\n"
                          "　　 税率 （ ０ ～ ９９ ） を 入力して下さい。")
                      .arg(stored));
        EXPECT_EQ(form->txtTax_Rate->text(), "");
        EXPECT_EQ(cell(7, 1), "2,010") << "amounts without tax until a rate is given";
        form->show();
        form->activateWindow();

        // 印刷 names the box to fill and opens no print dialog.
        EXPECT_FALSE(pressPrint(*form));
        boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1]["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(boxes[1]["text"].toString(), askRate);
        EXPECT_TRUE(form->isEnabled());

        // Recomputing or reloading does not invent a rate.
        answers("yes,yes,yes");
        form->cmdCalTaxGoukei_Click();
        form->cmbFont->setCurrentText("小");
        form->cmbFont_Click();
        EXPECT_EQ(form->txtTax_Rate->text(), "");
        EXPECT_EQ(env.boxes().size(), 4) << "the rate box is not shown again";
        ASSERT_TRUE(form->entryValues().write(file));
        EXPECT_EQ(IniFile(file).getIniString("Rpt_Tax", "ParTax", ""), stored);

        // A typed rate counts once the amounts are computed with it.
        form->txtTax_Rate->setFocus();
        form->txtTax_Rate->insert("10");
        EXPECT_FALSE(pressPrint(*form)) << "the amounts are still without tax";
        EXPECT_EQ(env.boxes().size(), 5);
        answers("yes");
        form->cmdCalTaxGoukei_Click();
        EXPECT_EQ(cell(7, 1), "2,210");
        EXPECT_TRUE(pressPrint(*form));
        EXPECT_EQ(env.boxes().size(), 6) << "only the recompute question";
        ASSERT_TRUE(form->entryValues().write(file));
        EXPECT_EQ(IniFile(file).getIniString("Rpt_Tax", "ParTax", ""), "10");
    }
}

TEST_F(frmVoucherTest, MissingHandoffFileRefusesTheStart) {
    QFile::remove(orv + "/Ini/FileCsv.csv");
    EXPECT_FALSE(load());
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), " 情報の取得エラー");
    // The file it looked for is named: a hand-off left where an older installation kept it
    // (exe/FileCsv.csv) is not lost unsaid.
    EXPECT_EQ(boxes[0]["text"].toString(),
              "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
              "　　 「" +
                  orv +
                  "/Ini/FileCsv.csv」 が ありません。\r\n\r\n"
                  "　　 「伝票」 印刷を中止します。");
}

// Every file of a folder as it stands: name, inode, modification time and bytes.
QStringList folderState(const QString& folder) {
    QStringList state;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        const QString path = dir.filePath(name);
        ::lstat(QFile::encodeName(path).constData(), &st);
        const bool regular = S_ISREG(st.st_mode);
        state << QStringLiteral("%1 %2 %3.%4 %5")
                     .arg(name)
                     .arg(st.st_ino)
                     .arg(st.st_mtim.tv_sec)
                     .arg(st.st_mtim.tv_nsec)
                     .arg(regular ? QString::fromLatin1(bytesOf(path).toHex()) : QString());
    }
    return state;
}

// A start refused at the read writes nothing, not even the date of the start; a start that
// shows its voucher stamps it.
TEST_F(frmVoucherTest, ARefusedStartWritesNothing) {
    const QString csv = orv + "/Ini/FileCsv.csv";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no hand-off", [&] { QFile::remove(csv); }},
        {"a folder",
         [&] {
             QFile::remove(csv);
             QDir().mkdir(csv);
         }},
        {"undecodable bytes", [&] { writeFile(csv, "T,,,,,,,,\r\nA1,\x82\xFF,1,1,,,,,\r\n"); }},
        {"a figure beyond its cell",
         [&] {
             writeHandoff({kTitles, {"A9", "x", "1", "1", "個", "9000000000000000000", "0"}});
         }},
    };
    setIni({{"Rpt_Date", "RptDate", "20251231"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(csv).removeRecursively();
        c.make();
        const QStringList before = folderState(orv + "/Ini");
        EXPECT_FALSE(load());
        EXPECT_EQ(folderState(orv + "/Ini"), before);
    }
    QDir(csv).removeRecursively();
    writeHandoff({kTitles, {"A001", "ボルト", "1005", "2", "個", "10", "0", ""}});
    ASSERT_TRUE(load());
    EXPECT_EQ(IniFile(orv + "/Ini/OrvPrint.ini").getIniString("Rpt_Date", "RptDate", ""),
              Clock::today());
}

// A number beyond its cell refuses the hand-off with one box naming its line; nothing of the
// file is loaded, at the start or at a reload.
TEST_F(frmVoucherTest, HandedOverNumberBeyondItsCellRefusesTheFile) {
    const QStringList bad = {"A9", "ナット", "1", "1", "個", "9000000000000000000", "0", ""};
    writeHandoff({kTitles, {"A001", "ボルト", "1005", "2", "個", "0", "0", ""}, bad, bad});
    EXPECT_FALSE(load());
    auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), " 情報の取得エラー");
    EXPECT_EQ(boxes[0]["icon"].toString(), "critical");
    EXPECT_EQ(boxes[0]["text"].toString(),
              "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
              "　　 3 行目の 「 値引 」 9000000000000000000 は 範囲外の値です。\r\n\r\n"
              "　　 「伝票」 印刷を中止します。");

    // A reload fills the screen again with what the start read: a file written since (another
    // hand-off's, here one the screen would refuse) is not read.
    QFile::remove(env.logPath());
    setIni({{"Rpt_Opt", "FontPich", "大"}});
    writeHandoff({kTitles, {"A001", "ボルト", "1005", "2", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    writeHandoff({kTitles, {"B1", "x", "10000000000000", "10000000", "個", "0", "0", ""}});
    form->cmbFont->setCurrentText("小");
    answers("yes");
    form->cmbFont_Click();
    boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), "再設定の確認");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Spr_Print->MaxRows(), 1);
    EXPECT_EQ(cell(1, 1), "A001");
}

// A hand-off made after this voucher started (another station's) changes nothing of it: a
// reload shows the lines and the customer this Invoxa read, and a print takes them.
TEST_F(frmVoucherTest, AReloadShowsThePairThisInvoxaRead) {
    setIni({{"Custom", "YouCode", "C1"}, {"Custom", "YouCompany", "甲商事"}});
    writeHandoff({kTitles, {"A001", "ボルト", "100", "1", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    setIni({{"Custom", "YouCode", "C2"}, {"Custom", "YouCompany", "乙商事"}});
    writeHandoff({kTitles,
                  {"B1", "ナット", "10", "2", "個", "0", "0", ""},
                  {"B2", "座金", "5", "3", "個", "0", "0", ""}});
    form->cmbFont->setCurrentText("小");
    answers("yes");
    form->cmbFont_Click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Spr_Print->MaxRows(), 1);
    EXPECT_EQ(cell(1, 1), "A001");
    EXPECT_EQ(form->txtKyk_Name->text(), "甲商事");
    EXPECT_EQ(form->youCode(), "C1");
    const VoucherSnapshot s = form->snapshot();
    EXPECT_EQ(s.kykName, "甲商事");
    EXPECT_EQ(s.youCode, "C1");
}

// Amounts beyond the amount cell read "（桁落ち）", as does a total made with them; the
// cell holds nothing else and the voucher prints what the screen shows.
TEST_F(frmVoucherTest, AmountsBeyondTheCellReadOverflow) {
    const QString kOver = "（桁落ち）";
    setIni({{"Rpt_Tax", "ParTax", "99"}});
    const QStringList top = {"M1", "最大", "999999999", "999999999", "個", "0", "0", ""};
    writeHandoff({kTitles,
                  top,
                  top,
                  top,
                  top,
                  top,
                  {"S1", "小", "9999999", "10000001", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    SpreadGrid* g = form->Spr_Print;
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(cell(7, r), kOver) << r;
    g->setCol(7);
    g->setRow(1);
    EXPECT_EQ(g->CellType(), CellTypeStaticText) << "the user cannot type over it";
    EXPECT_EQ(g->Value(), kOver);
    EXPECT_EQ(cell(7, 6), kOver) << "9999999 x 10000001 is within only without tax";
    EXPECT_EQ(form->lblTotal->text(), kOver);
    const VoucherSnapshot printed = form->snapshot();
    EXPECT_EQ(printed.cell(1, 7), kOver);
    EXPECT_EQ(printed.total, kOver);

    // Without tax the last line fits; the total still holds the beyond lines.
    form->txtTax_Rate->setText("0");
    answers("yes");
    form->cmdCalTaxGoukei_Click();
    EXPECT_EQ(cell(7, 6), "99,999,999,999,999");
    g->setCol(7);
    g->setRow(6);
    EXPECT_EQ(g->CellType(), CellTypeNumber);
    EXPECT_EQ(form->lblTotal->text(), kOver);

    // Deleting the beyond lines one by one: the total is shown once none is left.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(form->lblTotal->text(), kOver) << k;
        g->SetActiveCell(1, 1);
        answers("yes");
        form->cmdDelete_Click();
    }
    ASSERT_EQ(g->MaxRows(), 1);
    EXPECT_EQ(form->lblTotal->text(), "99,999,999,999,999");

    // A smaller line recomputed into a former overflow row is a number cell again.
    g->SetText(4, 1, "1");
    answers("yes");
    form->cmdCalTaxGoukei_Click();
    EXPECT_EQ(cell(7, 1), "9,999,999");
    EXPECT_EQ(form->lblTotal->text(), "9,999,999");
}

// Figures handed over with decimals stand on the screen and the voucher exactly as Main
// handed them over, through the amounts, the discount row and the total.
TEST_F(frmVoucherTest, DecimalFiguresAreShownAndPrintedExactly) {
    setIni({{"Rpt_Tax", "ParTax", "0"}});
    writeHandoff({kTitles,
                  {"D1", "ボルト", "150", "2.5", "個", "0.5", "0", ""},
                  {"D2", "ナット", "150", "0.4", "個", "0.5", "0", ""},
                  {"D3", "座金", "0.25", "3", "個", "", "0", ""}});
    ASSERT_TRUE(load());
    SpreadGrid* g = form->Spr_Print;
    ASSERT_EQ(g->MaxRows(), 4);
    const struct {
        int col, row;
        const char* shown;
    } cells[] = {
        {4, 1, "2.5"},  {7, 1, "375"},  {4, 2, "0.4"},        {7, 2, "60"},
        {3, 3, "0.25"}, {7, 3, "0.75"}, {2, 4, "（値引き）"}, {7, 4, "-1"},
    };
    const VoucherSnapshot printed = form->snapshot();
    for (const auto& c : cells) {
        EXPECT_EQ(cell(c.col, c.row), QString::fromUtf8(c.shown)) << c.col << "," << c.row;
        EXPECT_EQ(printed.cell(c.row, c.col), QString::fromUtf8(c.shown)) << c.col << "," << c.row;
    }
    EXPECT_EQ(form->lblTotal->text(), "434.75");
    EXPECT_EQ(printed.total, "434.75");

    // With tax: 15 a unit on 150, none on 0.25 (0.025 truncated).
    form->txtTax_Rate->setText("10");
    answers("yes");
    form->cmdCalTaxGoukei_Click();
    EXPECT_EQ(cell(7, 1), "412.5");
    EXPECT_EQ(cell(7, 2), "66");
    EXPECT_EQ(cell(7, 3), "0.75");
    EXPECT_EQ(form->lblTotal->text(), "478.25");

    // A hand-typed amount with decimals counts whole in the total.
    g->setCol(7);
    g->setRow(3);
    g->setTypeNumberDecPlaces(2);
    g->SetText(7, 3, "1.25");
    form->Cal_TotalGoukei();
    EXPECT_EQ(form->lblTotal->text(), "478.75");
}

// A hand-off the screen cannot take as it stands is refused with one box naming its line.
TEST_F(frmVoucherTest, MalformedHandoffIsRefusedNamingTheLine) {
    const struct {
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {",\r\nA1,\"x,1,1,,,,,\r\n", "　　 2 行目の 引用符 「 \" 」 が 閉じていません。"},
        {"T,\x83\x65,,,,,,,\r\nA1,\x82\xFF,1,1,,,,,\r\n",
         "　　 2 行目に 文字として 読めない データ が あります。"},
        {"T,,,,,,,,\r\nA1,x,1,0.0000000001,,,,,\r\n",
         "　　 2 行目の 「 個数 」 0.0000000001 は 小数点以下 が 9 桁 を 超えています。"},
    };
    for (const auto& c : cases) {
        QFile::remove(env.logPath());
        QFile f(orv + "/Ini/FileCsv.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(load()) << c.said;
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1) << c.said;
        EXPECT_EQ(boxes[0]["title"].toString(), " 情報の取得エラー");
        EXPECT_EQ(boxes[0]["text"].toString(),
                  "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n" +
                      QString::fromUtf8(c.said) + "\r\n\r\n　　 「伝票」 印刷を中止します。");
    }
}

// At the window's own size the grid shows every column up to the amount whole, beside its
// scroll bar and with the widest amounts, and the size hint shows all its lines.
TEST_F(frmVoucherTest, OwnSizeShowsTheAmountColumnAndTheHintWhole) {
    setIni({{"Rpt_Tax", "ParTax", "0"}});
    QList<QStringList> lines = {kTitles};
    for (int i = 1; i <= 12; ++i)
        lines << QStringList{QString("P%1").arg(i, 12, 10, QChar('0')),
                             QString(17, QChar(u'品')),
                             "-999999999",
                             "-999999999",
                             "ケース",
                             "0",
                             "0",
                             "備考"};
    lines << QStringList{"M1", "x", "-9999999", "10000001", "個", "0", "0", ""};
    writeHandoff(lines);
    ASSERT_TRUE(load());
    form->show();
    QCoreApplication::processEvents();
    SpreadGrid* g = form->Spr_Print;
    EXPECT_EQ(cell(7, 13), "-99,999,999,999,999");
    ASSERT_TRUE(g->verticalScrollBar()->isVisible());
    EXPECT_TRUE(g->parentWidget()->rect().contains(g->geometry()));
    const int viewport = g->viewport()->width();
    for (int c = 1; c <= 7; ++c) {
        if (c == 6) continue;  // the hidden discount column
        const int left = g->columnViewportPosition(c - 1);
        EXPECT_GE(left, 0) << c;
        EXPECT_LE(left + g->columnWidth(c - 1), viewport) << "column " << c << " is cut";
    }

    QLabel* hint = form->lblFontComment;
    EXPECT_LE(hint->heightForWidth(hint->width()), hint->height()) << "the hint is cut";
    EXPECT_TRUE(hint->parentWidget()->contentsRect().contains(hint->geometry()));
    EXPECT_LE(hint->geometry().bottom(), form->cmdPrint->geometry().top());
    EXPECT_TRUE(
        form->cmdPrint->parentWidget()->contentsRect().contains(form->cmdPrint->geometry()));
}

TEST_F(frmVoucherTest, FullWidthBoxesDropTypedHalfWidthText) {
    ASSERT_TRUE(load());
    form->txtKyk_Name->clear();
    form->txtKyk_Name->insert("ＡＢＣabc");
    EXPECT_EQ(form->txtKyk_Name->text(), "ＡＢＣ");
    form->txtOnes_Tel->setText("03-1234");
    EXPECT_EQ(form->txtOnes_Tel->text(), "03-1234") << "telephone takes any text";
}

TEST_F(frmVoucherTest, RecomputeAndDeleteAskFirst) {
    ASSERT_TRUE(load());
    form->txtTax_Rate->setText("10");
    answers("no,yes");
    form->cmdCalTaxGoukei_Click();
    EXPECT_EQ(form->lblTotal->text(), "3,131") << "No changes nothing";
    form->cmdCalTaxGoukei_Click();
    EXPECT_EQ(cell(7, 1), "2,210");
    EXPECT_EQ(form->lblTotal->text(), "3,281");  // 2210 + 1101 - 30

    form->Spr_Print->SetActiveCell(1, 3);
    answers("yes");
    form->cmdDelete_Click();
    EXPECT_EQ(form->Spr_Print->MaxRows(), 2);
    EXPECT_EQ(form->lblTotal->text(), "3,311") << "deleting the discount row drops the discount";
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0]["title"].toString(), "再計算の確認");
    EXPECT_EQ(boxes[2]["title"].toString(), "削除の確認");
}

TEST_F(frmVoucherTest, BigSizeCutsTextsAndSmallReloadsOnYes) {
    setIni({{"Rpt_Opt", "FontPich", "小"}, {"Company", "MyCompany", QString(30, QChar(u'社'))}});
    writeHandoff({kTitles, {"A001", QString(28, QChar(u'名')), "100", "1", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    EXPECT_EQ(form->txtOnes_Name->text().size(), 30);
    EXPECT_EQ(cell(2, 1).size(), 28);
    form->cmbFont->setCurrentText("大");
    form->cmbFont_Click();
    EXPECT_EQ(form->txtOnes_Name->text().size(), 20);
    EXPECT_EQ(cell(2, 1).size(), 17) << "34 bytes";
    EXPECT_FALSE(form->txtOnes_Account2->isVisible());

    form->cmbFont->setCurrentText("小");
    answers("no");
    form->cmbFont_Click();
    EXPECT_EQ(form->txtOnes_Name->text().size(), 20) << "No keeps the cut text";
    answers("yes");
    form->cmbFont_Click();
    EXPECT_EQ(form->txtOnes_Name->text().size(), 30) << "Yes reloads";
    EXPECT_EQ(cell(2, 1).size(), 28);
    EXPECT_TRUE(form->txtOnes_Account2->isVisible());
}

// A unit is handed over whole, however long (another program may store more than the products
// page takes), at either size, through a change of size, and so it is printed; only what the
// user types into the cell keeps its six bytes.
TEST_F(frmVoucherTest, HandedOverUnitsAreKeptWholeAndTypedOnesKeepTheirLimit) {
    const QStringList units = {"カートン", "ケース入り箱", "ケース入り大箱箱", "ｹｰｽ入り大箱箱ﾎﾎ"};
    QList<QStringList> lines = {kTitles};
    for (const QString& unit : units)
        lines << QStringList{"P1", QString(28, QChar(u'名')), "100", "1", unit, "0", "0", ""};
    writeHandoff(lines);
    auto unitsKept = [&](const char* when) {
        SCOPED_TRACE(when);
        const VoucherSnapshot printed = form->snapshot();
        for (int row = 1; row <= units.size(); ++row) {
            EXPECT_EQ(cell(5, row), units[row - 1]);
            EXPECT_EQ(printed.cell(row, 5), units[row - 1]);
        }
    };
    for (const char* size : {"大", "小"}) {
        setIni({{"Rpt_Opt", "FontPich", size}});
        ASSERT_TRUE(load());
        unitsKept(size);
    }
    form->show();
    form->cmbFont->setCurrentText("大");
    form->cmbFont_Click();
    EXPECT_EQ(cell(2, 1).size(), 17) << "the name is cut to its 34 bytes";
    unitsKept("after 大");
    answers("yes");
    form->cmbFont->setCurrentText("小");
    form->cmbFont_Click();
    unitsKept("after 小 and the reload");

    SpreadGrid* g = form->Spr_Print;
    form->activateWindow();
    g->setFocus();
    g->SetActiveCell(5, 1);
    QApplication::processEvents();
    SpreadGridKeys::type("ダンボール");
    SpreadGridKeys::enter();
    EXPECT_EQ(cell(5, 1), "ダンボ") << "typed: six bytes";
}

TEST_F(frmVoucherTest, PrintButtonRefusals) {
    writeHandoff({kTitles});
    setIni({{"Rpt_Opt", "PrinterOpt", "1"},
            {"Rpt_Opt", "Sheet1Opt", "0"},
            {"Rpt_Opt", "Sheet2Opt", "0"}});
    ASSERT_TRUE(load());
    form->show();
    form->cmdPrint_Click();
    form->cmdInsert_Click();
    EXPECT_EQ(form->Spr_Print->MaxRows(), 1);
    form->cmdPrint_Click();
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]["title"].toString(), " 「伝票」 印刷");
    EXPECT_TRUE(boxes[0]["text"].toString().startsWith("印刷する情報がありません。"));
    EXPECT_TRUE(boxes[1]["text"].toString().startsWith("印刷する伝票が選択されていません。"));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(frmVoucherTest, InsertPutsABlankRowBelowTheActiveOne) {
    ASSERT_TRUE(load());
    form->Spr_Print->SetActiveCell(3, 1);
    form->cmdInsert_Click();
    ASSERT_EQ(form->Spr_Print->MaxRows(), 4);
    EXPECT_EQ(cell(1, 1), "A001");
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(cell(c, 2), "") << c;
    EXPECT_EQ(cell(1, 3), "B002");
    EXPECT_EQ(cell(2, 4), "（値引き）");
    EXPECT_EQ(form->Spr_Print->ActiveRow(), 2);
    EXPECT_EQ(form->lblTotal->text(), "3,131") << "nothing is recomputed";
}

TEST_F(frmVoucherTest, EntryValuesAreStoredInOneWrite) {
    ASSERT_TRUE(load());
    form->txtOnes_Name->setText("オルベイン");
    form->txtOnes_Usr->setText("山田");
    const PrintIniBatch values = form->entryValues();
    EXPECT_EQ(values.entries().size(), 23);
    const QString file = orv + "/Ini/OrvPrint.ini";
    ASSERT_TRUE(values.write(file));
    IniFile ini(file);
    EXPECT_EQ(ini.getIniString("Company", "MyCompany", ""), "オルベイン");
    EXPECT_EQ(ini.getIniString("Company", "MyTan ", ""), "山田");
    EXPECT_EQ(ini.getIniString("Rpt_Tax", "MathTax", ""), "0");
    EXPECT_EQ(ini.getIniString("Rpt_Opt", "FontPich", ""), "大");

    PrintIniBatch bad;
    bad.add("Company", "MyCompany", "new");
    bad.add("Company", "MyTel", "line\nbreak\n");
    EXPECT_FALSE(bad.write(file));
    EXPECT_EQ(ini.getIniString("Company", "MyCompany", ""), "オルベイン") << "all or nothing";
}

// A hand-off that carries its customer (Main could not store it) shows that customer, not
// the one the print ini still holds; the previous customer's contact person is not kept.
TEST_F(frmVoucherTest, CustomerCarriedInTheFileIsShown) {
    setIni({{"Custom", "YouCode", "C1"},
            {"Custom", "YouCompany", "前回商事"},
            {"Custom", "YouTan ", "佐藤"},
            {"Custom", "YouAddress", "大阪府"},
            {"Company", "MyTan ", "前任"}});
    const HandoffCustomer handed{"C2", "今回商事", "100-0001", "東京都1-2", "03-1", "03-2", "山田"};
    writeHandoff({kTitles, {"A001", "ボルト", "1005", "2", "個", "0", "0", ""}, handed.fields()});
    ASSERT_TRUE(load());
    EXPECT_TRUE(env.boxes().isEmpty());
    EXPECT_EQ(form->Spr_Print->MaxRows(), 1) << "the customer line is no item";
    EXPECT_EQ(form->txtKyk_Name->text(), "今回商事");
    EXPECT_EQ(form->txtKyk_Zip->text(), "100-0001");
    EXPECT_EQ(form->txtKyk_Address->text(), "東京都１－２");
    EXPECT_EQ(form->txtKyk_Tel->text(), "03-1");
    EXPECT_EQ(form->txtKyk_Fax->text(), "03-2");
    EXPECT_EQ(form->txtKyk_Usr->text(), "");
    EXPECT_EQ(form->txtOnes_Usr->text(), "山田");
    EXPECT_EQ(form->snapshot().youCode, "C2");

    // Without the line the print ini's customer is shown, as always.
    writeHandoff({kTitles, {"A001", "ボルト", "1005", "2", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    EXPECT_EQ(form->txtKyk_Name->text(), "前回商事");
    EXPECT_EQ(form->txtKyk_Usr->text(), "佐藤");
    EXPECT_EQ(form->snapshot().youCode, "C1");
}

// Tab follows the form's chain: from the tax rule on to 摘要, the label and print controls,
// 印刷 and 戻る; the grid and its buttons come after.
TEST_F(frmVoucherTest, TabFollowsTheFormsChain) {
    setIni({{"Rpt_Opt", "PrinterOpt", "1"},
            {"Rpt_Opt", "FontPich", "小"},
            {"Rpt_Tax", "MathTax", "2"}});
    ASSERT_TRUE(load());
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    frmVoucher& f = *form;
    const QList<QWidget*> chain = {static_cast<QWidget*>(f.txtKyk_Fax),
                                   f.txtTax_Rate,
                                   f.optTax_Cal[2],
                                   f.txtRemarks,
                                   f.optBarCodePrint1,
                                   f.cmdBarCodePrint,
                                   f.optPrint[1],
                                   f.chkPriCheck[0],
                                   f.chkPriCheck[1],
                                   f.chkPriCheck[2],
                                   f.cmbFont,
                                   f.cmdPrint,
                                   f.CmdEnd,
                                   f.Spr_Print};
    auto owner = [](QWidget* w) -> QWidget* {
        if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    };
    chain[0]->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        QCoreApplication::processEvents();  // a group passes the focus to its selected option
        EXPECT_EQ(owner(QApplication::focusWidget()), chain[i])
            << "Tab from " << owner(from)->objectName().toStdString() << " reached "
            << (QApplication::focusWidget() ? owner(QApplication::focusWidget())->objectName()
                                            : QString("nothing"))
                   .toStdString();
        chain[i]->setFocus(Qt::TabFocusReason);  // one wrong step does not hide the others
    }

    // The sender block in its Enter order, the second bank line included with "小".
    const QList<QWidget*> top = {static_cast<QWidget*>(f.txtYYYY),
                                 f.txtMM,
                                 f.txtDD,
                                 f.txtOnes_Name,
                                 f.txtOnes_Usr,
                                 f.txtOnes_Tel,
                                 f.txtOnes_Zip,
                                 f.txtOnes_Address,
                                 f.txtOnes_Fax,
                                 f.cmbAccount[1],
                                 f.txtOnes_Account1,
                                 f.cmbAccount[2],
                                 f.txtOnes_Account2,
                                 f.txtKyk_Name,
                                 f.txtKyk_Usr,
                                 f.txtKyk_Title,
                                 f.txtKyk_Tel,
                                 f.txtKyk_Zip,
                                 f.txtKyk_Address};
    for (qsizetype i = 1; i < top.size(); ++i) {
        top[i - 1]->setFocus(Qt::TabFocusReason);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(owner(QApplication::focusWidget()), top[i])
            << "after " << top[i - 1]->objectName().toStdString();
    }
}

// The option buttons, check boxes and combo boxes show that they have the focus: the cyan
// around them the form gives, or a frame where it gives none; each control an Enter moves to
// lies within the window, and the window on the screen.
TEST_F(frmVoucherTest, FocusedOptionsChecksAndCombosShowIt) {
    setIni({{"Rpt_Opt", "PrinterOpt", "1"}, {"Rpt_Opt", "FontPich", "小"}});
    ASSERT_TRUE(load());
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    frmVoucher& f = *form;
    const QColor cyan(0, 255, 255);
    const QColor normal = f.palette().color(QPalette::Window);
    const QList<QWidget*> marked = {f.optTax_Cal[0], f.optPrint[1], f.chkPriCheck[0],
                                    f.optBarCodePrint1};
    for (QWidget* w : marked) {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->autoFillBackground()) << w->objectName().toStdString();
        EXPECT_EQ(w->palette().color(QPalette::Window), cyan) << w->objectName().toStdString();
        f.txtRemarks->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->palette().color(QPalette::Window), normal) << w->objectName().toStdString();
    }
    for (QComboBox* combo : {f.cmbAccount[1], f.cmbFont}) {
        combo->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        auto* frame = combo->parentWidget()->findChild<FocusFrame*>(combo->objectName() + "_focus");
        ASSERT_TRUE(frame) << combo->objectName().toStdString();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->geometry().contains(combo->geometry()));
        f.txtRemarks->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->isVisible()) << combo->objectName().toStdString();
    }

    const QRect screen = f.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(f.frameGeometry())) << "the window lies on the screen";
    f.txtYYYY->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> visited;
    for (int step = 0; step < 40; ++step) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(from, &enter);
        QCoreApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (now == from || visited.contains(now)) break;
        visited << now;
        const QRect inWindow(now->mapTo(&f, QPoint(0, 0)), now->size());
        EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString();
        EXPECT_TRUE(f.rect().contains(inWindow)) << now->objectName().toStdString();
    }
    EXPECT_GE(visited.size(), 20);
}

}  // namespace
