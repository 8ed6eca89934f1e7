/*
 * Tests the function-key sheet: KinouSheet::build turns caption texts into six groups of items,
 * KinouSheet::print draws the chosen groups one page each through a CLabeljetCtrl, and the
 * frmPriCheck_Kinou dialog ties both to settings in a c_ListIniFileIO. The print tests install a
 * factory, so each document goes to a RecordingPrintDevice whose pages, copies and drawn items are
 * checked. The dialog tests run the modal dialog with a zero-delay timer that acts on it and then
 * closes it. The last test prints to PDF in the folder named by ORV_PRINT_DIR and reads the
 * barcodes back with pdftoppm and zbarimg.
 */
#include "common/KinouSheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "common/KinouSheetSketch.h"
#include "common/LabelLayout.h"
#include "common/frmPriCheck_Kinou.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/RecordingPrintDevice.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/QtPrinters.h"

namespace {

using Op = RecordingPrintDevice::Op;

// Gives each of the five page and master tab names its index, so a caption built from one of them
// shows which field it came from.
KinouSheet::Texts texts() {
    KinouSheet::Texts t;
    for (int i = 0; i < 5; ++i) {
        t.mainTab[i] = QStringLiteral("頁%1").arg(i);
        t.masTab[i] = QStringLiteral("マ%1").arg(i);
    }
    t.inHyou2 = QStringLiteral("入荷日");
    t.inHyou3 = QStringLiteral("入荷先");
    t.inHyou9 = QStringLiteral("商品");
    t.kansei = QStringLiteral("完成品");
    return t;
}

// Checks the size of each group and a few sample items: captions built from the texts, an item
// with no data, data characters wrapped in braces (a backslash is kept as "{\}" and captioned with
// the full-width yen sign U+FFE5), and two page titles.
TEST(KinouSheetTest, TheSixGroups) {
    const auto table = KinouSheet::build(texts());
    // The expected sizes of groups 0 to 5; each group's count field must agree with the length of
    // its item list.
    const short counts[6] = {35, 35, 35, 35, 26, 26};
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(table[g].count, counts[g]) << g;
        EXPECT_EQ(table[g].items.size(), counts[g]) << g;
    }
    EXPECT_EQ(table[0].items[0].caption, QStringLiteral("頁0 登録"));
    EXPECT_EQ(table[0].items[7].caption,
              QStringLiteral("入荷日　（すべて）　　　　　　標準情報"));  // 15 + 4 characters
    EXPECT_TRUE(table[0].items[2].data.isEmpty());
    EXPECT_EQ(table[1].items[12].caption, QStringLiteral("完成品"));
    EXPECT_EQ(table[1].items[27].caption.size(), 24);
    EXPECT_EQ(table[2].items[1].data, QStringLiteral("{\"}"));
    EXPECT_EQ(table[2].items[13].data, QStringLiteral("{\\}"));
    EXPECT_EQ(table[2].items[13].caption, QString(QChar(0xFFE5)));
    EXPECT_EQ(table[4].items[25].data, QStringLiteral("{z}"));
    EXPECT_EQ(table[5].items[0].caption, QStringLiteral("Ａ"));
    EXPECT_EQ(KinouSheet::pageTitle(4), QStringLiteral("《 英小文字キー 》"));
    EXPECT_EQ(KinouSheet::pageTitle(0), QStringLiteral("【 ミルカＱＺ 】 操作キー"));
}

// Each document the control opens gets a fresh recording device with offsets 100 and 60, a
// printer-dialog answer of 2 copies and the fixture's orientation; `device` points at the newest
// one. SetUp sets orientation 2 and opens a document, so every test can print at once.
class KinouPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrintDevice::setFactory([this] {
            auto d = std::make_unique<RecordingPrintDevice>();
            d->offsets[0] = 100;
            d->offsets[1] = 60;
            d->chosenCopies = 2;
            d->chosenOrientation = orientation;
            device = d.get();
            return d;
        });
        ctl.setOrientation(2);
        long hdc = 0;
        ASSERT_EQ(ctl.SetPrtHdc(hdc), 1);
        ASSERT_EQ(ctl.StartDoc(), 1);
    }
    // Clearing the factory stops later tests from building devices whose lambda writes into this
    // fixture after it is destroyed.
    void TearDown() override { PrintDevice::setFactory({}); }

    int orientation = 0;
    RecordingPrintDevice* device = nullptr;
    CLabeljetCtrl ctl;
};

