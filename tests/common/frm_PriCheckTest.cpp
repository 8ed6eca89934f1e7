/*
 * Tests for the frm_PriCheck barcode-label print dialog, opened through its static entry points on
 * a SpreadGrid whose rows hold a code, a name, a quantity and a tick in column 8. The fixture
 * points the dialog at a list ini file in a temporary directory. It also installs a PrintDevice
 * factory that builds RecordingPrintDevice objects, which keep what they printed in docs and count
 * themselves in devices. run() opens the dialog for a context and hands the live dialog to a test
 * action. Tests then check the dialog's fields, the ticks left in the grid, the values saved to
 * the ini, and the titles of the message boxes that TestEnvironment recorded.
 */
#include "common/frm_PriCheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "common/LabelSketch.h"
#include "common/frmPriCheck_Kinou.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/SpreadGridConst.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/QtPrinters.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/FocusLookCheck.h"

namespace {

using Dialog = frm_PriCheck;

class PriCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini.setPath(iniDir.path());
        ini.setMainTab(0, QStringLiteral("入荷"));
        ini.setMainTab(1, QStringLiteral("出荷"));
        Dialog::setListIni(&ini);
        // The factory copies answer, dialogWindow and failAt at the moment each device is created.
        // A test can therefore change them between two prints, and only later devices see the
        // change.
        PrintDevice::setFactory([this] {
            // The dialog's control drops its device with the dialog: keep what it printed.
            auto d = std::make_unique<RecordingPrintDevice>();
            d->keepIn = &docs;
            d->dialogAnswer = answer;
            d->dialogWindow = dialogWindow;
            d->failAt = failAt;
            ++devices;
            return d;
        });
        // Nine columns so that column 8, the tick column, exists.
        grid.setMaxCols(9);
    }
    void TearDown() override {
        PrintDevice::setFactory({});
        Dialog::setListIni(nullptr);
    }

    // Rows of code, name, quantity; ticked in column 8.
    void fill(int rows, bool ticked = true, const QString& quantity = QStringLiteral("1")) {
        grid.setMaxRows(rows);
        grid.setCol(8);
        grid.setRow(-1);
        grid.setCellType(CellTypeCheckBox);
        for (int r = 1; r <= rows; ++r) {
            // Codes are zero-padded to three digits: row 7 gets "C007".
            grid.SetText(1, r, QStringLiteral("C%1").arg(r, 3, 10, QChar(u'0')));
            grid.SetText(2, r, QStringLiteral("品名%1").arg(r));
            grid.SetText(4, r, quantity);
            grid.SetText(8, r, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // The active row decides the proposed line range, as LineRangeIsProposedFromTheActiveRow
        // shows.
        grid.SetActiveCell(1, 1);
    }
    // A row counts as ticked only when column 8 holds exactly "1".
    bool ticked(int row) const { return grid.cellValue(8, row) == u"1"; }

    // Opens the dialog through an entry point and runs `act` on it; whatever `act` leaves
    // open is closed with the back button.
    void run(const std::function<void(Dialog&)>& act, int context = 3, int nCol = 0) {
        opened = false;
        QObject guard;  // a refused call shows no dialog: the timer must not outlive this call
        QTimer::singleShot(0, &guard, [&] {
            // current() is null when the entry point refused the grid, so `act` never runs and
            // opened stays false.
            Dialog* d = Dialog::current();
            if (!d) return;
            opened = true;
            act(*d);
            // `act` may already have printed and closed the dialog. The back button is clicked
            // only when that same dialog is still current and visible.
            if (Dialog::current() == d && d->isVisible()) d->CmdEnd->click();
        });
        // Contexts 0 to 2 go to the Master entry point, context 5 to the Rpt one, and any other to
        // the Main one. Only the last two take nCol.
        if (context <= 2)
            Dialog::MstBarCodePrintOut(static_cast<short>(context), &grid, 8);
        else if (context == 5)  // Invoxa's
            Dialog::RptBarCodePrintOut(static_cast<short>(context), &grid, 8,
                                       static_cast<short>(nCol));
        else
            Dialog::MainBarCodePrintOut(static_cast<short>(context), &grid, 8,
                                        static_cast<short>(nCol));
    }
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            // Key code 0 with text only: each character reaches the box's key handling one at a
            // time, as a press with no release.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    QStringList startList(Dialog& d) const {
        QStringList items;
        for (int i = 0; i < d.cmbStart->count(); ++i) items << d.cmbStart->itemText(i);
        return items;
    }
    QStringList boxTitles() const {
        QStringList titles;
        // Titles of the message boxes the environment recorded, in the order they were shown.
        for (const auto& b : env.boxes()) titles << b.value(QStringLiteral("title")).toString();
        return titles;
    }

    TestEnvironment env;
    QTemporaryDir iniDir;
    c_ListIniFileIO ini;
    SpreadGrid grid;
    // Answer 1 lets the print setup go on; answer 2 cancels it, as
    // CancelledSetupOrFailedPrinterChangesNothing uses.
    int answer = 1;
    bool dialogWindow = false;
    RecordingPrintDevice::FailAt failAt = RecordingPrintDevice::FailAt::Nothing;
    QList<RecordingPrintDevice::Document> docs;
    int devices = 0;
    bool opened = false;
};

