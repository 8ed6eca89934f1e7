/*
 * Sets up and prints barcode labels for the rows of a spreadsheet grid. An entry point records the
 * grid, its tick and quantity columns and the printable line range in shared fields, builds a
 * modal dialog, loads the paper kind and stored settings into it, and runs it. While the user
 * edits, the field rules keep enabled states, the start-label list and the page count in step.
 * Counting and printing both build a LabelPlan from the grid rows. Print validates the fields,
 * opens the printer, runs LabelPrintJob, unticks the printed rows and saves the settings; Enter
 * moves focus along a fixed chain through eventFilter.
 */
#include "common/frm_PriCheck.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/LabelFields.h"
#include "common/LabelGridRows.h"
#include "common/LabelPlan.h"
#include "common/LabelPrintJob.h"
#include "common/LabelSketch.h"
#include "common/ScreenPlace.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {

// Line break used inside message box texts; two in a row leave a blank line.
const QString kCrLf = QStringLiteral("\r\n");

// One paper kind: the radio caption, the name label, the frame caption, the number of
// start-position buttons, and how many of those buttons sit side by side.
struct Paper {
    const char16_t* option;
    const char16_t* name;
    const char16_t* frame;
    int buttons;
    int across;
};

// Indexed like optYousi, frame_yousi and optStart. The button rows are buttons / across, for
// example 12 / 2 = 6 and 44 / 4 = 11. The free kind has 0 and 0, so buildPaperFrames skips it
// before dividing.
const Paper kPapers[5] = {
    {u"Ａ４用紙\r\n　１２面", u"Ａ４用紙　１２面\r\nHISAGO (タックシール)", u" Ａ４サイズ（縦） ",
     12, 2},
    {u"連続紙\r\n　２４面", u"連続紙　２４面\r\nHISAGO (ﾊﾞｰｺｰﾄﾞ用ﾗﾍﾞﾙ)", u" 5(6/10)x10ｲﾝﾁ ", 24, 2},
    {u"連続紙\r\n　６面", u"連続紙　６面\r\nHISAGO (タックシール)", u" 4(1/2)x11ｲﾝﾁ ", 6, 1},
    {u"Ａ４用紙\r\n　４４面", u"Ａ４用紙　４４面\r\nA-one (紙ラベル)", u" Ａ４サイズ（縦） ", 44,
     4},
    {u"【フリー】", u"【 フリー 】\r\n自由設定", u" 【 フリー 】 ", 0, 0},
};

// Module width, bar height, X, Y, pitch across, pitch down, columns, rows, name, name X,
// name Y, code, code X, code Y: what choosing a paper kind writes.
struct PaperDefaults {
    // Text chosen in cmbBarPich, whose items run from "1" to "20".
    const char* pich;
    const char* values[7];  // bar height, X, Y, W, H, columns, rows
    // Ticks written to chkName and chkCode; nameXY and codeXY are the offsets for their boxes.
    bool name;
    const char* nameXY[2];
    bool code;
    const char* codeXY[2];
};

// Only kinds 0 to 3 have an entry, so the free kind keeps whatever the boxes hold. Columns times
// rows equals each kind's button count: 2×6 = 12, 2×12 = 24, 1×6 = 6 and 4×11 = 44.
const PaperDefaults kDefaults[4] = {
    {"3",
     {"12.00", "30.00", "30.00", "88.00", "42.00", "2", "6"},
     true,
     {"0.00", "-5.00"},
     true,
     {"0.00", "13.00"}},
    {"2",
     {"12.00", "9.00", "4.00", "55.50", "21.20", "2", "12"},
     false,
     {"0", "0"},
     true,
     {"-0.20", "10.00"}},
    {"2",
     {"12.00", "5.00", "8.00", "00.00", "46.50", "1", "6"},
     true,
     {"0.00", "-5.00"},
     true,
     {"0.00", "13.00"}},
    {"3",
     {"11.00", "10.00", "13.00", "48.10", "25.50", "4", "11"},
     true,
     {"0.00", "-3.50"},
     true,
     {"0.00", "11.00"}},
};

// Closing advice appended after a blank line to the not-a-number errors; T2 closes the zero and
// too-small errors.
const QString T1 = QStringLiteral("数値入力した後に、再度、印刷して下さい。");
const QString T2 = QStringLiteral("１ 以上の数値を入力した後に、再度、印刷して下さい。　　　");

// A field counts as numeric exactly when LabelPlan::number parses it, so every check in this file
// agrees with the parser used for counting.
bool isNumber(const QString& t) { return LabelPlan::number(t).has_value(); }

// The whole value of a field: nearest integer, halves to even, in 32 bits.
int wholeOf(const QString& t) {
    // Text that does not parse reads as 0, so callers that must tell "0" from bad text call
    // isNumber first.
    const auto v = LabelPlan::number(t);
    if (!v) return 0;
    const double r = std::nearbyint(*v);
    // Out-of-range values are clamped rather than overflowing the cast: "3e10" gives 2147483647.
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// A box that does not parse reads as 0 mm.
double mm(const QLineEdit* box) { return LabelPlan::number(box->text()).value_or(0); }

// Builds indexed object names such as name("optPrint", 1) → "optPrint(1)".
QString name(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

}  // namespace

// ---- entry points ---------------------------------------------------------------------------

void frm_PriCheck::setListIni(c_ListIniFileIO* ini) { s_ini = ini; }

// Master grids have no quantity column, so nCol is 0; entry 0 picks the master title.
void frm_PriCheck::MstBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol) {
    open(p_No, P_Sprd, p_PCol, 0, true, 0);
}

// Entry 1: main tabs, with an optional quantity column.
void frm_PriCheck::MainBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol, short p_NCol) {
    open(p_No, P_Sprd, p_PCol, p_NCol, false, 1);
}

// Entry 2: the slip grid; the title and the first print option are worded for it.
void frm_PriCheck::RptBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol, short p_NCol) {
    open(p_No, P_Sprd, p_PCol, p_NCol, false, 2);
}

// Refuses with a message when there is nothing to print: a master grid needs more than one row,
// the others at least one. A null grid counts as zero rows. For a master grid the last row is left
// out, so with 10 rows the end line is "9", and an active row of 10 becomes a start of 9.
void frm_PriCheck::open(short p_No, SpreadGrid* grid, short pCol, short nCol, bool master,
                        int entry) {
    const int rows = grid ? grid->MaxRows() : 0;
    if (rows <= (master ? 1 : 0)) {
        MsgBox(QStringLiteral("印刷する情報がありません。　　　") + kCrLf + kCrLf +
                   QStringLiteral("対象の情報を表示した後に") + kCrLf +
                   QStringLiteral("再度、印刷して下さい。"),
               vbCritical, QStringLiteral("バーコード印刷"));
        return;
    }
    // The wait cursor covers building and loading the dialog and is restored before exec.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrtNo = p_No;
    PrtSprd = grid;
    PrtPCol = pCol;
    PrtNCol = master ? 0 : nCol;
    int start = grid->ActiveRow();
    if (master) {
        if (start == rows) --start;
        PrtEndLine = QString::number(rows - 1);
    } else {
        PrtEndLine = QString::number(rows);
    }
    PrtStartLine = QString::number(start);

    // The shared fields are set first because Form_Load reads PrtStartLine and PrtEndLine into the
    // line boxes.
    frm_PriCheck dialog(grid->window());
    dialog.Form_Load();
    c_ListIniFileIO& ini = dialog.ini();
    QString title = QStringLiteral("【  】");
    // Master p_No 0 uses MasTab(0), 1 uses MasTab(2) and 2 uses MasTab(3); main p_No 3 and 4 use
    // MainTab(0) and MainTab(1). Any other pair keeps the empty brackets.
    if (entry == 0 && p_No >= 0 && p_No <= 2)
        title = QStringLiteral("【 %1 】").arg(ini.MasTab(p_No == 0 ? 0 : p_No + 1));
    else if (entry == 1 && (p_No == 3 || p_No == 4))
        title = QStringLiteral("【 %1 】").arg(ini.MainTab(p_No - 3));
    else if (entry == 2)
        title = QStringLiteral("【 伝 票 】");
    dialog.lblSyori->setText(title);
    // Only masters print a typed number of copies. Elsewhere the copies box is hidden, and the
    // label says "per quantity" when a quantity column was given and "one label" when it was not.
    if (entry != 0) {
        dialog.txtPrtNum->hide();
        dialog.lblPrtNum[1]->setText(PrtNCol != 0 ? QStringLiteral("数量分 ")
                                                  : QStringLiteral("１ 枚 　"));
    }
    if (entry == 2)
        dialog.optPrint[0]->setText(
            QStringLiteral(" 「コード」 が入力されている すべての行を印刷する。"));
    QApplication::restoreOverrideCursor();
    // s_current points at the dialog only while exec runs and is cleared as soon as it returns.
    s_current = &dialog;
    dialog.exec();
    s_current = nullptr;
}