// Six groups give six pages; the 2 copies stay a setting on the device instead of repeated pages.
TEST_F(KinouPrintTest, OnePagePerGroupDrawnOnce) {
    const bool all[6] = {true, true, true, true, true, true};
    ASSERT_TRUE(KinouSheet::print(ctl, KinouSheet::build(texts()), all, 15, 20));
    EXPECT_EQ(device->pages().size(), 6);  // copies are the printer's: 2 on the device
    EXPECT_EQ(device->copies(), 2);
}

// Prints only group 4 with its start point at 12.5 mm across and 20 mm down. Every position is in
// 600-dpi dots (mm * 600 / 25.4), less the printer's offset, then passed through LabelLayout::R.
TEST_F(KinouPrintTest, PlacesAndCaptions) {
    const bool four[6] = {false, false, false, false, true, false};
    ASSERT_TRUE(KinouSheet::print(ctl, KinouSheet::build(texts()), four, 12.5, 20));
    ASSERT_EQ(device->pages().size(), 1);
    const auto& page = device->pages()[0];
    const auto texts = RecordingPrintDevice::ofKind(page, Op::Text);
    ASSERT_EQ(texts.size(), 27);  // the title and 26 captions
    EXPECT_EQ(texts[0].text, QStringLiteral("《 英小文字キー 》"));
    // Landscape: x less OffsetY (100 after the device turned), y less OffsetX (60).
    const int x0 = LabelLayout::R(12.5 * 600 / 25.4 - 100);
    const int y0 = LabelLayout::R(20 * 600 / 25.4 - 60);
    // The title's top-left is at 148.5 mm across and 8 mm down, with the same offsets taken off.
    EXPECT_EQ(texts[0].rect.topLeft(), QPoint(LabelLayout::R(148.5 * 600 / 25.4 - 100),
                                              LabelLayout::R(8 * 600 / 25.4 - 60)));
    const auto fills = RecordingPrintDevice::ofKind(page, Op::Fill);
    EXPECT_EQ(fills[0].rect.topLeft(), QPoint(x0, y0));
    // The first bar starts exactly at the start point and is 15 mm tall.
    EXPECT_EQ(fills[0].rect.height(), LabelLayout::R(15 * 600 / 25.4));
    // A caption sits 5 mm above the top of its bar.
    EXPECT_EQ(texts[1].rect.topLeft(),
              QPoint(LabelLayout::R(x0), LabelLayout::R(y0 - 5 * 600 / 25.4)));
    // The 26th item, "{z}", is in row 4, column 5.
    EXPECT_EQ(texts[26].text, QStringLiteral("ｚ"));
    // The last caption lies 120 mm below the start point, less 5 mm. The row's top is rounded
    // before the 5 mm is taken off, and the result is rounded again.
    EXPECT_EQ(texts[26].rect.top(),
              LabelLayout::R(LabelLayout::R((20 + 120) * 600 / 25.4 - 60) - 5 * 600 / 25.4));
}

// A 15-character caption stays on one line. A 16-character caption breaks after 15 characters and
// puts the rest on a second line. The empty third item draws no text, so the page holds 4 texts:
// the title plus three caption lines.
TEST_F(KinouPrintTest, LongCaptionsTakeTwoLines) {
    KinouSheet::Table table{};
    table[0] = {3,
                {{"[A]", QStringLiteral("一二三四五六七八九十一二三四五")},
                 {"[B]", QStringLiteral("一二三四五六七八九十一二三四五六")},
                 {}}};
    const bool one[6] = {true, false, false, false, false, false};
    ASSERT_TRUE(KinouSheet::print(ctl, table, one, 15, 20));
    const auto texts = RecordingPrintDevice::ofKind(device->pages()[0], Op::Text);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1].text.size(), 15);
    EXPECT_EQ(texts[2].text, QStringLiteral("一二三四五六七八九十一二三四五"));
    EXPECT_EQ(texts[3].text, QStringLiteral("六"));
    // Both sides share texts[2], so this requires the second line to land at the same height as
    // the one-line caption of [A].
    EXPECT_EQ(texts[3].rect.top() - texts[2].rect.top(), texts[1].rect.top() - texts[2].rect.top());
}