TEST_F(PriCheckTest, EmptyGridsAreRefused) {
    fill(1);
    // Each refusal shows a box titled バーコード印刷, so two refusals leave two titles. A single real row
    // in the Main context is accepted.
    run([](Dialog&) {}, 0);  // Master: only the entry row
    EXPECT_FALSE(opened);
    fill(0);
    run([](Dialog&) {}, 3);
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxTitles(), (QStringList{"バーコード印刷", "バーコード印刷"}));
    fill(1);
    run([](Dialog&) {}, 3);
    EXPECT_TRUE(opened);
}

TEST_F(PriCheckTest, LineRangeIsProposedFromTheActiveRow) {
    fill(8);
    const struct {
        int context, active;
        QString first, last;
    } cases[] = {{0, 8, "7", "7"}, {0, 3, "3", "7"}, {3, 3, "3", "8"}};
    for (const auto& c : cases) {
        grid.SetActiveCell(1, c.active);
        QString first, last;
        run(
            [&](Dialog& d) {
                first = d.txtLine[0]->text();
                last = d.txtLine[1]->text();
            },
            c.context);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(PriCheckTest, StoredPaperKindAndModuleWidth) {
    fill(2);
    const struct {
        QString yousi, pich;
        int kind;
        QString shownPich;
    } cases[] = {
        {"", "", 0, "3"},   {"5", "0", 0, "3"}, {"4.4", "21", 0, "3"}, {"10", "abc", 0, "3"},
        {"-0", "", 0, "3"}, {"1", "", 1, "3"},  {"3", "20", 3, "20"},  {"2", "4.6", 2, "5"},
    };
    for (const auto& c : cases) {
        ini.setLabeljetYousi(3, c.yousi);
        ini.setLabeljetBarPich(3, c.pich);
        int kind = -1;
        QString pich;
        short control = 0;
        run([&](Dialog& d) {
            kind = d.paperKind();
            pich = d.cmbBarPich->currentText();
            control = d.Labeljet1->Pich();
        });
        EXPECT_EQ(kind, c.kind) << c.yousi.toStdString();
        EXPECT_EQ(pich, c.shownPich) << c.pich.toStdString();
        EXPECT_EQ(control, c.shownPich.toShort());
    }
    // Kind 4 with nothing stored: empty boxes but the copies box.
    ini.setLabeljetYousi(3, QStringLiteral("4"));
    ini.setLabeljetBarPich(3, QString());
    run([&](Dialog& d) {
        EXPECT_EQ(d.paperKind(), 4);
        EXPECT_TRUE(d.txtXYpoint[0]->text().isEmpty());
        EXPECT_TRUE(d.txtOnePageNum[0]->text().isEmpty());
        EXPECT_EQ(d.txtPrtNum->text(), QStringLiteral("1"));
        EXPECT_TRUE(d.txtOnePageNum[0]->isEnabled());
    });
}

// Stored X "12.5" is kept, while the unreadable Y "x" gives way to kind 0's default 30.00. A
// stored "0" unticks code printing and disables its position boxes.
TEST_F(PriCheckTest, StoredValuesReplaceTheKindsDefaults) {
    fill(2);
    ini.setLabeljetYousi(3, QStringLiteral("0"));
    ini.setLabeljetXpoint(3, QStringLiteral("12.5"));
    ini.setLabeljetYpoint(3, QStringLiteral("x"));
    ini.setLabeljetNamePrt(3, QStringLiteral("2"));
    ini.setLabeljetCodePrt(3, QStringLiteral("0"));
    ini.setLabeljetKinouPrt1(3, QStringLiteral("1"));
    ini.setLabeljetHNum(3, QStringLiteral("6"));
    run([](Dialog& d) {
        EXPECT_EQ(d.txtXYpoint[0]->text(), QStringLiteral("12.5"));
        EXPECT_EQ(d.txtXYpoint[1]->text(), QStringLiteral("30.00"));
        EXPECT_TRUE(d.chkName->isChecked());
        EXPECT_FALSE(d.chkCode->isChecked());
        EXPECT_FALSE(d.txtCodeXYpoint[0]->isEnabled());
        EXPECT_TRUE(d.chkKinou[0]->isChecked());
        EXPECT_EQ(d.txtOnePageNum[1]->text(), QStringLiteral("5"));  // a strip takes a row
    });
}

TEST_F(PriCheckTest, StripsTakeTheLastRowOfTheTwelveSheet) {
    fill(2);
    run([&](Dialog& d) {
        // On kind 0, index 6 of the start list checks the matching place button optStart[0][6].
        d.cmbStart->setCurrentIndex(6);
        EXPECT_TRUE(d.optStart[0][6]->isChecked());
        // Ticking strip 1 drops the rows from 6 to 5 and the places from 12 to 10, resets the
        // start to 1 and hides place 10. Unticking restores 6 rows and 12 places.
        d.chkKinou[0]->click();
        EXPECT_EQ(d.txtOnePageNum[1]->text(), QStringLiteral("5"));
        EXPECT_EQ(startList(d).size(), 10);
        EXPECT_EQ(d.cmbStart->currentText(), QStringLiteral("1"));
        EXPECT_FALSE(d.optStart[0][10]->isVisibleTo(&d));
        EXPECT_TRUE(d.txtKinouXYpoint[0]->isEnabled());
        d.chkKinou[0]->click();
        EXPECT_EQ(d.txtOnePageNum[1]->text(), QStringLiteral("6"));
        EXPECT_EQ(startList(d).size(), 12);
        EXPECT_TRUE(d.optStart[0][11]->isVisibleTo(&d));

        d.chkKinou[1]->click();
        // The first index of optStart follows the kind: after switching to kind 1, place 1 is
        // optStart[1][0].
        d.optYousi[1]->click();  // other kinds offer no strips
        EXPECT_FALSE(d.chkKinou[1]->isChecked());
        EXPECT_FALSE(d.chkKinou[1]->isEnabled());
        EXPECT_EQ(d.txtOnePageNum[1]->text(), QStringLiteral("12"));
        EXPECT_EQ(d.cmbStart->currentText(), QStringLiteral("1"));
        EXPECT_TRUE(d.optStart[1][0]->isChecked());
    });
}

TEST_F(PriCheckTest, RedPointMarksTheSymbolOfTheLabelSketch) {
    fill(1);
    run([](Dialog& d) {
        const auto* sketch = d.findChild<LabelSketch*>(QStringLiteral("imgLabel"));
        ASSERT_NE(sketch, nullptr);
        const QPoint origin = sketch->mapTo(&d, sketch->SymbolOrigin());
        // The red point must be centred within 2 pixels of the sketch's symbol origin, measured in
        // dialog coordinates.
        EXPECT_LE((d.lblPoint->geometry().center() - origin).manhattanLength(), 2);
        // Behind the measure boxes: under each of them, and below them in the stacking order.
        const QWidget* boxes[] = {d.txtXYpoint[0],    d.txtXYpoint[1],    d.txtBarHeight,
                                  d.cmbBarPich,       d.txtWHPich[0],     d.txtWHPich[1],
                                  d.txtOnePageNum[0], d.txtOnePageNum[1], d.lblPoint};
        for (const QWidget* box : boxes) {
            EXPECT_TRUE(sketch->geometry().contains(box->geometry()))
                << box->objectName().toStdString();
            // A lower index in children() means the sketch was added first, so each box is painted
            // over it.
            EXPECT_LT(d.children().indexOf(const_cast<LabelSketch*>(sketch)),
                      d.children().indexOf(const_cast<QWidget*>(box)));
        }
        // A symbol starts at the point.
        const QImage shown = const_cast<LabelSketch*>(sketch)->grab().toImage();
        // The pixel at offset (1, 4) from the symbol origin must be black, which shows the drawn
        // symbol starts at the red point.
        EXPECT_EQ(QColor(shown.pixel(sketch->SymbolOrigin() + QPoint(1, 4))), QColor(Qt::black));
    });
}

TEST_F(PriCheckTest, FreeKindColumnsAndRows) {
    fill(2);
    run([&](Dialog& d) {
        d.optYousi[4]->click();
        d.chkKinou[0]->click();
        d.txtOnePageNum[0]->setText(QStringLiteral("1"));
        d.txtOnePageNum[1]->setText(QStringLiteral("3"));
        // With one column, one pitch box is disabled and the other stays open.
        EXPECT_FALSE(d.txtWHPich[0]->isEnabled());
        EXPECT_TRUE(d.txtWHPich[1]->isEnabled());
        EXPECT_EQ(startList(d), (QStringList{"1", "2", "3"}));
        // A single place disables the start list and the strip box. The strip keeps its tick but
        // its position box is disabled.
        d.txtOnePageNum[1]->setText(QStringLiteral("1"));
        EXPECT_EQ(startList(d), QStringList{"1"});
        EXPECT_FALSE(d.cmbStart->isEnabled());
        EXPECT_FALSE(d.chkKinou[0]->isEnabled());
        EXPECT_TRUE(d.chkKinou[0]->isChecked());
        EXPECT_FALSE(d.txtKinouXYpoint[0]->isEnabled());
        d.txtOnePageNum[0]->setText(QStringLiteral("0"));  // stops the rule: nothing changes
        EXPECT_EQ(startList(d), QStringList{"1"});
    });
}

TEST_F(PriCheckTest, PageCountFollowsTheFields) {
    fill(25);
    run([&](Dialog& d) {
        // 25 labels at 12 a sheet need 3 sheets, since 12 + 12 + 1 = 25.
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("3"));  // 25 labels, 12 a sheet
        d.cmbStart->setCurrentIndex(4);
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("3"));  // 8 + 12 + 5
        d.txtPrtNum->setText(QStringLiteral("2"));
        // Two copies make 50 labels from place 5: 8 + 12 + 12 + 12 + 6 fill 5 sheets.
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("5"));
        d.optPrint[1]->click();
        d.txtLine[0]->setText(QStringLiteral("5"));
        d.txtLine[1]->setText(QStringLiteral("3"));
        EXPECT_EQ(d.txtPage[0]->text(), QStringLiteral("0"));
        d.txtLine[1]->setText(QStringLiteral("8"));
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("1"));  // 8 labels from place 5
        d.txtPrtNum->setText(QStringLiteral("0"));
        // Zero copies counts no page.
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("0"));
    });
}

