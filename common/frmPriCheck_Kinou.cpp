/*
 * A dialog that prints function barcode sheets. buildForm lays out the controls from twip places,
 * Form_Load builds the barcode table and fills the bar pitch and start point from the list ini,
 * and CmdOK_Click checks the choices, prints the chosen groups through the Labeljet control and
 * saves the settings. g_PriCheck_Kinou is 0 after load and on return, and -1 once printing gets
 * under way. Return moves the focus in a fixed order, and scanned P and T codes press the two
 * buttons.
 */
#include "common/frmPriCheck_Kinou.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "common/KinouSheetSketch.h"
#include "common/LabelFields.h"
#include "common/LabelPlan.h"
#include "common/ScreenPlace.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/MsgBox.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// A text counts as a number exactly when LabelPlan::number parses it.
bool isNumber(const QString& t) { return LabelPlan::number(t).has_value(); }

void textColour(QWidget* w, const QColor& colour) { FocusColours::PaintText(w, colour); }

// A frame whose caption has a colour of its own; what it holds keeps black text.
void captionColour(QGroupBox* frame, const QColor& colour) {
    const QColor black(0, 0, 0);
    textColour(frame, colour);
    // Only direct children that took on the caption's colour are set back to black; a child
    // already given a colour of its own, as the red key label, keeps it.
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->palette().color(QPalette::WindowText) == colour) textColour(child, black);
}
}  // namespace