// The ini file lives in a temporary folder, print output goes to another through ORV_PRINT_DIR,
// and TestEnvironment records the message boxes; titles() lists their titles in the order they
// were shown.
class KinouDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini.setPath(iniDir.path());
        qputenv("ORV_PRINT_DIR", printDir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ORV_PRINT_DIR"); }

    // The action is queued with zero delay, so it runs inside exec()'s event loop once the dialog
    // is up. If the action leaves the dialog open, CmdEnd closes it so that exec() returns.
    void run(const std::function<void(frmPriCheck_Kinou&)>& act) {
        frmPriCheck_Kinou dialog(nullptr, &ini);
        QTimer::singleShot(0, &dialog, [&] {
            act(dialog);
            if (dialog.isVisible()) dialog.CmdEnd->click();
        });
        dialog.exec();
    }
    QStringList pdfs() const {
        return QDir(printDir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& b : env.boxes()) out << b.value(QStringLiteral("title")).toString();
        return out;
    }

    TestEnvironment env;
    QTemporaryDir iniDir, printDir;
    c_ListIniFileIO ini;
};

TEST_F(KinouDialogTest, StartPointBoxesStandBesideTheirDistancesOnTheSheet) {
    run([](frmPriCheck_Kinou& d) {
        const auto* picture = d.findChild<KinouSheetSketch*>(QStringLiteral("imgBarCode"));
        ASSERT_NE(picture, nullptr);
        // Maps each widget's local point into dialog coordinates, so widgets with different
        // parents can be compared.
        const auto at = [&d](const QWidget* w, QPoint p) { return w->mapTo(&d, p); };
        const QRect sheet(at(picture, picture->Sheet().topLeft()), picture->Sheet().size());
        const QPoint start = at(picture, picture->StartPoint());
        const auto* point = d.findChild<QLabel*>(QStringLiteral("lblPoint"));
        // The start-point label must be centred within 2 pixels of the start point drawn in the
        // sketch.
        EXPECT_LE((at(point, point->rect().center()) - start).manhattanLength(), 2);
        const QRect across(at(d.txtXYpoint[0], {}), d.txtXYpoint[0]->size());
        const QRect down(at(d.txtXYpoint[1], {}), d.txtXYpoint[1]->size());
        // Over the distance from the sheet's left edge; beside the distance from its top.
        EXPECT_LT(across.bottom(), sheet.top());
        EXPECT_GT(across.right(), sheet.left());
        EXPECT_LT(across.left(), start.x());
        EXPECT_LT(down.right(), sheet.left());
        EXPECT_GT(down.bottom(), sheet.top());
        EXPECT_LT(down.top(), start.y());
        EXPECT_EQ(
            d.findChild<QWidget*>(QStringLiteral("fraBarCode"))->palette().color(QPalette::Window),
            QColor(0, 255, 66));
    });
}

// The group boxes turn cyan, the module width's list shows a focus frame, each whole in the
// dialog as Enter walks from the first group to 印刷.
TEST_F(KinouDialogTest, EnterChainShowsWhereTheFocusIs) {
    // Enter visits the down distance, txtXYpoint(1), before the across distance, txtXYpoint(0).
    run([](frmPriCheck_Kinou& d) {
        EXPECT_EQ(focuslook::WalkEnterChain(d, d.chkKinouCode[0], d.CmdOK),
                  (QStringList{"chkKinouCode(0)", "chkKinouCode(1)", "chkKinouCode(2)",
                               "chkKinouCode(3)", "chkKinouCode(4)", "chkKinouCode(5)",
                               "txtXYpoint(1)", "txtXYpoint(0)", "cmbBarPich", "CmdOK"}));
    });
}