TEST_F(PriCheckTest, QuantitiesBelowZeroCountAsNone) {
    fill(2);
    grid.SetText(4, 1, QStringLiteral("20"));
    grid.SetText(4, 2, QStringLiteral("-15"));
    // nCol 4 makes each row's quantity its label count. The copies box is hidden and the label
    // reads 数量分.
    run(
        [&](Dialog& d) {
            EXPECT_EQ(d.txtPage[0]->text(), QStringLiteral("1"));
            // -15 counts as 0, so 20 labels at 12 a sheet need 2 pages.
            EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("2"));
            EXPECT_TRUE(d.txtPrtNum->isHidden());
            EXPECT_EQ(d.lblPrtNum[1]->text(), QStringLiteral("数量分 "));
            d.CmdOK->click();
        },
        3, 4);
    ASSERT_EQ(devices, 1);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].pages.size(), 2);
    EXPECT_FALSE(ticked(1));
    EXPECT_FALSE(ticked(2));  // its labels (none) are done too
}

TEST_F(PriCheckTest, PrintingUnticksPrintedRowsAndSavesTheSettings) {
    fill(3);
    // Row 2 starts unticked, so only rows 1 and 3 print, on one page.
    grid.SetText(8, 2, QStringLiteral("0"));
    bool closed = false;
    run([&](Dialog& d) {
        d.optYousi[3]->click();
        d.txtXYpoint[0]->setText(QStringLiteral("11.00"));
        d.CmdOK->click();
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed);
    // A completed print leaves g_PriCheck at -1 and closes the dialog.
    EXPECT_EQ(Dialog::g_PriCheck, -1);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].name, QStringLiteral("Bar"));
    EXPECT_EQ(docs[0].pages.size(), 1);
    EXPECT_FALSE(ticked(1));
    EXPECT_FALSE(ticked(2));
    EXPECT_FALSE(ticked(3));
    // The dialog saves its settings for context 3 after printing. The pitch not touched is saved
    // as its default 3, and the unticked strip as "0".
    EXPECT_EQ(ini.LabeljetYousi(3), QStringLiteral("3"));
    EXPECT_EQ(ini.LabeljetXpoint(3), QStringLiteral("11.00"));
    EXPECT_EQ(ini.LabeljetWNum(3), QStringLiteral("4"));
    EXPECT_EQ(ini.LabeljetBarPich(3), QStringLiteral("3"));
    EXPECT_EQ(ini.LabeljetNamePrt(3), QStringLiteral("1"));
    EXPECT_EQ(ini.LabeljetKinouPrt1(3), QStringLiteral("0"));
}