// ---- the form -------------------------------------------------------------------------------

frm_PriCheck::frm_PriCheck(QWidget* parent)
    : QDialog(parent), Labeljet1(std::make_unique<CLabeljetCtrl>(this)) {
    setObjectName(QStringLiteral("frm_PriCheck"));
    setWindowTitle(QStringLiteral(" バーコード印刷"));
    // The custom hint limits the frame to a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size matches the absolute geometry that buildForm gives every widget.
    setFixedSize(760, 600);
    setFont(FormFonts::Default());
    setScanning(s_readerScans);
    buildForm();
    ScreenPlace::Centre(this);
}

frm_PriCheck::~frm_PriCheck() = default;

// Uses the shared s_ini when setListIni has supplied one. Otherwise the first call creates an own
// c_ListIniFileIO under OrvPath + "\Ini", which lives as long as the dialog; the const_cast allows
// this lazy creation from a const method.
c_ListIniFileIO& frm_PriCheck::ini() const {
    if (s_ini) return *s_ini;
    if (!m_ownIni) {
        auto* self = const_cast<frm_PriCheck*>(this);
        self->m_ownIni = std::make_unique<c_ListIniFileIO>();
        self->m_ownIni->setPath(c_IniFileIO().OrvPath() + QStringLiteral("\\Ini"));
    }
    return *m_ownIni;
}