// The first click has no group checked. The second has group 3 checked but both start boxes empty.
// Each click shows exactly one box, even with two empty boxes, and the dialog stays open.
TEST_F(KinouDialogTest, RefusesWithoutAGroupOrAStartPoint) {
    run([](frmPriCheck_Kinou& d) {
        d.CmdOK->click();
        d.chkKinouCode[3]->setChecked(true);
        d.txtXYpoint[0]->clear();
        d.txtXYpoint[1]->clear();
        d.CmdOK->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(titles(), (QStringList{"バーコード 未選択エラー", "印刷開始位置：縦 エラー"}));
    EXPECT_TRUE(pdfs().isEmpty());
    // A refused print saves nothing to the ini.
    EXPECT_TRUE(ini.LabeljetXpoint(6).isEmpty());
}

// A stored pitch of 21 is listed as "3", while a stored 20 reaches the control as Pich 20. The
// down distance, which has no stored value, shows 20.00, and no group starts checked.
TEST_F(KinouDialogTest, StoredValuesAndTheirDefaults) {
    ini.setLabeljetBarPich(6, QStringLiteral("21"));
    ini.setLabeljetXpoint(6, QStringLiteral("12.5"));
    run([](frmPriCheck_Kinou& d) {
        EXPECT_EQ(d.cmbBarPich->currentText(), QStringLiteral("3"));
        EXPECT_EQ(d.txtXYpoint[0]->text(), QStringLiteral("12.5"));
        EXPECT_EQ(d.txtXYpoint[1]->text(), QStringLiteral("20.00"));
        for (auto* c : d.chkKinouCode) EXPECT_FALSE(c->isChecked());
    });
    ini.setLabeljetBarPich(6, QStringLiteral("20"));
    run([](frmPriCheck_Kinou& d) { EXPECT_EQ(d.Labeljet1->Pich(), 20); });
}

TEST_F(KinouDialogTest, PrinterFailureSavesNothing) {
    // The print folder names a folder that does not exist, so printing fails.
    qputenv("ORV_PRINT_DIR", QDir(printDir.path()).filePath(QStringLiteral("gone")).toUtf8());
    bool open = false;
    run([&](frmPriCheck_Kinou& d) {
        d.chkKinouCode[0]->setChecked(true);
        d.CmdOK->click();
        open = d.isVisible() && d.isEnabled();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(titles(), QStringList{"印刷 エラー"});
    EXPECT_TRUE(ini.LabeljetXpoint(6).isEmpty());
    // Not even a hidden file is left in the print folder.
    EXPECT_TRUE(QDir(printDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The symbol keys and the lower-case letters, printed to PDF and read back by a scanner.
TEST_F(KinouDialogTest, PrintedSheetScansBackAndTheSettingsAreKept) {
    // Groups 2 and 4 are checked, and BarEtc("P") prints them to the PDF folder.
    run([](frmPriCheck_Kinou& d) {
        d.chkKinouCode[2]->setChecked(true);
        d.chkKinouCode[4]->setChecked(true);
        d.BarEtc(QStringLiteral("P"));
    });
    ASSERT_EQ(pdfs(), QStringList{"Bar-0001.pdf"});
    // pdftoppm renders each page as a 600-dpi grey PGM named after the prefix "p"; sorting the
    // names puts page 1 first.
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {"-r", "600", "-gray", QDir(printDir.path()).filePath("Bar-0001.pdf"),
                  QDir(printDir.path()).filePath("p")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QStringList pages =
        QDir(printDir.path()).entryList({QStringLiteral("p*.pgm")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    // Only the data fields are compared, so the group table is built from empty texts.
    const auto table = KinouSheet::build({});
    for (int p = 0; p < 2; ++p) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {"--nodbus", "-q", "--raw", QDir(printDir.path()).filePath(pages[p])});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        // zbarimg --raw prints one decoded value per line. Blank lines are dropped, duplicates
        // removed and the rest sorted, so the check compares sets of values. Items without data
        // never appear in the expected list.
        QStringList read = QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n');
        read.removeAll(QString());
        read.removeDuplicates();
        read.sort();
        QStringList expected;
        for (const auto& item : table[p == 0 ? 2 : 4].items)
            if (!item.data.isEmpty()) expected << item.data;
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(read, expected);
    }
    // With nothing stored beforehand, the values the dialog started with are saved with two
    // decimals, and the pitch is saved as 3.
    EXPECT_EQ(frmPriCheck_Kinou::g_PriCheck_Kinou, -1);
    EXPECT_EQ(ini.LabeljetXpoint(6), QStringLiteral("15.00"));
    EXPECT_EQ(ini.LabeljetWidth(6), QStringLiteral("39.50"));
    EXPECT_EQ(ini.LabeljetNameYpoint(6), QStringLiteral("-5.00"));
    EXPECT_EQ(ini.LabeljetBarPich(6), QStringLiteral("3"));
}

}  // namespace