// The texts of a printed document, page by page.
QStringList printedTexts(const RecordingPrintDevice::Document& doc) {
    QStringList texts;
    for (const auto& page : doc.pages) {
        // A "--" after each page keeps page boundaries visible when two documents are compared.
        for (const auto& item : RecordingPrintDevice::ofKind(page, RecordingPrintDevice::Op::Text))
            texts << item.text;
        texts << QStringLiteral("--");
    }
    return texts;
}

TEST_F(PriCheckTest, StoredStripTickOfAOneLabelSheetPrintsAgain) {
    // One label a sheet disables the strip boxes; the tick stays and prints.
    fill(1);
    run([&](Dialog& d) {
        d.optYousi[4]->click();
        d.chkKinou[0]->click();
        const std::pair<QLineEdit*, const char*> fields[] = {
            {d.txtBarHeight, "12.00"},      {d.txtXYpoint[0], "10.00"},
            {d.txtXYpoint[1], "20.00"},     {d.txtOnePageNum[0], "1"},
            {d.txtOnePageNum[1], "1"},      {d.txtNameXYpoint[0], "0.00"},
            {d.txtNameXYpoint[1], "-5.00"}, {d.txtCodeXYpoint[0], "0.00"},
            {d.txtCodeXYpoint[1], "13.00"}, {d.txtKinouXYpoint[0], "5.00"},
            {d.txtKinouXYpoint[1], "60.00"}};
        for (const auto& [box, text] : fields) box->setText(QString::fromLatin1(text));
        EXPECT_FALSE(d.chkKinou[0]->isEnabled());
        EXPECT_TRUE(d.chkKinou[0]->isChecked());
        d.CmdOK->click();
    });
    ASSERT_EQ(docs.size(), 1);
    EXPECT_TRUE(printedTexts(docs[0]).contains(QStringLiteral("入荷 登録")));
    EXPECT_EQ(ini.LabeljetKinouPrt1(3), QStringLiteral("1"));

    fill(1);  // the printed row was unticked
    // The stored kind 4 and the strip tick come back from the ini and print the same texts again.
    // Strip 2 stays saved as "0".
    run([&](Dialog& d) {
        EXPECT_EQ(d.paperKind(), 4);
        EXPECT_TRUE(d.chkKinou[0]->isChecked());
        EXPECT_FALSE(d.chkKinou[1]->isChecked());
        d.CmdOK->click();
    });
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(printedTexts(docs[1]), printedTexts(docs[0]));
    EXPECT_EQ(ini.LabeljetKinouPrt1(3), QStringLiteral("1"));
    EXPECT_EQ(ini.LabeljetKinouPrt2(3), QStringLiteral("0"));
}