frmPriCheck_Kinou::frmPriCheck_Kinou(QWidget* parent, c_ListIniFileIO* ini)
    : QDialog(parent), Labeljet1(std::make_unique<CLabeljetCtrl>(this)), m_ini(ini) {
    setObjectName(QStringLiteral("frmPriCheck_Kinou"));
    setWindowTitle(QStringLiteral(" 機能バーコード 印刷"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(573, 513);  // 8595 x 7695 twips
    FormFonts::Set(this, FormFonts::PGothic, 12);
    buildForm();
    // Form_Load fills controls that buildForm makes, so buildForm must run first.
    Form_Load();
    ScreenPlace::Centre(this);
}

frmPriCheck_Kinou::~frmPriCheck_Kinou() = default;

c_ListIniFileIO& frmPriCheck_Kinou::ini() {
    if (m_ini) return *m_ini;
    // Made once, on first need, for the Ini folder under the installation the system ini names.
    if (!m_ownIni) {
        m_ownIni = std::make_unique<c_ListIniFileIO>();
        m_ownIni->setPath(c_IniFileIO().OrvPath() + QStringLiteral("\\Ini"));
    }
    return *m_ownIni;
}

void frmPriCheck_Kinou::buildForm() {
    auto twips = [](int left, int top, int width, int height) {
        // Integer division by 15 turns twips into pixels and drops any remainder: 1410 twips gives
        // 94 px.
        return QRect(left / 15, top / 15, width / 15, height / 15);
    };
    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("lblTitle_Back"));
    band->setGeometry(twips(1410, 315, 6480, 480));
    band->setFrameShape(QFrame::Box);
    band->setAutoFillBackground(true);
    FormStyle::Paint(band, QPalette::Window, QColor(255, 255, 128));
    auto* title = new QLabel(QStringLiteral("機能バーコード印刷の条件を指定します。"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(twips(1545, 405, 6210, 375));
    title->setAlignment(Qt::AlignCenter);
    FormFonts::Set(title, FormFonts::PGothic, 14.25, true);
    auto* fra = new QGroupBox(QStringLiteral(" 印刷するバーコードを選択 "), this);
    fra->setObjectName(QStringLiteral("fraKinouCode(0)"));
    fra->setGeometry(twips(300, 1065, 8130, 2550));
    fra->setToolTip(QStringLiteral("印刷するバーコードにチェックを付けて下さい"));
    FormFonts::Set(fra, FormFonts::PGothic, 12, true);
    // Two columns and three rows of group check boxes, placed in twips inside the frame.
    const int places[6][2] = {{360, 405},   {4215, 405}, {360, 1335},
                              {4215, 1335}, {360, 2085}, {4215, 2085}};
    for (int g = 0; g < 6; ++g) {
        chkKinouCode[g] = new QCheckBox(KinouSheet::groupName(g), fra);
        chkKinouCode[g]->setObjectName(QStringLiteral("chkKinouCode(%1)").arg(g));
        chkKinouCode[g]->setGeometry(twips(places[g][0], places[g][1], 3700, 330));
        // The filter sends Return on each check box to the next control.
        chkKinouCode[g]->installEventFilter(this);
        FormFonts::Set(chkKinouCode[g], FormFonts::PGothic, 12, true);
    }
    auto* keys = new QLabel(QStringLiteral("キー対応コード"), fra);
    keys->setObjectName(QStringLiteral("lblKinouCode"));
    keys->setGeometry(twips(3105, 990, 2000, 300));
    FormFonts::Set(keys, FormFonts::PGothic, 12, true);
    textColour(keys, QColor(255, 0, 0));
    const char* notes[4] = {"( + , - , * , / , ? , \\ , @  etc  )",
                            "( Delete , Enter , 1 ～ 9 , 0  etc  )", "( ａ ～ ｚ )",
                            "( Ａ ～ Ｚ )"};
    const int notePlaces[4][2] = {{660, 1680}, {4515, 1680}, {2430, 2115}, {6315, 2115}};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(notes[i]), fra);
        l->setObjectName(QStringLiteral("lblSetumei(%1)").arg(i));
        l->setGeometry(twips(notePlaces[i][0], notePlaces[i][1], 3300, 300));
        FormFonts::Set(l, FormFonts::PMincho, 9.75);
    }
    // Called after all of the frame's children exist, so each one is there to be checked.
    captionColour(fra, QColor(0, 0, 255));

    // The start point on the picture of a sheet: the across box over its distance from the
    // sheet's left edge, the down box beside its distance from the top edge.
    auto* back = new QFrame(this);
    back->setObjectName(QStringLiteral("imgBarCode_Back"));
    back->setFrameShape(QFrame::Box);
    back->setGeometry(twips(285, 3765, 5265, 3015));
    auto* sheet = new QFrame(this);
    sheet->setObjectName(QStringLiteral("fraBarCode"));
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setAutoFillBackground(true);
    FormStyle::Paint(sheet, QPalette::Window, QColor(0, 255, 66));
    sheet->setGeometry(twips(315, 3795, 5205, 2955));
    auto* picture = new KinouSheetSketch(QRect(140, 48, 196, 136), QPoint(196, 76), sheet);
    picture->setObjectName(QStringLiteral("imgBarCode"));
    picture->setGeometry(sheet->rect());
    const int boxPlaces[2][2] = {{1710, 240}, {540, 660}};
    for (int i = 0; i < 2; ++i) {
        const QRect place = twips(boxPlaces[i][0], boxPlaces[i][1], 1035, 360);
        auto* before = new QLabel(i == 0 ? QStringLiteral("横") : QStringLiteral("縦"), sheet);
        // The 18 px caption sits right-aligned just left of each box, and "mm" sits just right of
        // it.
        before->setGeometry(place.left() - 20, place.top(), 18, place.height());
        before->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        txtXYpoint[i] = new QLineEdit(sheet);
        txtXYpoint[i]->setObjectName(QStringLiteral("txtXYpoint(%1)").arg(i));
        txtXYpoint[i]->setGeometry(place);
        txtXYpoint[i]->setAlignment(Qt::AlignRight);
        // Six characters at most, the same limit the filter passes to LabelFields::refuses.
        txtXYpoint[i]->setMaxLength(6);
        txtXYpoint[i]->setToolTip(QStringLiteral(" 印刷開始位置 "));
        txtXYpoint[i]->installEventFilter(this);
        auto* after = new QLabel(QStringLiteral("mm"), sheet);
        after->setGeometry(place.right() + 3, place.top(), 30,
                           place.height());  // "mm" whole at 12 pt
        after->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    auto* point = new QLabel(QStringLiteral("●"), sheet);
    point->setObjectName(QStringLiteral("lblPoint"));
    // Centred on the sketch's start point: the 16 px square begins 8 px up and to the left of it.
    point->setGeometry(QRect(picture->StartPoint() - QPoint(8, 8), QSize(16, 16)));
    point->setAlignment(Qt::AlignCenter);
    textColour(point, QColor(255, 0, 0));
    auto* pichLabel = new QLabel(QStringLiteral("線太さ"), sheet);
    pichLabel->setGeometry(twips(300, 2010, 800, 360));
    pichLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cmbBarPich = new QComboBox(sheet);
    cmbBarPich->setObjectName(QStringLiteral("cmbBarPich"));
    cmbBarPich->setGeometry(twips(1125, 2010, 615, 360));
    // Pitches 1 to 20, so a pitch's item index is one less than it, which Form_Load relies on.
    for (int i = 1; i <= 20; ++i) cmbBarPich->addItem(QString::number(i));
    cmbBarPich->installEventFilter(this);
    connect(cmbBarPich, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { Labeljet1->setPich(static_cast<short>(t.toInt())); });

    auto* printer = new QGroupBox(QStringLiteral(" プリンタの設定 "), this);
    printer->setObjectName(QStringLiteral("fraPrinter"));
    printer->setGeometry(twips(5685, 3900, 2745, 2715));
    auto* paper = new QLabel(QStringLiteral("用紙サイズ ： Ａ４\n印刷の向き ： 横"), printer);
    paper->setGeometry(twips(150, 400, 2400, 700));
    auto* hint = new QLabel(QStringLiteral("「Ａ４ 横」 で\n設定して下さい。"), printer);
    hint->setGeometry(twips(150, 1700, 2400, 700));
    captionColour(printer, QColor(255, 0, 255));
    textColour(hint, QColor(255, 0, 0));

    CmdOK = new QPushButton(QStringLiteral("印刷"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setToolTip(QStringLiteral("指定された条件で印刷します"));
    CmdOK->setGeometry(twips(2340, 7020, 1155, 585));
    CmdEnd = new QPushButton(QStringLiteral("戻る"), this);
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setToolTip(QStringLiteral("印刷せずに元の画面に戻ります"));
    CmdEnd->setGeometry(twips(6090, 7020, 1155, 585));
    for (auto* b : {CmdOK, CmdEnd}) {
        FormFonts::Set(b, FormFonts::PGothic, 14.25, true);
        b->setAutoFillBackground(true);
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    connect(CmdOK, &QPushButton::clicked, this, &frmPriCheck_Kinou::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmPriCheck_Kinou::CmdEnd_Click);
    QList<QWidget*> controls{txtXYpoint[0], txtXYpoint[1], cmbBarPich, CmdOK, CmdEnd};
    for (auto* c : chkKinouCode) controls << c;
    FocusColours::Follow(this, controls, true);
}

void frmPriCheck_Kinou::Form_Load() {
    // 0 until a click gets past the checks and printing begins.
    g_PriCheck_Kinou = 0;
    c_ListIniFileIO& s = ini();
    KinouSheet::Texts t;
    // Texts from the list ini feed KinouSheet::build, which makes the table that CmdOK_Click
    // prints.
    for (int i = 0; i < 5; ++i) {
        t.mainTab[i] = s.MainTab(i);
        t.masTab[i] = s.MasTab(i);
    }
    t.inHyou2 = s.SprdMainInHyou(2);
    t.inHyou3 = s.SprdMainInHyou(3);
    t.inHyou9 = s.SprdMainInHyou(9);
    t.kansei = s.Mas_strKansei();
    KinouTbl = KinouSheet::build(t);
    // The stored pitch, through LabelFields::storedPich, picks the item one below it: pitch 3 is
    // index 2.
    cmbBarPich->setCurrentIndex(LabelFields::storedPich(s.LabeljetBarPich(PrtNo)) - 1);
    // Set directly as well, since setCurrentIndex emits no change when the index is already
    // current.
    Labeljet1->setPich(static_cast<short>(cmbBarPich->currentText().toInt()));
    const QString x = s.LabeljetXpoint(PrtNo), y = s.LabeljetYpoint(PrtNo);
    // A stored start point that is not a number falls back to 15.00 across and 20.00 down.
    txtXYpoint[0]->setText(isNumber(x) ? x : QStringLiteral("15.00"));
    txtXYpoint[1]->setText(isNumber(y) ? y : QStringLiteral("20.00"));
}

void frmPriCheck_Kinou::CmdOK_Click() {
    bool chosen[6];
    bool any = false;
    // Records every box and whether any is ticked; no tick stops here with a box and prints
    // nothing.
    for (int g = 0; g < 6; ++g) any |= chosen[g] = chkKinouCode[g]->isChecked();
    if (!any) {
        MsgBox(QStringLiteral("「印刷するバーコード」 が 選択（チェック）されていません。　　　") +
                   kCrLf + kCrLf +
                   QStringLiteral("選択（チェック）した後に、再度、印刷して下さい。"),
               vbCritical, QStringLiteral("バーコード 未選択エラー"));
        return;
    }
    // Down is checked before across, as the Return order starts at the down box; the first bad box
    // gets the focus.
    for (int i : {1, 0}) {
        if (isNumber(txtXYpoint[i]->text())) continue;
        const QString field =
            i == 1 ? QStringLiteral("印刷開始位置：縦") : QStringLiteral("印刷開始位置：横");
        MsgBox(QStringLiteral("「%1」 が 数値入力されていません。　　　").arg(field) + kCrLf +
                   kCrLf + QStringLiteral("数値入力した後に、再度、印刷して下さい。"),
               vbCritical, field + QStringLiteral(" エラー"));
        txtXYpoint[i]->setFocus();
        return;
    }
    // Set before the printer opens, so it stays -1 even when opening or printing fails afterwards.
    g_PriCheck_Kinou = -1;
    // When openPrinter fails, the click ends here and no settings are saved.
    if (!LabelFields::openPrinter(*Labeljet1, 2, this, *this, true)) return;
    // Both texts passed isNumber above; 0 is only a fallback.
    const double x = LabelPlan::number(txtXYpoint[0]->text()).value_or(0);
    const double y = LabelPlan::number(txtXYpoint[1]->text()).value_or(0);
    // The sheet is drawn once; copies are the printer's.
    const bool ok = Labeljet1->StartDoc() == 1 &&
                    KinouSheet::print(*Labeljet1, KinouTbl, chosen, x, y) &&
                    Labeljet1->EndDoc() == 1;
    // && stops at the first failing step, so EndDoc is not called after a failed print; any
    // failure aborts the document.
    if (!ok) {
        Labeljet1->AbortDoc();
        LabelFields::endPrinting(this, *this, true);
        LabelFields::printerFailedBox(Labeljet1->errorText());
        return;
    }
    // Settings are saved only after the whole document went to the printer.
    saveSettings();
    // The success path restores the cursor and re-enables the dialog itself, where the failure
    // path calls LabelFields::endPrinting.
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    accept();
}

void frmPriCheck_Kinou::saveSettings() {
    c_ListIniFileIO& s = ini();
    s.setLabeljetBarPich(PrtNo, cmbBarPich->currentText());
    // Apart from the chosen pitch and start point, the values written are fixed ones, whatever the
    // ini held before.
    s.setLabeljetBarHeight(PrtNo, QStringLiteral("15.00"));
    s.setLabeljetXpoint(PrtNo, txtXYpoint[0]->text());
    s.setLabeljetYpoint(PrtNo, txtXYpoint[1]->text());
    s.setLabeljetWidth(PrtNo, QStringLiteral("39.50"));
    s.setLabeljetHeight(PrtNo, QStringLiteral("40.00"));
    s.setLabeljetWNum(PrtNo, QStringLiteral("7"));
    s.setLabeljetHNum(PrtNo, QStringLiteral("5"));
    s.setLabeljetCodePrt(PrtNo, QStringLiteral("0"));
    s.setLabeljetNamePrt(PrtNo, QStringLiteral("1"));
    s.setLabeljetNameXpoint(PrtNo, QStringLiteral("0.00"));
    s.setLabeljetNameYpoint(PrtNo, QStringLiteral("-5.00"));
}

void frmPriCheck_Kinou::CmdEnd_Click() {
    g_PriCheck_Kinou = 0;
    // Scanning is switched off before the dialog is rejected.
    setScanning(false);
    reject();
}

void frmPriCheck_Kinou::BarEtc(const QString& P_Data) {
    // A scanned P acts as the print button and a T as the return button; any other code is
    // ignored.
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

bool frmPriCheck_Kinou::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* next = nullptr;
            // Return order: each check box to the next, the last to the down box, down to across,
            // across to the pitch list, the list to print.
            for (int g = 0; g < 6; ++g)
                if (watched == chkKinouCode[g])
                    next = g < 5 ? static_cast<QWidget*>(chkKinouCode[g + 1]) : txtXYpoint[1];
            if (watched == txtXYpoint[1]) next = txtXYpoint[0];
            if (watched == txtXYpoint[0]) next = cmbBarPich;
            if (watched == cmbBarPich) next = CmdOK;
            // Return on a control with no next one, such as a button, is passed on to QDialog.
            if (next) {
                next->setFocus();
                return true;
            }
        } else if (box && LabelFields::refuses(box, key, true, 6)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