// Every control is placed by absolute geometry, and a null parent in the helpers means the dialog
// itself.
void frm_PriCheck::buildForm() {
    auto label = [this](QWidget* parent, const QString& objName, const QString& text, int x, int y,
                        int w, int h = 20) {
        auto* l = new QLabel(text, parent ? parent : this);
        l->setObjectName(objName);
        l->setGeometry(x, y, w, h);
        return l;
    };
    auto box = [this](QWidget* parent, const QString& objName, int x, int y, int w, int maxLen) {
        auto* e = new QLineEdit(parent ? parent : this);
        e->setObjectName(objName);
        e->setGeometry(x, y, w, 22);
        e->setMaxLength(maxLen);
        // Each box sends its keys to eventFilter, which handles Enter and the input limits.
        e->installEventFilter(this);
        return e;
    };

    lblTitle = label(nullptr, QStringLiteral("lblTitle"),
                     QStringLiteral("バーコード印刷の条件を指定します。"), 12, 8, 360);
    lblSyori = label(nullptr, QStringLiteral("lblSyori"), QStringLiteral("【  】"), 380, 8, 360);

    fraPrint = new QGroupBox(QStringLiteral(" 印刷条件 "), this);
    fraPrint->setObjectName(QStringLiteral("fraPrint"));
    fraPrint->setGeometry(12, 34, 420, 90);
    optPrint[0] = new QRadioButton(
        QStringLiteral(" 「 印刷 」 にチェックのついている行を印刷する。"), fraPrint);
    optPrint[1] = new QRadioButton(QStringLiteral("  行を選んで印刷する。"), fraPrint);
    for (int i = 0; i < 2; ++i) {
        optPrint[i]->setObjectName(name("optPrint", i));
        // The range option ends before the line boxes beside it, so its focus is seen whole.
        optPrint[i]->setGeometry(10, 20 + 30 * i, i == 0 ? 400 : 176, 22);
        optPrint[i]->installEventFilter(this);
        // Reacts to clicked, so only a user click runs printRowsRule; Form_Load calls it directly.
        connect(optPrint[i], &QRadioButton::clicked, this, [this, i] { printRowsRule(i); });
    }
    optPrint[0]->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        // The start and end line boxes sit at x 190 and 300, to the right of the range option,
        // which is 176 px wide.
        txtLine[i] = box(fraPrint, name("txtLine", i), 190 + 110 * i, 50, 50, 5);
        txtLine[i]->setToolTip(i == 0 ? QStringLiteral("印刷開始行")
                                      : QStringLiteral("印刷最終行"));
        lblLine[i] = label(fraPrint, name("lblLine", i),
                           i == 0 ? QStringLiteral("行目 ～") : QStringLiteral("行目まで"),
                           244 + 110 * i, 52, 60);
        // Each edit of either line box recounts the pages through lineRangeRule.
        connect(txtLine[i], &QLineEdit::textChanged, this, [this] { lineRangeRule(); });
    }

    fraPage = new QGroupBox(QStringLiteral(" ページ指定 "), this);
    fraPage->setObjectName(QStringLiteral("fraPage"));
    fraPage->setGeometry(440, 34, 308, 60);
    for (int i = 0; i < 2; ++i) {
        txtPage[i] = box(fraPage, name("txtPage", i), 10 + 150 * i, 24, 60, 5);
        txtPage[i]->setToolTip(i == 0 ? QStringLiteral("印刷開始ページ")
                                      : QStringLiteral("印刷最終ページ"));
        lblpage[i] = label(fraPage, name("lblpage", i),
                           i == 0 ? QStringLiteral("ページ ～") : QStringLiteral("ページまで"),
                           74 + 150 * i, 26, 70);
    }

    // Radio buttons of one parent exclude each other together with those of its frames:
    // the paper kinds get a group of their own.
    auto* kinds = new QButtonGroup(this);
    // The kind buttons are stacked 44 px apart, starting at y 134.
    for (int k = 0; k < 5; ++k) {
        optYousi[k] = new QRadioButton(QString::fromUtf16(kPapers[k].option), this);
        kinds->addButton(optYousi[k]);
        optYousi[k]->setObjectName(name("optYousi", k));
        optYousi[k]->setGeometry(12, 134 + 44 * k, 130, 40);
        optYousi[k]->installEventFilter(this);
        // A click applies that kind's defaults and shows its frame of start buttons.
        connect(optYousi[k], &QRadioButton::clicked, this, [this, k] { chooseKind(k); });
    }
    optYousi[0]->setChecked(true);
    lblYosiName =
        label(nullptr, QStringLiteral("lblYosiName"), QStringLiteral("用紙名"), 150, 134, 250, 40);
    lblYosiName->setToolTip(QStringLiteral(" 用紙 "));
    buildPaperFrames();

    lblPrtNum[0] = label(nullptr, QStringLiteral("lblPrtNum(0)"), QStringLiteral("ラベル印刷枚数"),
                         150, 440, 100);
    // A max length of 4 keeps this box from being treated as an mm box, which eventFilter
    // recognises by a max length of 6.
    txtPrtNum = box(nullptr, QStringLiteral("txtPrtNum"), 252, 438, 50, 4);
    txtPrtNum->setText(QStringLiteral("1"));
    // Changing the copy count recounts the pages.
    connect(txtPrtNum, &QLineEdit::textChanged, this, [this] { LabelPageCount(); });
    lblPrtNum[1] =
        label(nullptr, QStringLiteral("lblPrtNum(1)"), QStringLiteral("枚"), 306, 440, 80);
    lblStart = label(nullptr, QStringLiteral("lblStart"), QStringLiteral("出力開始ラベル番号"), 150,
                     470, 130);
    cmbStart = new QComboBox(this);
    cmbStart->setObjectName(QStringLiteral("cmbStart"));
    cmbStart->setGeometry(282, 468, 70, 24);
    // This is only the initial list; columnsAndRowsRule replaces it with 1 to columns × rows.
    for (int i = 1; i <= 10; ++i) cmbStart->addItem(QString::number(i));
    cmbStart->installEventFilter(this);
    // Choosing a start number checks the matching button in the visible frame and recounts the
    // pages.
    connect(cmbStart, &QComboBox::currentIndexChanged, this, [this](int i) { startChosen(i); });

    // Measures of the sheet (mm) and the symbol, standing on the sketch of one label: the
    // place on the paper at the top, the pitches and counts on the left, the symbol's
    // height and module width on its right.
    const int mx = 440, my = 98;
    auto* sketch = new LabelSketch(QRect(126, 56, 80, 44), this);
    sketch->setObjectName(QStringLiteral("imgLabel"));
    sketch->setGeometry(mx, my, 308, 144);
    // Positions measured from the sketch's top-left corner at (440, 98).
    const auto at = [&](int x, int y) { return QPoint(mx + x, my + y); };
    // Places a 22 px caption with its field just to its right, the caption 2 px lower so the text
    // lines up.
    const auto measure = [&](QLabel*& caption, const QString& captionName, const QString& text,
                             QLineEdit*& field, const QString& fieldName, QPoint where, int width,
                             int maxLen) {
        caption = label(nullptr, captionName, text, where.x(), where.y() + 2, 22);
        field = box(nullptr, fieldName, where.x() + 22, where.y(), width, maxLen);
    };
    // Places an "mm" label 3 px to the right of the field.
    const auto mmAfter = [&](QLineEdit* field) {
        return label(nullptr, QString(), QStringLiteral("mm"), field->geometry().right() + 3,
                     field->y() + 2, 22);
    };
    measure(lblA4[0], QStringLiteral("lblA4(0)"), QStringLiteral("横"), txtXYpoint[0],
            QStringLiteral("txtXYpoint(0)"), at(8, 6), 52, 6);
    mmAfter(txtXYpoint[0]);
    measure(lblA4[1], QStringLiteral("lblA4(1)"), QStringLiteral("縦"), txtXYpoint[1],
            QStringLiteral("txtXYpoint(1)"), at(150, 6), 52, 6);
    mmAfter(txtXYpoint[1]);
    for (auto* b : txtXYpoint) b->setToolTip(QStringLiteral(" 印刷開始位置 "));
    for (int i = 0; i < 2; ++i) {
        measure(lblWHPich[2 * i], name("lblWHPich", 2 * i),
                i == 0 ? QStringLiteral("幅") : QStringLiteral("高"), txtWHPich[i],
                name("txtWHPich", i), at(8, 38 + 26 * i), 52, 6);
        lblWHPich[2 * i + 1] = mmAfter(txtWHPich[i]);
        lblWHPich[2 * i + 1]->setObjectName(name("lblWHPich", 2 * i + 1));
        txtWHPich[i]->setToolTip(QStringLiteral(" ラベル "));
        measure(lblOnePageNum[i], name("lblOnePageNum", i),
                i == 0 ? QStringLiteral("列") : QStringLiteral("行"), txtOnePageNum[i],
                name("txtOnePageNum", i), at(8, 90 + 26 * i), 40, 3);
        txtOnePageNum[i]->setToolTip(i == 0 ? QStringLiteral(" 列数/ページ ")
                                            : QStringLiteral(" 行数/ページ "));
        // Editing either count reruns columnsAndRowsRule, which may disable pitches and rebuild
        // the start list.
        connect(txtOnePageNum[i], &QLineEdit::textChanged, this, [this] { columnsAndRowsRule(); });
    }
    lblbar[1] =
        label(nullptr, QStringLiteral("lblbar(1)"), QStringLiteral("線高"), mx + 218, my + 58, 34);
    txtBarHeight = box(nullptr, QStringLiteral("txtBarHeight"), mx + 252, my + 56, 52, 6);
    lblbar[0] = label(nullptr, QStringLiteral("lblbar(0)"), QStringLiteral("線太さ"), mx + 218,
                      my + 88, 40);
    cmbBarPich = new QComboBox(this);
    cmbBarPich->setObjectName(QStringLiteral("cmbBarPich"));
    cmbBarPich->setGeometry(mx + 258, my + 86, 46, 24);
    // Item i holds the text i+1. Each change of text passes the new pitch straight to the Labeljet
    // control.
    for (int i = 1; i <= 20; ++i) cmbBarPich->addItem(QString::number(i));
    cmbBarPich->installEventFilter(this);
    connect(cmbBarPich, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { Labeljet1->setPich(static_cast<short>(t.toInt())); });
    // The red dot is centred on the symbol origin, mapped from sketch coordinates into dialog
    // coordinates and offset by half of its 16 px size. Lowering the sketch keeps the dot and the
    // fields above it.
    const QPoint origin = sketch->mapTo(this, sketch->SymbolOrigin());
    lblPoint = label(nullptr, QStringLiteral("lblPoint"), QStringLiteral("●"), origin.x() - 8,
                     origin.y() - 8, 16, 16);
    lblPoint->setAlignment(Qt::AlignCenter);
    lblPoint->setStyleSheet(QStringLiteral("color: red;"));
    sketch->lower();

    fraOption = new QGroupBox(QStringLiteral(" 付加情報 印刷　（ ●からの距離を指定 ） "), this);
    fraOption->setObjectName(QStringLiteral("fraOption"));
    fraOption->setGeometry(mx, 246, 308, 290);
    // Each option is a checkbox with, one row lower, two offset boxes. Each box has its axis
    // caption on its left and an "mm" label on its right.
    auto offsets = [&](QCheckBox*& chk, const QString& objName, const QString& text, int y,
                       QLineEdit** boxes, const char* boxName, int boxBase, QLabel** labels,
                       const char* labelName, int labelBase) {
        chk = new QCheckBox(text, fraOption);
        chk->setObjectName(objName);
        chk->setGeometry(8, y, 120, 22);
        chk->installEventFilter(this);
        const char16_t* texts[4] = {u"横", u"縦", u"mm", u"mm"};
        for (int i = 0; i < 2; ++i) {
            boxes[i] = box(fraOption, name(boxName, boxBase + i), 118 + 100 * i, y + 24, 52, 6);
            labels[2 * i] = label(fraOption, name(labelName, labelBase + 2 * i),
                                  QString::fromUtf16(texts[i]), 100 + 100 * i, y + 26, 18);
            labels[2 * i + 1] = label(fraOption, name(labelName, labelBase + 2 * i + 1),
                                      QString::fromUtf16(texts[2 + i]), 172 + 100 * i, y + 26, 22);
        }
    };
    offsets(chkName, QStringLiteral("chkName"), QStringLiteral("名称　印刷"), 20,
            txtNameXYpoint.data(), "txtNameXYpoint", 0, lblNameXY.data(), "lblNameXY", 0);
    offsets(chkCode, QStringLiteral("chkCode"), QStringLiteral("コード 印刷"), 74,
            txtCodeXYpoint.data(), "txtCodeXYpoint", 0, lblCodeXY.data(), "lblCodeXY", 0);
    offsets(chkKinou[0], QStringLiteral("chkKinou(0)"), QStringLiteral("画面切替 印刷"), 128,
            txtKinouXYpoint.data(), "txtKinouXYpoint", 0, lblKinouXY.data(), "lblKinouXY", 0);
    // The second strip uses boxes 2 and 3 and labels 4 to 7 of the shared arrays, so stripRule and
    // printJob address strip s as 2s and 4s.
    offsets(chkKinou[1], QStringLiteral("chkKinou(1)"), QStringLiteral("検索機能 印刷"), 182,
            txtKinouXYpoint.data() + 2, "txtKinouXYpoint", 2, lblKinouXY.data() + 4, "lblKinouXY",
            4);
    chkName->setChecked(true);
    chkCode->setChecked(true);
    // Unticking name printing greys out its offsets, and checkFields then skips them.
    connect(chkName, &QCheckBox::toggled, this, [this](bool on) {
        for (auto* w : txtNameXYpoint) w->setEnabled(on);
        for (auto* w : lblNameXY) w->setEnabled(on);
    });
    connect(chkCode, &QCheckBox::toggled, this, [this](bool on) {
        for (auto* w : txtCodeXYpoint) w->setEnabled(on);
        for (auto* w : lblCodeXY) w->setEnabled(on);
    });
    for (int s = 0; s < 2; ++s) {
        chkKinou[s]->setToolTip(QStringLiteral(" 操作キー （機能バーコード） "));
        // stripRule adjusts the kind-0 rows and the strip's own offsets.
        connect(chkKinou[s], &QCheckBox::toggled, this, [this, s] { stripRule(s); });
    }
    lblKinouSetumei[0] = label(fraOption, QStringLiteral("lblKinouSetumei(0)"),
                               QStringLiteral("画面切替 ・検索機能は"), 8, 236, 290);
    lblKinouSetumei[1] =
        label(fraOption, QStringLiteral("lblKinouSetumei(1)"),
              QStringLiteral("【ミルカＱＺ】の操作キー （機能バーコード）"), 8, 258, 290);

    CmdOK = new QPushButton(QStringLiteral("印刷"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setToolTip(QStringLiteral("指定された条件で印刷します"));
    CmdOK->setGeometry(440, 548, 140, 40);
    CmdEnd = new QPushButton(QStringLiteral("戻る"), this);
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setToolTip(QStringLiteral("印刷せずに元の画面に戻ります"));
    CmdEnd->setGeometry(600, 548, 140, 40);
    // No button is auto-default, so the dialog never turns Enter on another control into a click.
    // eventFilter lets Enter through only on these two buttons.
    for (auto* b : {CmdOK, CmdEnd}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    connect(CmdOK, &QPushButton::clicked, this, &frm_PriCheck::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frm_PriCheck::CmdEnd_Click);
    followFocus();
}

// Every control the focus can reach shows that it has it; the lists keep their colours.
void frm_PriCheck::followFocus() {
    QList<QWidget*> controls{optPrint[0], optPrint[1], txtLine[0], txtLine[1],   txtPage[0],
                             txtPage[1],  txtPrtNum,   cmbStart,   txtBarHeight, cmbBarPich,
                             chkName,     chkCode,     CmdOK,      CmdEnd};
    for (auto* o : optYousi) controls << o;
    for (const auto& buttons : optStart)
        for (auto* b : buttons) controls << b;
    for (auto boxes : {txtXYpoint, txtWHPich, txtOnePageNum, txtNameXYpoint, txtCodeXYpoint})
        for (auto* b : boxes) controls << b;
    for (auto* b : txtKinouXYpoint) controls << b;
    for (auto* c : chkKinou) controls << c;
    // Registers every focusable control with FocusColours, including the start buttons of all
    // frames.
    FocusColours::Follow(this, controls, true);
}

// All five frames share one place and start hidden, and chooseKind shows one of them. The button
// cell is 260 / across wide and min(36, 220 / down) high. For kind 3 that is 65 × 20, since 220 /
// 11 = 20; for kind 0 it is 130 × 36.
void frm_PriCheck::buildPaperFrames() {
    for (int k = 0; k < 5; ++k) {
        frame_yousi[k] = new QGroupBox(QString::fromUtf16(kPapers[k].frame), this);
        frame_yousi[k]->setObjectName(name("frame_yousi", k));
        frame_yousi[k]->setGeometry(150, 180, 280, 250);
        frame_yousi[k]->hide();
        // The free kind gets an empty frame and no start buttons, which also keeps across = 0 out
        // of the division.
        if (k == 4) continue;
        const int across = kPapers[k].across;
        const int down = kPapers[k].buttons / across;
        const int w = 260 / across, h = std::min(36, 220 / down);
        for (int i = 0; i < kPapers[k].buttons; ++i) {
            auto* b = new QRadioButton(QString::number(i + 1), frame_yousi[k]);
            b->setObjectName(QStringLiteral("opt%1(%2)").arg(k).arg(i));
            b->setGeometry(10 + (i % across) * w, 20 + (i / across) * h, w - 4, h - 2);
            b->installEventFilter(this);
            // On kind 0 with a strip ticked, stripRule hides buttons 11 and 12, and clicks on them
            // are ignored. Otherwise the combo index is set, and startChosen then checks this
            // button.
            connect(b, &QRadioButton::clicked, this, [this, k, i] {
                if (k == 0 && i >= 10 && (chkKinou[0]->isChecked() || chkKinou[1]->isChecked()))
                    return;
                cmbStart->setCurrentIndex(i);
            });
            optStart[k].append(b);
        }
    }
}

// Returns the first checked kind, or -1 when none is checked.
int frm_PriCheck::paperKind() const {
    for (int k = 0; k < 5; ++k)
        if (optYousi[k]->isChecked()) return k;
    return -1;
}

// ---- loading --------------------------------------------------------------------------------

void frm_PriCheck::Form_Load() {
    // Loads the line range prepared by open, then resets to ticked rows, which disables the line
    // boxes.
    txtLine[0]->setText(PrtStartLine);
    txtLine[1]->setText(PrtEndLine);
    optPrint[0]->setChecked(true);
    printRowsRule(0);
    cmbStart->setCurrentIndex(0);
    for (int k = 0; k < 5; ++k) optYousi[k]->setText(QString::fromUtf16(kPapers[k].option));
    c_ListIniFileIO& s = ini();
    const QString yousi = s.LabeljetYousi(PrtNo);
    int kind = 0;
    // Accepts a stored kind only if it sorts between "0" and "4" as a string, parses, and rounds
    // to 0 to 4; anything else falls back to kind 0. "3" gives 3, while "10" passes the string
    // test but is rejected by the range check.
    if (yousi >= QStringLiteral("0") && yousi <= QStringLiteral("4") && isNumber(yousi)) {
        const int k = wholeOf(yousi);
        if (k >= 0 && k <= 4) kind = k;
    }
    optYousi[kind]->setChecked(true);
    // The kind defaults go in first and applyStored overwrites them afterwards; in the other order
    // the stored values would be lost.
    chooseKind(kind);
    applyStored();
}

void frm_PriCheck::applyStored() {
    c_ListIniFileIO& s = ini();
    const int no = PrtNo;
    // Item i holds pitch i+1, so the stored pitch is moved down one to give the index.
    cmbBarPich->setCurrentIndex(LabelFields::storedPich(s.LabeljetBarPich(no)) - 1);
    // Sent explicitly because an unchanged index fires no currentTextChanged.
    Labeljet1->setPich(static_cast<short>(cmbBarPich->currentText().toInt()));
    // Only parsable stored numbers and exact "0"/"1" ticks are applied; anything else leaves the
    // kind default in place.
    auto number = [](QLineEdit* box, const QString& v) {
        if (isNumber(v)) box->setText(v);
    };
    auto tick = [](QCheckBox* box, const QString& v) {
        if (v == u"0" || v == u"1") box->setChecked(v == u"1");
    };
    number(txtBarHeight, s.LabeljetBarHeight(no));
    number(txtXYpoint[0], s.LabeljetXpoint(no));
    number(txtXYpoint[1], s.LabeljetYpoint(no));
    number(txtWHPich[0], s.LabeljetWidth(no));
    number(txtWHPich[1], s.LabeljetHeight(no));
    // Setting the counts fires columnsAndRowsRule again, rebuilding the start list for the stored
    // counts.
    number(txtOnePageNum[0], s.LabeljetWNum(no));
    number(txtOnePageNum[1], s.LabeljetHNum(no));
    tick(chkName, s.LabeljetNamePrt(no));
    number(txtNameXYpoint[0], s.LabeljetNameXpoint(no));
    number(txtNameXYpoint[1], s.LabeljetNameYpoint(no));
    tick(chkCode, s.LabeljetCodePrt(no));
    number(txtCodeXYpoint[0], s.LabeljetCodeXpoint(no));
    number(txtCodeXYpoint[1], s.LabeljetCodeYpoint(no));
    // Whatever the kind, and also where a one-label sheet has disabled the box: the same
    // settings print the same.
    tick(chkKinou[0], s.LabeljetKinouPrt1(no));
    number(txtKinouXYpoint[0], s.LabeljetKinou1Xpoint(no));
    number(txtKinouXYpoint[1], s.LabeljetKinou1Ypoint(no));
    tick(chkKinou[1], s.LabeljetKinouPrt2(no));
    number(txtKinouXYpoint[2], s.LabeljetKinou2Xpoint(no));
    number(txtKinouXYpoint[3], s.LabeljetKinou2Ypoint(no));
}

// ---- field rules ----------------------------------------------------------------------------

void frm_PriCheck::chooseKind(int k) {
    // Disables everything kind-dependent first, then enables what kind k allows. Unticking the
    // strips below runs stripRule for each one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!optYousi[k]->isChecked()) optYousi[k]->setChecked(true);
    // Buttons 11 and 12 of kind 0 reappear because the strips that hide them are unticked here.
    optStart[0][10]->setVisible(true);
    optStart[0][11]->setVisible(true);
    for (int i = 0; i < 2; ++i) {
        txtOnePageNum[i]->setEnabled(false);
        lblOnePageNum[i]->setEnabled(false);
        lblKinouSetumei[i]->setEnabled(false);
    }
    for (auto* chk : chkKinou) {
        chk->setChecked(false);
        chk->setEnabled(false);
    }
    for (auto* f : frame_yousi) {
        f->hide();
        f->setEnabled(false);
    }
    lblYosiName->setText(QString::fromUtf16(kPapers[k].name));
    if (k < 4) {
        const PaperDefaults& d = kDefaults[k];
        cmbBarPich->setCurrentText(QString::fromLatin1(d.pich));
        // The order follows the values array of PaperDefaults.
        QLineEdit* boxes[7] = {txtBarHeight, txtXYpoint[0],    txtXYpoint[1],   txtWHPich[0],
                               txtWHPich[1], txtOnePageNum[0], txtOnePageNum[1]};
        // Writing the counts fires columnsAndRowsRule through textChanged.
        for (int i = 0; i < 7; ++i) boxes[i]->setText(QString::fromLatin1(d.values[i]));
        chkName->setChecked(d.name);
        chkCode->setChecked(d.code);
        for (int i = 0; i < 2; ++i) {
            txtNameXYpoint[i]->setText(QString::fromLatin1(d.nameXY[i]));
            txtCodeXYpoint[i]->setText(QString::fromLatin1(d.codeXY[i]));
        }
        // The fixed kinds always start at their first label.
        optStart[k][0]->setChecked(true);
    }
    // Strip printing is offered only on kind 0 and on the free kind; for the free kind,
    // columnsAndRowsRule may disable it again.
    if (k == 0 || k == 4) {
        for (auto* l : lblKinouSetumei) l->setEnabled(true);
        for (auto* chk : chkKinou) chk->setEnabled(true);
    }
    if (k == 0) {
        // Kind 0 places the strips at fixed offsets.
        const char* offsets[4] = {"5.00", "208.00", "-6.00", "228.00"};
        for (int i = 0; i < 4; ++i) txtKinouXYpoint[i]->setText(QString::fromLatin1(offsets[i]));
    }
    // Only the free kind lets the user type columns and rows.
    if (k == 4) {
        for (int i = 0; i < 2; ++i) {
            txtOnePageNum[i]->setEnabled(true);
            lblOnePageNum[i]->setEnabled(true);
        }
    }
    // Run once more so the start list is rebuilt even when the count texts did not change.
    columnsAndRowsRule();
    frame_yousi[k]->show();
    frame_yousi[k]->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Stops at the first count that is not a number or is below 1, leaving all later state as it was.
// A count of 1 disables its pitch: one column needs no pitch across.
void frm_PriCheck::columnsAndRowsRule() {
    int n[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString t = txtOnePageNum[i]->text();
        if (!isNumber(t) || wholeOf(t) < 1) return;
        n[i] = wholeOf(t);
        // Columns decide the pitch across, rows the pitch down.
        QLineEdit* pitch = txtWHPich[i == 0 ? 0 : 1];
        const bool on = n[i] != 1;
        pitch->setEnabled(on);
        lblWHPich[i == 0 ? 0 : 2]->setEnabled(on);
        lblWHPich[i == 0 ? 1 : 3]->setEnabled(on);
    }
    // Above 32767 labels per page the start list is left alone.
    if (static_cast<long long>(n[0]) * n[1] > 32767) return;
    const int per = n[0] * n[1];
    const int kind = paperKind();
    // A one-label page has no start choice, and on the free kind it also disables the strips and
    // their offsets.
    const bool several = per >= 2;
    lblStart->setEnabled(several);
    cmbStart->setEnabled(several);
    if (kind == 4) {
        for (int s = 0; s < 2; ++s) {
            chkKinou[s]->setEnabled(several);
            const bool offs = several && chkKinou[s]->isChecked();
            for (int i = 0; i < 2; ++i) txtKinouXYpoint[2 * s + i]->setEnabled(offs);
            for (int i = 0; i < 4; ++i) lblKinouXY[4 * s + i]->setEnabled(offs);
        }
        for (auto* l : lblKinouSetumei) l->setEnabled(several);
    }
    {
        // Blocked so that clearing and refilling fires no index change per item; startChosen(0)
        // runs once afterwards.
        const QSignalBlocker block(cmbStart);
        cmbStart->clear();
        for (int i = 1; i <= per; ++i) cmbStart->addItem(QString::number(i));
        cmbStart->setCurrentIndex(0);
    }
    startChosen(0);
}

// On kind 0, a ticked strip takes the sixth row: rows become 5, which rebuilds the start list to
// 1–10, and buttons 11 and 12 are hidden. A start on a hidden button goes back to 1. Unticking
// both strips restores 6 rows.
void frm_PriCheck::stripRule(int s) {
    if (paperKind() == 0) {
        const bool any = chkKinou[0]->isChecked() || chkKinou[1]->isChecked();
        txtOnePageNum[1]->setText(any ? QStringLiteral("5") : QStringLiteral("6"));
        optStart[0][10]->setVisible(!any);
        optStart[0][11]->setVisible(!any);
        if (any && (optStart[0][10]->isChecked() || optStart[0][11]->isChecked()))
            cmbStart->setCurrentIndex(0);
    }
    // Strip s owns boxes 2s and 2s+1 and labels 4s to 4s+3.
    const bool on = chkKinou[s]->isChecked();
    for (int i = 0; i < 2; ++i) txtKinouXYpoint[2 * s + i]->setEnabled(on);
    for (int i = 0; i < 4; ++i) lblKinouXY[4 * s + i]->setEnabled(on);
}

// i is 0 for ticked rows and 1 for a line range. The page boxes are zeroed before the recount so a
// failed count leaves 0–0.
void frm_PriCheck::printRowsRule(int i) {
    for (auto* p : txtPage) p->setText(QStringLiteral("0"));
    for (int j = 0; j < 2; ++j) {
        txtLine[j]->setEnabled(i == 1);
        lblLine[j]->setEnabled(i == 1);
    }
    LabelPageCount();
}

// Returns while txtPage[0] is null. The pages are counted only for a usable range: with an end
// line of 9, "3"–"12" or "5"–"2" leave the pages at 0.
void frm_PriCheck::lineRangeRule() {
    if (!txtPage[0]) return;
    for (auto* p : txtPage) p->setText(QStringLiteral("0"));
    const QString a = txtLine[0]->text(), b = txtLine[1]->text();
    if (a.isEmpty() || b.isEmpty() || !isNumber(a) || !isNumber(b)) return;
    const int first = wholeOf(a), last = wholeOf(b);
    if (first >= 1 && last <= wholeOf(PrtEndLine) && last >= first) LabelPageCount();
}

// Auto-exclusive buttons cannot all be unchecked, so exclusivity is lifted while each one is
// cleared. An out-of-range index leaves them all clear; the free kind has no buttons.
void frm_PriCheck::startChosen(int index) {
    const int kind = paperKind();
    if (kind >= 0 && kind < 4) {
        for (auto* b : optStart[kind]) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        if (index >= 0 && index < optStart[kind].size()) optStart[kind][index]->setChecked(true);
    }
    LabelPageCount();
}

// ---- counting -------------------------------------------------------------------------------

LabelPlan frm_PriCheck::planOf(bool tickedRows, int first, int last, bool withNames) const {
    // Reads grid lines first to last from the tick column PrtPCol and the quantity column PrtNCol.
    // Names are read only when printing, not when counting.
    QList<LabelPlan::Row> rows =
        LabelGridRows::read(*PrtSprd, first, last, PrtPCol, PrtNCol, tickedRows, withNames);
    LabelPlan::Settings s;
    s.tickedRows = tickedRows;
    s.first = first;
    s.last = last;
    s.perQuantity = PrtNCol != 0;
    // A copy count that is not a whole number counts as 0 copies.
    s.copies = LabelPlan::whole(txtPrtNum->text()).value_or(0);
    s.across = wholeOf(txtOnePageNum[0]->text());
    s.down = wholeOf(txtOnePageNum[1]->text());
    // An empty start list gives toInt() = 0.
    s.start = cmbStart->currentText().toInt();
    return LabelPlan(std::move(rows), s);
}

void frm_PriCheck::LabelPageCount() {
    if (!txtPage[0] || !cmbStart) return;
    for (auto* box : txtOnePageNum)
        if (!isNumber(box->text()) || wholeOf(box->text()) == 0) return;
    if (!isNumber(txtPrtNum->text())) return;
    const bool ticked = optPrint[0]->isChecked();
    int first = 1, last = wholeOf(PrtEndLine);
    if (!ticked) {
        if (!isNumber(txtLine[0]->text()) || !isNumber(txtLine[1]->text())) return;
        first = wholeOf(txtLine[0]->text());
        last = wholeOf(txtLine[1]->text());
        if (first == 0 || last == 0 || last < first || last > wholeOf(PrtEndLine)) return;
    }
    const LabelPlan plan = planOf(ticked, first, last, false);
    // The plan's page count is clamped to int; zero pages show as 0–0, otherwise as 1 to the
    // count.
    PrtPageCnt = static_cast<int>(std::min<int64_t>(plan.pages(), 2147483647));
    if (PrtPageCnt == 0) {
        txtPage[0]->setText(QStringLiteral("0"));
        txtPage[1]->setText(QStringLiteral("0"));
        return;
    }
    txtPage[0]->setText(QStringLiteral("1"));
    txtPage[1]->setText(QString::number(PrtPageCnt));
}

// ---- printing -------------------------------------------------------------------------------

bool frm_PriCheck::refuse(int, QLineEdit* focus, const QString& title, const QString& text) {
    // Shows the error and moves focus to the box. Returning false lets each caller write return
    // refuse(...).
    MsgBox(text, vbCritical, title);
    if (focus) focus->setFocus();
    return false;
}

bool frm_PriCheck::checkFields() {
    // Checks run in a fixed order and stop at the first failure, so only one message appears and
    // focus lands on the failing box.
    auto notNumber = [this](QLineEdit* box, const QString& field) {
        return refuse(0, box, field + QStringLiteral(" エラー"),
                      QStringLiteral("「%1」 が 数値入力されていません。　　　").arg(field) +
                          kCrLf + kCrLf + T1);
    };
    auto zero = [this](QLineEdit* box, const QString& field) {
        return refuse(
            0, box, field + QStringLiteral(" エラー"),
            QStringLiteral("「%1」 に ０ は入力できません。").arg(field) + kCrLf + kCrLf + T2);
    };
    auto numeric = [](QLineEdit* box) { return isNumber(box->text()); };
    if (!numeric(txtXYpoint[1]))
        return notNumber(txtXYpoint[1], QStringLiteral("印刷開始位置 ： 縦"));
    if (!numeric(txtXYpoint[0]))
        return notNumber(txtXYpoint[0], QStringLiteral("印刷開始位置 ： 横"));
    if (!numeric(txtOnePageNum[0]))
        return notNumber(txtOnePageNum[0], QStringLiteral("１ページ内の列数"));
    if (wholeOf(txtOnePageNum[0]->text()) == 0)
        return zero(txtOnePageNum[0], QStringLiteral("１ページ内の列数"));
    if (!numeric(txtBarHeight)) return notNumber(txtBarHeight, QStringLiteral("線高"));
    // The bar height must be at least 1 mm; 0.5 is refused.
    if (mm(txtBarHeight) < 1)
        return refuse(
            6, txtBarHeight, QStringLiteral("線高 エラー"),
            QStringLiteral("「線高」 に １ より小さい数値は入力できません。") + kCrLf + kCrLf + T2);
    // A pitch greyed out for a single column or row is not checked.
    if (txtWHPich[1]->isEnabled() && !numeric(txtWHPich[1]))
        return notNumber(txtWHPich[1], QStringLiteral("ラベル高"));
    if (!numeric(txtOnePageNum[1]))
        return notNumber(txtOnePageNum[1], QStringLiteral("１ページ内の行数"));
    if (wholeOf(txtOnePageNum[1]->text()) == 0)
        return zero(txtOnePageNum[1], QStringLiteral("１ページ内の行数"));
    if (txtWHPich[0]->isEnabled() && !numeric(txtWHPich[0]))
        return notNumber(txtWHPich[0], QStringLiteral("ラベル幅"));
    const struct {
        QCheckBox* chk;
        QLineEdit* box[2];
        const char16_t* field;
    } extras[] = {
        {chkName, {txtNameXYpoint[0], txtNameXYpoint[1]}, u"名称印刷"},
        {chkCode, {txtCodeXYpoint[0], txtCodeXYpoint[1]}, u"コード印刷"},
        {chkKinou[0], {txtKinouXYpoint[0], txtKinouXYpoint[1]}, u"画面切替 印刷"},
        {chkKinou[1], {txtKinouXYpoint[2], txtKinouXYpoint[3]}, u"検索機能 印刷"},
    };
    for (const auto& e : extras) {
        // Offsets are checked only for options that are ticked and enabled.
        if (!e.chk->isChecked() || !e.chk->isEnabled()) continue;
        const QString field = QString::fromUtf16(e.field);
        if (!numeric(e.box[0])) return notNumber(e.box[0], field + QStringLiteral(" ： 横"));
        if (!numeric(e.box[1])) return notNumber(e.box[1], field + QStringLiteral(" ： 縦"));
    }
    if (!numeric(txtPrtNum)) return notNumber(txtPrtNum, QStringLiteral("ラベル印刷枚数"));
    if (optPrint[0]->isChecked()) {
        PrtStartLine = QStringLiteral("1");
    } else {
        if (!numeric(txtLine[0])) return notNumber(txtLine[0], QStringLiteral("印刷開始行"));
        if (wholeOf(txtLine[0]->text()) == 0) return zero(txtLine[0], QStringLiteral("印刷開始行"));
        if (!numeric(txtLine[1])) return notNumber(txtLine[1], QStringLiteral("印刷最終行"));
        if (wholeOf(txtLine[1]->text()) == 0) return zero(txtLine[1], QStringLiteral("印刷最終行"));
        const int first = wholeOf(txtLine[0]->text()), last = wholeOf(txtLine[1]->text());
        if (last < first) {
            MsgBox(QStringLiteral("「印刷最終行」 が 「印刷開始行」 よりも小さいです。　　　") +
                       kCrLf + kCrLf + QStringLiteral("　　印刷開始行 ： ") +
                       QString::number(first) + QStringLiteral("　　印刷最終行 ： ") +
                       QString::number(last) + kCrLf + kCrLf +
                       QStringLiteral("「印刷最終行」 と 「印刷開始行」 を入れ替えます。") + kCrLf +
                       kCrLf + QStringLiteral("　　確認した後に、再度、印刷して下さい。"),
                   vbCritical, QStringLiteral("印刷開始行 > 印刷最終行 エラー"));
            // A reversed range is swapped for the next try, "8"–"3" becoming "3"–"8"; the swap
            // recounts the pages through lineRangeRule.
            const QString a = txtLine[0]->text(), b = txtLine[1]->text();
            txtLine[0]->setText(b);
            txtLine[1]->setText(a);
            return false;
        }
        if (wholeOf(PrtEndLine) < last) {
            MsgBox(QStringLiteral("「印刷最終行」 が 印刷可能な範囲を超えています。　　　") +
                       kCrLf + kCrLf + QStringLiteral("　　印刷可能範囲 ： 1 ～ ") + PrtEndLine +
                       QStringLiteral(" 行") + kCrLf + kCrLf +
                       QStringLiteral("　　「印刷開始行」 と 「印刷最終行」 に") + kCrLf +
                       QStringLiteral("　　　印刷可能な範囲を設定します。") + kCrLf + kCrLf +
                       QStringLiteral("　　確認した後に、再度、印刷して下さい。"),
                   vbCritical, QStringLiteral("印刷可能範囲 < 印刷最終行 エラー"));
            // An end line beyond the grid resets the range to 1 to PrtEndLine.
            txtLine[0]->setText(QStringLiteral("1"));
            txtLine[1]->setText(PrtEndLine);
            txtLine[1]->setFocus();
            return false;
        }
    }
    // PrtPageCnt holds the count from the last LabelPageCount.
    if (PrtPageCnt < 1) {
        MsgBox(QStringLiteral("印刷する情報がありません。") + kCrLf + kCrLf +
                   QStringLiteral("印刷する条件が正しいか確認した後に　　　") + kCrLf +
                   QStringLiteral("再度、印刷して下さい。"),
               vbCritical, QStringLiteral("印刷する情報なし エラー"));
        return false;
    }
    return true;
}

void frm_PriCheck::CmdOK_Click() {
    // Nothing is printed unless every field passes.
    if (!checkFields()) return;
    printJob();
}

void frm_PriCheck::CmdEnd_Click() {
    // Resets g_PriCheck, which printJob sets to -1, and closes without printing.
    g_PriCheck = 0;
    setScanning(false);
    reject();
}

// Scanned commands: "P" prints, "T" goes back, and anything else is ignored.
void frm_PriCheck::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

// Captions printed on strip 0 are built from five main tabs, each passed through LabelLayout::left
// with width 15. Strip 1 captions are built from grid headings, some of them spanning two lines.
QStringList frm_PriCheck::stripCaptions(int strip) const {
    c_ListIniFileIO& s = ini();
    const QString all = QStringLiteral(" （すべて）");
    if (strip == 0) {
        return {LabelLayout::left(s.MainTab(0) + QStringLiteral(" 登録"), 15),
                LabelLayout::left(s.MainTab(1) + QStringLiteral(" 登録"), 15),
                LabelLayout::left(s.MainTab(2) + QStringLiteral(" 一覧"), 15),
                LabelLayout::left(s.MainTab(3) + QStringLiteral(" 一覧"), 15),
                LabelLayout::left(s.MainTab(4) + QStringLiteral(" 一覧"), 15)};
    }
    return {LabelLayout::left(s.SprdMainInHyou(2) + all, 15),
            s.SprdMainInHyou(3) + all + u'\n' + s.SprdMainOutHyou(3) + all,
            s.SprdMainInHyou(9) + all + u'\n' + QStringLiteral("最低在庫数未満のみ表示"),
            QStringLiteral("商品で集計して表示\n在庫数０も表示"), QStringLiteral("検索")};
}

void frm_PriCheck::printJob() {
    // Marks printing as started before the printer opens.
    g_PriCheck = -1;
    // If the printer cannot be opened the dialog simply stays.
    if (!LabelFields::openPrinter(*Labeljet1, 1, this, *this, s_readerScans)) return;
    const bool ticked = optPrint[0]->isChecked();
    if (ticked) {
        PrtStartLine = QStringLiteral("1");
        // The end line is taken from the grid again; for p_No up to 2, the master grids, the last
        // row is left out, as in open.
        PrtEndLine = QString::number(PrtSprd->MaxRows() - (PrtNo <= 2 ? 1 : 0));
    } else {
        PrtStartLine = txtLine[0]->text();
        PrtEndLine = txtLine[1]->text();
    }
    // The page range, put right where it cannot be printed.
    if (!isNumber(txtPage[0]->text())) txtPage[0]->setText(QStringLiteral("1"));
    // Page boxes that are not numbers, or lie outside 1 to the count, are reset to the full range.
    // With 5 pages, "0"–"9" becomes "1"–"5".
    if (!isNumber(txtPage[1]->text())) txtPage[1]->setText(QString::number(PrtPageCnt));
    const int p0 = wholeOf(txtPage[0]->text());
    if (p0 > PrtPageCnt || p0 < 1) txtPage[0]->setText(QStringLiteral("1"));
    const int p1 = wholeOf(txtPage[1]->text());
    if (p1 < wholeOf(txtPage[0]->text()) || p1 > PrtPageCnt || p1 < 1)
        txtPage[1]->setText(QString::number(PrtPageCnt));
    PrtStartPage = wholeOf(txtPage[0]->text());
    PrtEndPage = wholeOf(txtPage[1]->text());

    // Rebuilt with names this time, from the same lines used for counting.
    const LabelPlan plan =
        planOf(ticked, wholeOf(PrtStartLine), wholeOf(PrtEndLine), chkName->isChecked());
    LabelLayout::Sheet sheet{mm(txtXYpoint[0]), mm(txtXYpoint[1]), mm(txtWHPich[0]),
                             mm(txtWHPich[1]), wholeOf(txtOnePageNum[0]->text())};
    LabelPrintJob::Extras x;
    x.mark = g_PrtCode;
    x.barHeight = mm(txtBarHeight);
    x.code = chkCode->isChecked();
    x.codeX = mm(txtCodeXYpoint[0]);
    x.codeY = mm(txtCodeXYpoint[1]);
    x.name = chkName->isChecked();
    x.nameX = mm(txtNameXYpoint[0]);
    x.nameY = mm(txtNameXYpoint[1]);
    for (int s = 0; s < 2; ++s) {
        x.strip[s] = chkKinou[s]->isChecked();
        x.stripX[s] = mm(txtKinouXYpoint[2 * s]);
        x.stripY[s] = mm(txtKinouXYpoint[2 * s + 1]);
        // Captions are read only for ticked strips.
        if (x.strip[s]) x.stripCaptions[s] = stripCaptions(s);
    }
    const LabelPrintJob::Result result =
        LabelPrintJob::run(*Labeljet1, plan, sheet, x, PrtStartPage, PrtEndPage);
    // On failure the grid and the settings stay untouched.
    if (!result.ok) {
        // Like a cancelled setup: nothing unticked, nothing saved, the dialog stays.
        LabelFields::endPrinting(this, *this, s_readerScans);
        LabelFields::printerFailedBox(result.error);
        return;
    }
    // A printed range was ticked as a whole first; its printed rows are unticked.
    PrtSprd->setReDraw(false);
    if (!ticked)
        for (int r = wholeOf(PrtStartLine); r <= wholeOf(PrtEndLine); ++r)
            PrtSprd->SetText(PrtPCol, r, QStringLiteral("1"));
    for (const int row : result.doneRows)
        PrtSprd->SetText(PrtPCol, plan.rows()[row].line, QStringLiteral("0"));
    PrtSprd->setReDraw(true);
    // Settings are saved only after a successful print.
    saveSettings();
    QApplication::restoreOverrideCursor();
    // Codes that could not be encoded are listed one per line.
    if (!result.unencodable.isEmpty())
        MsgBox(QStringLiteral("次のコードは バーコードにできない文字を含むため、") + kCrLf +
                   QStringLiteral("バーコードを印刷していません。　　　") + kCrLf + kCrLf +
                   result.unencodable.join(kCrLf),
               vbExclamation, QStringLiteral("バーコード 印刷不可"));
    // Closes the dialog with accept after a print.
    setEnabled(true);
    accept();
}

// Writes the raw box texts back under the same keys applyStored reads. The kind is saved only when
// one is checked.
void frm_PriCheck::saveSettings() {
    c_ListIniFileIO& s = ini();
    const int no = PrtNo;
    auto state = [](QCheckBox* c) {
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    s.setLabeljetBarPich(no, cmbBarPich->currentText());
    s.setLabeljetBarHeight(no, txtBarHeight->text());
    s.setLabeljetXpoint(no, txtXYpoint[0]->text());
    s.setLabeljetYpoint(no, txtXYpoint[1]->text());
    s.setLabeljetWidth(no, txtWHPich[0]->text());
    s.setLabeljetHeight(no, txtWHPich[1]->text());
    s.setLabeljetWNum(no, txtOnePageNum[0]->text());
    s.setLabeljetHNum(no, txtOnePageNum[1]->text());
    s.setLabeljetCodePrt(no, state(chkCode));
    s.setLabeljetNamePrt(no, state(chkName));
    s.setLabeljetKinouPrt1(no, state(chkKinou[0]));
    s.setLabeljetKinouPrt2(no, state(chkKinou[1]));
    if (paperKind() >= 0) s.setLabeljetYousi(no, QString::number(paperKind()));
    s.setLabeljetNameXpoint(no, txtNameXYpoint[0]->text());
    s.setLabeljetNameYpoint(no, txtNameXYpoint[1]->text());
    s.setLabeljetCodeXpoint(no, txtCodeXYpoint[0]->text());
    s.setLabeljetCodeYpoint(no, txtCodeXYpoint[1]->text());
    s.setLabeljetKinou1Xpoint(no, txtKinouXYpoint[0]->text());
    s.setLabeljetKinou1Ypoint(no, txtKinouXYpoint[1]->text());
    s.setLabeljetKinou2Xpoint(no, txtKinouXYpoint[2]->text());
    s.setLabeljetKinou2Ypoint(no, txtKinouXYpoint[3]->text());
}

// ---- keys and Enter ----------------------------------------------------------

void frm_PriCheck::enterFrom(QObject* w) {
    // Returns the first choice that is enabled and visible in its window, or null, in which case
    // the focus stays where it is.
    auto pick = [](std::initializer_list<QWidget*> choices) -> QWidget* {
        for (QWidget* c : choices)
            if (c && c->isEnabled() && c->isVisibleTo(c->window())) return c;
        return nullptr;
    };
    QWidget* next = nullptr;
    const int kind = paperKind();
    // Enter follows the screen order: print option, lines, pages, start button, copies, start
    // list, position, counts, bar, pitches, then the options down to Print.
    if (w == optPrint[0])
        next = txtPage[0];
    else if (w == optPrint[1])
        next = txtLine[0];
    else if (w == txtLine[0])
        next = txtLine[1];
    else if (w == txtLine[1])
        next = txtPage[0];
    else if (w == txtPage[0])
        next = txtPage[1];
    else if (w == txtPage[1]) {
        // Goes from the last page box to the checked start button of the kind, or to the free
        // kind's button; if no start button is checked, the focus stays.
        if (kind == 4)
            next = optYousi[4];
        else if (kind >= 0)
            for (auto* b : optStart[kind])
                if (b->isChecked()) next = b;
    } else if (w == txtPrtNum)
        next = cmbStart;
    else if (w == cmbStart)
        next = txtXYpoint[1];
    else if (w == txtXYpoint[1])
        next = txtXYpoint[0];
    else if (w == txtXYpoint[0])
        next = pick({txtOnePageNum[0], txtBarHeight});
    else if (w == txtOnePageNum[0])
        next = txtBarHeight;
    else if (w == txtBarHeight)
        next = pick({txtWHPich[1], cmbBarPich});
    else if (w == txtWHPich[1])
        next = cmbBarPich;
    else if (w == cmbBarPich)
        next = pick({txtOnePageNum[1], txtWHPich[0], chkName});
    else if (w == txtOnePageNum[1])
        next = pick({txtWHPich[0], chkName});
    else if (w == txtWHPich[0])
        next = chkName;
    else if (w == chkName)
        next = pick({txtNameXYpoint[0], chkCode});
    else if (w == txtNameXYpoint[0])
        next = txtNameXYpoint[1];
    else if (w == txtNameXYpoint[1])
        next = chkCode;
    else if (w == chkCode)
        next = pick({txtCodeXYpoint[0], chkKinou[0], CmdOK});
    else if (w == txtCodeXYpoint[0])
        next = txtCodeXYpoint[1];
    else if (w == txtCodeXYpoint[1])
        next = pick({chkKinou[0], CmdOK});
    else if (w == chkKinou[0])
        next = pick({txtKinouXYpoint[0], chkKinou[1]});
    else if (w == txtKinouXYpoint[0])
        next = txtKinouXYpoint[1];
    else if (w == txtKinouXYpoint[1])
        next = chkKinou[1];
    else if (w == chkKinou[1])
        next = pick({txtKinouXYpoint[2], CmdOK});
    else if (w == txtKinouXYpoint[2])
        next = txtKinouXYpoint[3];
    else if (w == txtKinouXYpoint[3])
        next = CmdOK;
    // Kind buttons go to copies, which is hidden outside masters, then to the start list, then to
    // the Y position. Start buttons go back to their kind's button, matched by pointer.
    for (int k = 0; k < 5 && !next; ++k) {
        if (w == optYousi[k]) next = pick({txtPrtNum, cmbStart, txtXYpoint[1]});
        if (k < 4 && optStart[k].contains(static_cast<QRadioButton*>(w))) next = optYousi[k];
    }
    if (next) next->setFocus();
}

// Enter or Return on any watched control except the two buttons moves focus and is consumed.
bool frm_PriCheck::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == CmdOK || watched == CmdEnd) return QDialog::eventFilter(watched, event);
            enterFrom(watched);
            return true;
        }
        if (box) {
            // A max length of 6 marks the mm boxes; LabelFields::refuses decides which keys are
            // swallowed.
            const bool mmBox = box->maxLength() == 6;
            // A full box takes no more characters unless some of its text is selected.
            if (LabelFields::refuses(box, key, mmBox, mmBox ? 6 : box->maxLength() - 1))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