TEST_F(PriCheckTest, RangePrintTicksOnlyWhatIsLeftUnprinted) {
    fill(30, false);
    grid.SetText(8, 30, QStringLiteral("1"));
    run([&](Dialog& d) {
        d.optPrint[1]->click();
        d.txtLine[0]->setText(QStringLiteral("2"));
        d.txtLine[1]->setText(QStringLiteral("26"));
        EXPECT_EQ(d.txtPage[1]->text(), QStringLiteral("3"));
        d.txtPage[0]->setText(QStringLiteral("4"));  // beyond the count: from page 1
        d.txtPage[1]->setText(QStringLiteral("2"));
        d.CmdOK->click();
    });
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].pages.size(), 2);
    EXPECT_FALSE(ticked(1));
    for (int r = 2; r <= 25; ++r) EXPECT_FALSE(ticked(r)) << r;
    EXPECT_TRUE(ticked(26));  // its label would be on page 3
    EXPECT_TRUE(ticked(30));  // outside the range: as before
}

TEST_F(PriCheckTest, CancelledSetupOrFailedPrinterChangesNothing) {
    fill(3);
    answer = 2;
    bool open = false;
    run([&](Dialog& d) {
        d.CmdOK->click();
        // A cancelled setup leaves the dialog open and enabled. BarEtc with "P" then starts a
        // second print, this time with a device that fails at EndDoc.
        open = d.isVisible() && d.isEnabled();
        answer = 1;
        failAt = RecordingPrintDevice::FailAt::EndDoc;
        d.BarEtc(QStringLiteral("P"));
        open = open && d.isVisible() && d.isEnabled();
    });
    EXPECT_TRUE(open);
    // One device per attempt. Neither attempt unticks a row or saves the kind, and only the
    // failure shows a box.
    EXPECT_EQ(devices, 2);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(ticked(r));
    EXPECT_TRUE(ini.LabeljetYousi(3).isEmpty());
    EXPECT_EQ(boxTitles(), QStringList{"印刷 エラー"});
}

// The printer's dialog of the label dialog (in the three programs) and of the function-barcode
// dialog, cancelled or followed by a printer that fails: the dialog stays with the focus back
// on the control the user was on (印刷 after a click, another control when a scan pressed it),
// and that control alone shows the focus.
TEST_F(PriCheckTest, TheFocusIsBackWhereTheUserWasAfterThePrinterDialog) {
    fill(3);
    dialogWindow = true;
    using Act = std::function<void(QDialog&)>;
    const struct {
        const char* dialog;
        std::function<void(const Act&)> open;
        const char* other;  // a control the user may be on when a scan presses 印刷
    } dialogs[] = {
        {"Master's labels", [this](const Act& act) { run(act, 0); }, "optPrint(0)"},
        {"Main's labels", [this](const Act& act) { run(act, 3); }, "optPrint(0)"},
        {"Invoxa's labels", [this](const Act& act) { run(act, 5); }, "optPrint(0)"},
        {"function barcodes",
         [this](const Act& act) {
             frmPriCheck_Kinou dialog(nullptr, &ini);
             QTimer::singleShot(0, &dialog, [&] {
                 dialog.chkKinouCode[0]->setChecked(true);
                 act(dialog);
                 if (dialog.isVisible()) dialog.CmdEnd->click();
             });
             dialog.exec();
         },
         "chkKinouCode(0)"},
    };
    const struct {
        const char* what;
        int answer;
        RecordingPrintDevice::FailAt failAt;
        QStringList boxes;  // what the user is told
    } endings[] = {
        {"cancelled", 2, RecordingPrintDevice::FailAt::Nothing, {}},
        {"the printer failed", 1, RecordingPrintDevice::FailAt::EndDoc, {"印刷 エラー"}},
    };
    // Four dialogs, two endings and two starting controls make 16 runs. A cancel adds no box,
    // while a failure adds exactly one.
    for (const auto& d : dialogs) {
        for (const auto& e : endings) {
            for (const bool onPrint : {true, false}) {
                SCOPED_TRACE(std::string(d.dialog) + ", " + e.what + ", the user on " +
                             (onPrint ? "印刷" : d.other));
                answer = e.answer;
                failAt = e.failAt;
                const QStringList before = boxTitles();
                bool checked = false;
                d.open([&](QDialog& dialog) {
                    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("CmdOK"));
                    QWidget* user =
                        onPrint ? print : dialog.findChild<QWidget*>(QString::fromUtf8(d.other));
                    ASSERT_NE(user, nullptr);
                    focuslook::PressFrom(dialog, user, print);
                    EXPECT_TRUE(focuslook::FocusBackOn(dialog, user));
                    checked = true;
                });
                EXPECT_TRUE(checked);
                EXPECT_EQ(boxTitles(), before + e.boxes);
            }
        }
    }
}

TEST_F(PriCheckTest, ChecksRunInOrderAndNameTheField) {
    fill(50, false);
    const struct {
        std::function<void(Dialog&)> arrange;
        QString title;
    } cases[] = {
        {[](Dialog& d) {
             d.txtXYpoint[1]->clear();
             d.txtXYpoint[0]->clear();
         },
         "印刷開始位置 ： 縦 エラー"},
        {[](Dialog& d) { d.txtBarHeight->setText("0.7"); }, "線高 エラー"},
        {[](Dialog& d) {
             d.chkCode->setChecked(true);
             d.txtCodeXYpoint[1]->setText("a");
         },
         "コード印刷 ： 縦 エラー"},
        {[](Dialog& d) {
             d.optYousi[4]->click();
             d.txtOnePageNum[0]->setText("0");
         },
         "１ページ内の列数 エラー"},
        {[](Dialog&) {}, "印刷する情報なし エラー"},
        {[](Dialog& d) {
             d.optPrint[1]->click();
             d.txtLine[0]->setText("10");
             d.txtLine[1]->setText("5");
         },
         "印刷開始行 > 印刷最終行 エラー"},
    };
    for (const auto& c : cases) {
        env.boxes();
        // With the log removed, boxTitles() shows only the box from this case.
        QFile::remove(env.logPath());
        run([&](Dialog& d) {
            c.arrange(d);
            d.CmdOK->click();
            EXPECT_TRUE(d.isVisible());
        });
        EXPECT_EQ(boxTitles(), QStringList{c.title});
    }
    // No check reached the printer: no device was ever built.
    EXPECT_EQ(devices, 0);

    QFile::remove(env.logPath());
    run([&](Dialog& d) {
        d.optPrint[1]->click();
        d.txtLine[0]->setText("10");
        d.txtLine[1]->setText("5");
        d.CmdOK->click();
        // A reversed range is swapped after the error: 10 to 5 becomes 5 to 10.
        EXPECT_EQ(d.txtLine[0]->text(), QStringLiteral("5"));
        EXPECT_EQ(d.txtLine[1]->text(), QStringLiteral("10"));
        d.txtLine[1]->setText("999");
        d.CmdOK->click();
        // A last line of 999 past the grid's 50 rows resets the range to the whole grid, 1 to 50.
        EXPECT_EQ(d.txtLine[0]->text(), QStringLiteral("1"));
        EXPECT_EQ(d.txtLine[1]->text(), QStringLiteral("50"));
    });
    EXPECT_EQ(boxTitles().last(), QStringLiteral("印刷可能範囲 < 印刷最終行 エラー"));
}

TEST_F(PriCheckTest, KeysOfTheBoxes) {
    fill(2);
    run([&](Dialog& d) {
        d.optPrint[1]->click();
        d.txtLine[0]->clear();
        d.txtLine[0]->setFocus();
        type(d.txtLine[0], QStringLiteral("1234a5"));
        // Typing "1234a5" into the line box leaves "1234".
        EXPECT_EQ(d.txtLine[0]->text(), QStringLiteral("1234"));
        d.txtXYpoint[0]->clear();
        type(d.txtXYpoint[0], QStringLiteral("-1.5x67890"));
        // Typing "-1.5x67890" into the position box leaves "-1.567".
        EXPECT_EQ(d.txtXYpoint[0]->text(), QStringLiteral("-1.567"));
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        d.txtLine[1]->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.txtLine[1], &enter);
        // Enter in the last-line box moves the focus on to the first page box.
        EXPECT_EQ(QApplication::focusWidget(), d.txtPage[0]);
    });
}

// Enter walks the dialog; every control on the way, options, check boxes and lists among
// them, shows that it has the focus and stands whole in the dialog, and shows it no more
// once Enter has moved on.
TEST_F(PriCheckTest, EnterChainShowsWhereTheFocusIs) {
    fill(3);
    const struct {
        int context, kind, print;
        bool strip;
        const char* chain;
    } cases[] = {
        // Master: the twelve-label sheet, the strips unticked as it leaves them.
        {0, 0, 0, false,
         "optPrint(0) txtPage(0) txtPage(1) opt0(0) optYousi(0) txtPrtNum cmbStart "
         "txtXYpoint(1) txtXYpoint(0) txtBarHeight txtWHPich(1) cmbBarPich txtWHPich(0) "
         "chkName txtNameXYpoint(0) txtNameXYpoint(1) chkCode txtCodeXYpoint(0) "
         "txtCodeXYpoint(1) chkKinou(0) txtKinouXYpoint(0) txtKinouXYpoint(1) chkKinou(1) "
         "txtKinouXYpoint(2) txtKinouXYpoint(3) CmdOK"},
        // Main: the free kind with one column and strip 1 ticked, rows by range.
        {3, 4, 1, true,
         "optPrint(1) txtLine(0) txtLine(1) txtPage(0) txtPage(1) optYousi(4) cmbStart "
         "txtXYpoint(1) txtXYpoint(0) txtOnePageNum(0) txtBarHeight txtWHPich(1) cmbBarPich "
         "txtOnePageNum(1) chkName txtNameXYpoint(0) txtNameXYpoint(1) chkCode "
         "txtCodeXYpoint(0) txtCodeXYpoint(1) chkKinou(0) txtKinouXYpoint(0) "
         "txtKinouXYpoint(1) chkKinou(1) CmdOK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        QStringList chain;
        run(
            [&](Dialog& d) {
                d.optYousi[c.kind]->click();
                if (c.kind == 4) {
                    d.txtOnePageNum[0]->setText(QStringLiteral("1"));
                    d.txtOnePageNum[1]->setText(QStringLiteral("3"));
                }
                d.chkKinou[0]->setChecked(c.strip);
                d.optPrint[c.print]->click();
                chain = focuslook::WalkEnterChain(d, d.optPrint[c.print], d.CmdOK);
            },
            c.context);
        EXPECT_EQ(chain, QString::fromLatin1(c.chain).split(u' '));
    }
}

}  // namespace
