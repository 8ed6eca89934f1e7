/*
 * Main window of the voucher print: it builds the entry boxes and a nine-column item grid, reads
 * the print ini and the hand-off file under a folder hold at load, and fills boxes and grid from
 * them. The tax rule, rate and discount row feed VoucherTax to give each row's amount and the
 * total. The print button checks the entries and opens frmPriCheck_Voucher, naming the layout
 * classes to use; snapshot() and entryValues() hand the screen's state to the print. m_read holds
 * what the start read, m_loading marks Form_Load, and m_rateAwaited holds while a refused stored
 * rate is not yet replaced. The constructor must run before Form_Load, which returns false when
 * the voucher cannot be shown.
 */
#include "invoxa/frmVoucher.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FocusFrame.h"
#include "common/FormFonts.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "common/HandoffLockCause.h"
#include "common/KeyFilter.h"
#include "common/ProductUnit.h"
#include "common/ScreenPlace.h"
#include "common/WholeTextBox.h"
#include "common/frm_PriCheck.h"
#include "invoxa/FormParts.h"
#include "invoxa/MojiCheck.h"
#include "invoxa/PrintMain.h"
#include "invoxa/VoucherHandoff.h"
#include "invoxa/VoucherTax.h"
#include "invoxa/frmPriCheck_Voucher.h"
#include "platform/Clock.h"
#include "platform/FilePlace.h"
#include "platform/FolderLock.h"
#include "platform/LockedInput.h"
#include "platform/MsgBox.h"
#include "platform/ProgramLaunch.h"
#include "platform/SpreadGrid.h"
#include "platform/SystemErrorText.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

using FormParts::place;
using FormParts::tw;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
// The font combo's big entry; isBig() and the FontPich test at load compare against this exact
// text.
const QString kBig = QStringLiteral("大");

// An unnamed caption; nothing keeps the pointer, and the parent owns the label.
QLabel* caption(QWidget* parent, const QString& text, const QRect& where) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const QRect& where) {
    auto* f = place<QGroupBox>(parent, QLatin1String(name), where);
    f->setTitle(title);
    return f;
}

// Lets a hyphen through so postal codes can carry one; every other key goes to the digit filter.
short KeyChkZip(short& KeyAscii) {
    if (KeyAscii == 45) return KeyAscii;  // "-"
    return KeyChkNum(KeyAscii);
}

}  // namespace

frmVoucher::frmVoucher(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmVoucher"));
    setWindowTitle(QStringLiteral(" 「伝票」 印刷"));
    // The form's size in the same units as the layout, divided by 15: 794 by 560 pixels.
    setFixedSize(11910 / 15, 8400 / 15);
    setFont(FormFonts::Default());  // the form names no font of its own
    // The grid is created inside buildControls(), so buildGrid() must follow it, and wireEvents()
    // needs every control to exist.
    buildControls();
    buildGrid();
    wireEvents();
    ScreenPlace::Centre(this);
}

frmVoucher::~frmVoucher() {
    // The controls outlive this class's part of the window: none of its handlers may run
    // for them while they are taken down.
    for (QObject* child : findChildren<QObject*>()) {
        // Undoes both kinds of hook the form set: the signal connections to this object and the
        // event filters installed in wireEvents().
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

void frmVoucher::buildControls() {
    lblTitle = place<QLabel>(this, QStringLiteral("lblTitle"), tw(120, 60, 6000, 300));
    lblTitle->setText(QStringLiteral("伝票の印刷情報 ・ 条件を指定します。"));
    caption(this, QStringLiteral("発行日"), tw(8300, 90, 700, 300));
    txtYYYY = place<QLineEdit>(this, QStringLiteral("txtYYYY"), tw(9045, 45, 690, 360));
    caption(this, QStringLiteral("年"), tw(9780, 90, 300, 300));
    txtMM = place<QLineEdit>(this, QStringLiteral("txtMM"), tw(10125, 45, 390, 360));
    caption(this, QStringLiteral("月"), tw(10560, 90, 300, 300));
    txtDD = place<QLineEdit>(this, QStringLiteral("txtDD"), tw(10890, 45, 390, 360));
    caption(this, QStringLiteral("日"), tw(11320, 90, 300, 300));
    txtYYYY->setMaxLength(4);
    txtMM->setMaxLength(2);
    txtDD->setMaxLength(2);

    // Offset of everything below the date row; the frames stack at top + 75, + 1650, + 2685, +
    // 3375 and + 6870 or more.
    const int top = 420;
    auto* fraOnes = frame(this, "fraOnes", QString(), tw(0, top + 75, 11910, 1575));
    auto box = [](QWidget* parent, const char* name, int x, int y, int w) {
        return place<QLineEdit>(parent, QLatin1String(name), tw(x, y, w, 360));
    };
    caption(fraOnes, QStringLiteral("自社名"), tw(150, 210, 1100, 300));
    txtOnes_Name = box(fraOnes, "txtOnes_Name", 1305, 180, 5250);
    caption(fraOnes, QStringLiteral("担当者名"), tw(6700, 210, 1000, 300));
    txtOnes_Usr = box(fraOnes, "txtOnes_Usr", 7755, 180, 1590);
    caption(fraOnes, QStringLiteral("TEL"), tw(9450, 210, 500, 300));
    txtOnes_Tel = box(fraOnes, "txtOnes_Tel", 9975, 180, 1770);
    caption(fraOnes, QStringLiteral("〒"), tw(900, 630, 300, 300));
    txtOnes_Zip = box(fraOnes, "txtOnes_Zip", 1305, 600, 1185);
    caption(fraOnes, QStringLiteral("住所"), tw(2600, 630, 550, 300));
    txtOnes_Address = box(fraOnes, "txtOnes_Address", 3195, 600, 6150);
    caption(fraOnes, QStringLiteral("FAX"), tw(9450, 630, 500, 300));
    txtOnes_Fax = box(fraOnes, "txtOnes_Fax", 9975, 600, 1770);
    // Only slots 1 and 2 of cmbAccount are created here, each left of its account box and each
    // editable with the two stock captions.
    cmbAccount[1] =
        place<QComboBox>(fraOnes, QStringLiteral("cmbAccount_1"), tw(135, 1065, 1140, 345));
    txtOnes_Account1 = box(fraOnes, "txtOnes_Account1", 1305, 1065, 4575);
    cmbAccount[2] =
        place<QComboBox>(fraOnes, QStringLiteral("cmbAccount_2"), tw(6000, 1065, 1140, 345));
    txtOnes_Account2 = box(fraOnes, "txtOnes_Account2", 7170, 1065, 4575);
    for (int k : {1, 2}) {
        cmbAccount[k]->setEditable(true);
        cmbAccount[k]->addItems({QStringLiteral("振込先"), QStringLiteral("振替先")});
    }
    txtOnes_Tel->setMaxLength(13);
    txtOnes_Tel->setToolTip(QStringLiteral("最大：１３文字"));
    txtOnes_Fax->setMaxLength(13);
    txtOnes_Fax->setToolTip(QStringLiteral("最大：１３文字"));
    txtOnes_Zip->setMaxLength(8);
    txtOnes_Zip->setToolTip(QStringLiteral("最大：８文字"));
    // Set_MaxLength() later sets this box's limit again, along with the other full-width boxes.
    txtOnes_Usr->setMaxLength(6);

    auto* fraKyk = frame(this, "fraKyk", QString(), tw(0, top + 1650, 11910, 1035));
    caption(fraKyk, QStringLiteral("お客様名"), tw(150, 165, 1100, 300));
    txtKyk_Name = box(fraKyk, "txtKyk_Name", 1305, 135, 3825);
    caption(fraKyk, QStringLiteral("担当者名"), tw(5250, 165, 1000, 300));
    txtKyk_Usr = box(fraKyk, "txtKyk_Usr", 6315, 135, 1590);
    caption(fraKyk, QStringLiteral("敬称"), tw(8000, 165, 550, 300));
    txtKyk_Title = box(fraKyk, "txtKyk_Title", 8565, 135, 750);
    caption(fraKyk, QStringLiteral("TEL"), tw(9450, 165, 500, 300));
    txtKyk_Tel = box(fraKyk, "txtKyk_Tel", 9960, 135, 1770);
    caption(fraKyk, QStringLiteral("〒"), tw(900, 585, 300, 300));
    txtKyk_Zip = box(fraKyk, "txtKyk_Zip", 1305, 555, 1185);
    caption(fraKyk, QStringLiteral("住所"), tw(2600, 585, 550, 300));
    txtKyk_Address = box(fraKyk, "txtKyk_Address", 3180, 555, 6150);
    caption(fraKyk, QStringLiteral("FAX"), tw(9450, 585, 500, 300));
    txtKyk_Fax = box(fraKyk, "txtKyk_Fax", 9960, 555, 1770);
    txtKyk_Title->setMaxLength(3);
    txtKyk_Title->setToolTip(QStringLiteral("最大：全角３文字"));
    for (QLineEdit* b : {txtKyk_Tel, txtKyk_Fax}) {
        b->setMaxLength(13);
        b->setToolTip(QStringLiteral("最大：１３文字"));
    }
    txtKyk_Zip->setMaxLength(8);
    txtKyk_Zip->setToolTip(QStringLiteral("最大：８文字"));

    auto* fraTax = frame(this, "fraTax", QString(), tw(90, top + 2685, 9375, 600));
    caption(fraTax, QStringLiteral("税率"), tw(500, 210, 600, 300));
    txtTax_Rate = box(fraTax, "txtTax_Rate", 1170, 180, 420);
    txtTax_Rate->setMaxLength(2);
    txtTax_Rate->setToolTip(QStringLiteral(" ０ ～ ９９ "));
    caption(fraTax, QStringLiteral(" ％"), tw(1620, 210, 400, 300));
    caption(fraTax, QStringLiteral("税額計算"), tw(3000, 225, 1200, 300));
    const char* rules[3] = {"切り捨て", "切り上げ", "四捨五入"};
    const int ruleX[3] = {4320, 5970, 7635};
    for (int k = 0; k < 3; ++k) {
        optTax_Cal[k] = place<QRadioButton>(fraTax, QStringLiteral("optTax_Cal_%1").arg(k),
                                            tw(ruleX[k], 225, 1455, 300));
        optTax_Cal[k]->setText(QString::fromUtf8(rules[k]));
    }

    auto* fraOutData = frame(this, "fraOutData", QStringLiteral(" 【 出荷商品 】 情報 "),
                             tw(90, top + 3375, 9375, 3495));
    Spr_Print = place<SpreadGrid>(fraOutData, QStringLiteral("Spr_Print"), tw(90, 810, 9180, 2190));
    // The cells draw in the fixed-pitch alias of the same size: the installed proportional
    // font has wide digits, which would push 備考 out of sight beside the scroll bar.
    Spr_Print->setFont(FormFonts::Font(FormFonts::Gothic, 9));
    lblSprMaxLength =
        place<QLabel>(fraOutData, QStringLiteral("lblSprMaxLength"), tw(90, 250, 2600, 540));
    cmdInsert =
        place<QPushButton>(fraOutData, QStringLiteral("cmdInsert"), tw(2800, 330, 900, 420));
    cmdInsert->setText(QStringLiteral("挿入"));
    cmdInsert->setToolTip(QStringLiteral(" 選択されている情報の下に １行 挿入します  "));
    cmdDelete =
        place<QPushButton>(fraOutData, QStringLiteral("cmdDelete"), tw(3750, 330, 900, 420));
    cmdDelete->setText(QStringLiteral("削除"));
    cmdDelete->setToolTip(QStringLiteral(" 選択されている情報を削除します "));
    cmdCalTaxGoukei =
        place<QPushButton>(fraOutData, QStringLiteral("cmdCalTaxGoukei"), tw(4800, 330, 2400, 420));
    cmdCalTaxGoukei->setText(QStringLiteral("合計(税込)の再計算"));
    cmdCalTaxGoukei->setToolTip(QStringLiteral(" 一覧の 「 合計（税込） 」 を 再計算します "));
    lblSumTax[0] =
        place<QLabel>(fraOutData, QStringLiteral("lblSumTax_0"), tw(90, 3045, 1300, 300));
    lblSumTax[0]->setText(QStringLiteral("合計(税込) ="));
    lblSumTax[1] =
        place<QLabel>(fraOutData, QStringLiteral("lblSumTax_1"), tw(1400, 3045, 4200, 300));
    lblTotal_T = place<QLabel>(fraOutData, QStringLiteral("lblTotal_T"), tw(5700, 3045, 800, 300));
    lblTotal_T->setText(QStringLiteral("総合計"));
    lblTotal = place<QLabel>(fraOutData, QStringLiteral("lblTotal"), tw(6500, 3045, 2700, 300));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* fraPrint = frame(this, "fraPrint", QString(), tw(9570, top + 2685, 2175, 4185));
    chkPriCheck[0] =
        place<QCheckBox>(fraPrint, QStringLiteral("chkPriCheck_0"), tw(150, 150, 1900, 480));
    chkPriCheck[1] =
        place<QCheckBox>(fraPrint, QStringLiteral("chkPriCheck_1"), tw(150, 660, 1900, 480));
    for (int k : {0, 1})
        chkPriCheck[k]->setToolTip(QStringLiteral(" 印刷する伝票を チェックして下さい "));
    optPrint[0] =
        place<QRadioButton>(fraPrint, QStringLiteral("optPrint_0"), tw(150, 1230, 1900, 300));
    optPrint[0]->setText(QStringLiteral("連続複写用紙"));
    optPrint[0]->setToolTip(QStringLiteral(" ドットプリンタ "));
    optPrint[1] =
        place<QRadioButton>(fraPrint, QStringLiteral("optPrint_1"), tw(150, 1560, 1900, 300));
    optPrint[1]->setText(QStringLiteral("単票用紙"));
    chkPriCheck[2] =
        place<QCheckBox>(fraPrint, QStringLiteral("chkPriCheck_2"), tw(300, 1890, 1750, 300));
    chkPriCheck[2]->setText(QStringLiteral(" Ａ４無地"));
    chkPriCheck[2]->setToolTip(
        QStringLiteral(" 罫線 etc 伝票イメージも印刷する場合、チェックして下さい "));
    caption(fraPrint, QStringLiteral("文字の大きさ"), tw(150, 2280, 1200, 300));
    cmbFont = place<QComboBox>(fraPrint, QStringLiteral("cmbFont"), tw(1400, 2250, 600, 345));
    cmbFont->addItems({kBig, QStringLiteral("小")});
    cmbFont->setToolTip(QStringLiteral(" 伝票に印刷する 「文字の大きさ」 を指定します "));
    // The hint wraps to four lines in the frame's width.
    lblFontComment =
        place<QLabel>(fraPrint, QStringLiteral("lblFontComment"), tw(90, 2640, 2010, 930));
    lblFontComment->setWordWrap(true);
    lblFontComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdPrint = place<QPushButton>(fraPrint, QStringLiteral("cmdPrint"), tw(150, 3600, 1850, 480));
    cmdPrint->setText(QStringLiteral("印　刷"));
    cmdPrint->setToolTip(QStringLiteral(" 表示されている情報で 伝票を印刷します "));

    auto* fraRemarks =
        frame(this, "fraRemarks", QStringLiteral(" 摘要 "), tw(90, top + 6930, 4485, 750));
    txtRemarks = box(fraRemarks, "txtRemarks", 225, 285, 4035);

    auto* fraBarCodePrint =
        frame(this, "fraBarCodePrint", QString(), tw(4740, top + 6870, 4740, 810));
    optBarCodePrint1 = place<QRadioButton>(fraBarCodePrint, QStringLiteral("optBarCodePrint1"),
                                           tw(120, 150, 1500, 300));
    optBarCodePrint1->setText(QStringLiteral(" １枚 印刷"));
    optBarCodePrint1->setToolTip(QStringLiteral("１行につき １枚のバーコードを印刷します"));
    optBarCodePrint2 = place<QRadioButton>(fraBarCodePrint, QStringLiteral("optBarCodePrint2"),
                                           tw(120, 450, 1500, 300));
    optBarCodePrint2->setText(QStringLiteral(" 数量分 印刷"));
    optBarCodePrint2->setToolTip(
        QStringLiteral("１行につき その「数量」分の バーコードを印刷します"));
    optBarCodePrint1->setChecked(true);
    cmdBarCodePrint = place<QPushButton>(fraBarCodePrint, QStringLiteral("cmdBarCodePrint"),
                                         tw(1800, 150, 2800, 540));
    cmdBarCodePrint->setText(QStringLiteral("バーコード印刷"));
    cmdBarCodePrint->setToolTip(QStringLiteral("一覧の情報を バーコード印刷 します"));

    CmdEnd = place<QPushButton>(this, QStringLiteral("CmdEnd"), tw(9700, top + 7000, 2000, 600));
    CmdEnd->setText(QStringLiteral("戻 る"));
    CmdEnd->setToolTip(QStringLiteral("印刷せずに元の画面に戻ります"));

    // These boxes get full-width conversion on every change, refuse the backslash key, and are
    // converted again when filled from saved values.
    m_fullWidth = {txtOnes_Name, txtOnes_Usr, txtOnes_Address, txtOnes_Account1, txtOnes_Account2,
                   txtKyk_Name,  txtKyk_Usr,  txtKyk_Title,    txtKyk_Address,   txtRemarks};
    setTabChain();
}

// Tab follows the Enter chain of the boxes: from the tax rule to the remarks, then label
// printing, the print frame and 戻る; the item grid and its buttons come last.
void frmVoucher::setTabChain() {
    const QList<QWidget*> chain = {txtYYYY,
                                   txtMM,
                                   txtDD,
                                   txtOnes_Name,
                                   txtOnes_Usr,
                                   txtOnes_Tel,
                                   txtOnes_Zip,
                                   txtOnes_Address,
                                   txtOnes_Fax,
                                   cmbAccount[1],
                                   txtOnes_Account1,
                                   cmbAccount[2],
                                   txtOnes_Account2,
                                   txtKyk_Name,
                                   txtKyk_Usr,
                                   txtKyk_Title,
                                   txtKyk_Tel,
                                   txtKyk_Zip,
                                   txtKyk_Address,
                                   txtKyk_Fax,
                                   txtTax_Rate,
                                   optTax_Cal[0],
                                   optTax_Cal[1],
                                   optTax_Cal[2],
                                   txtRemarks,
                                   optBarCodePrint1,
                                   optBarCodePrint2,
                                   cmdBarCodePrint,
                                   optPrint[0],
                                   optPrint[1],
                                   chkPriCheck[0],
                                   chkPriCheck[1],
                                   chkPriCheck[2],
                                   cmbFont,
                                   cmdPrint,
                                   CmdEnd,
                                   Spr_Print,
                                   cmdInsert,
                                   cmdDelete,
                                   cmdCalTaxGoukei};
    // Each pair links one widget to the next, so every entry must already exist; the list's order
    // is the Tab order.
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void frmVoucher::buildGrid() {
    SpreadGrid* g = Spr_Print;
    // Redraw stays off while all nine columns are set up and is turned back on at the end.
    g->setReDraw(false);
    g->setMaxCols(9);
    // No data rows yet, only the title row 0, so the column settings below are made on an empty
    // grid with row -1 selected.
    g->setMaxRows(0);
    struct Column {
        const char* title;
        double width;
        int type;
        // For edit cells the limit is a byte count; for number cells it is both bounds, -limit to
        // +limit.
        long long limit;  // bytes of text, or the number range
    };
    const Column cols[9] = {
        {"品番", 14.25, CellTypeEdit, 13},
        {"商品名", 21.5, CellTypeEdit, 34},
        {"出荷単価", 7.37, CellTypeNumber, VoucherTax::kItemLimit},
        {"個数", 6.5, CellTypeNumber, VoucherTax::kItemLimit},
        {"単位", 8, CellTypeEdit, 6},
        {"値引", 0, CellTypeNumber, VoucherTax::kItemLimit},
        {"合計", 10.62, CellTypeNumber, VoucherTax::kAmountLimit},
        {"備考", 19.12, CellTypeEdit, 24},
        {"", 0, CellTypeCheckBox, 0},
    };
    for (int c = 1; c <= 9; ++c) {
        const Column& k = cols[c - 1];
        g->setCol(c);
        g->setRow(-1);
        g->setCellType(k.type);
        if (k.type == CellTypeNumber) {
            // Number cells take whole values with thousands separators; setNumberCell() later
            // changes the decimal places per cell.
            g->setTypeNumberMin(-static_cast<double>(k.limit));
            g->setTypeNumberMax(static_cast<double>(k.limit));
            g->setTypeNumberDecPlaces(0);
            g->setTypeNumberShowSep(true);
        } else if (k.type == CellTypeEdit) {
            g->setTypeMaxEditLenBytes(static_cast<int>(k.limit));
        }
        g->setColWidth(c, k.width);
        if (c == 1) g->setColCode(c);  // 品番
        // 単位: room for the six bytes typed; a longer unit handed over widens it, kept whole.
        if (c == 5) ProductUnit::ShowWhole(*g, c, static_cast<int>(k.limit) / 2);
        if (k.width == 0) g->setColHidden(true);
        // Row 0 holds the column titles; Set_MaxLength and Form_Load read them back from there for
        // their labels.
        g->SetText(c, 0, QString::fromUtf8(k.title));
    }
    g->setReDraw(true);
}

void frmVoucher::wireEvents() {
    for (QLineEdit* b : m_fullWidth)
        connect(b, &QLineEdit::textChanged, this, [b] { FormParts::KeepFullWidth(b); });
    for (QLineEdit* b : {txtYYYY, txtMM, txtDD, txtTax_Rate}) KeyFilter::install(b, KeyChkNum);
    for (QLineEdit* b : {txtOnes_Zip, txtKyk_Zip}) KeyFilter::install(b, KeyChkZip);

    // Enter moves along the chain.
    auto to = [](QWidget* w) { return [w] { return w; }; };
    // Each entry gives the widget Enter moves to. The target is worked out when Enter is pressed,
    // so a hidden combo or a changed option counts at that moment.
    m_enterNext = {
        {txtYYYY, to(txtMM)},
        {txtMM, to(txtDD)},
        {txtDD, to(txtOnes_Name)},
        {txtOnes_Name, to(txtOnes_Usr)},
        {txtOnes_Usr, to(txtOnes_Tel)},
        {txtOnes_Tel, to(txtOnes_Zip)},
        {txtOnes_Zip, to(txtOnes_Address)},
        {txtOnes_Address, to(txtOnes_Fax)},
        {txtOnes_Fax, to(cmbAccount[1])},
        {cmbAccount[1], to(txtOnes_Account1)},
        {cmbAccount[2], to(txtOnes_Account2)},
        {txtOnes_Account1,
         [this]() -> QWidget* {
             // In big mode cmbAccount[2] and its box are hidden, so Enter skips the second account
             // and goes to the customer name.
             return cmbAccount[2]->isHidden() ? static_cast<QWidget*>(txtKyk_Name) : cmbAccount[2];
         }},
        {txtOnes_Account2, to(txtKyk_Name)},
        {txtKyk_Name, to(txtKyk_Usr)},
        {txtKyk_Usr, to(txtKyk_Title)},
        {txtKyk_Title, to(txtKyk_Tel)},
        {txtKyk_Tel, to(txtKyk_Zip)},
        {txtKyk_Zip, to(txtKyk_Address)},
        {txtKyk_Address, to(txtKyk_Fax)},
        {txtKyk_Fax, to(txtTax_Rate)},
        {txtTax_Rate,
         [this]() -> QWidget* {
             if (optTax_Cal[0]->isChecked()) return optTax_Cal[0];
             if (optTax_Cal[1]->isChecked()) return optTax_Cal[1];
             return optTax_Cal[2];
         }},
        {txtRemarks,
         [this]() -> QWidget* {
             return optBarCodePrint1->isChecked() ? optBarCodePrint1 : optBarCodePrint2;
         }},
        {cmbFont, to(cmdPrint)},
        {optPrint[1], to(chkPriCheck[0])},
        {optPrint[0], to(cmbFont)},
        {chkPriCheck[0], to(chkPriCheck[1])},
        {chkPriCheck[1], to(chkPriCheck[2])},
        {chkPriCheck[2], to(cmbFont)},
    };
    // All three tax options lead to the remarks box. Widgets with no entry, such as the buttons,
    // keep their own Enter handling.
    for (QRadioButton* o : optTax_Cal) m_enterNext.insert(o, to(txtRemarks));

    // Boxes get the focus colour on their base; the options, check boxes and buttons in m_buttons
    // get it painted around them.
    m_boxes = {txtYYYY,          txtMM,          txtDD,           txtOnes_Name, txtOnes_Usr,
               txtOnes_Tel,      txtOnes_Zip,    txtOnes_Address, txtOnes_Fax,  txtOnes_Account1,
               txtOnes_Account2, txtKyk_Name,    txtKyk_Usr,      txtKyk_Title, txtKyk_Tel,
               txtKyk_Zip,       txtKyk_Address, txtKyk_Fax,      txtTax_Rate,  txtRemarks};
    m_buttons = {optTax_Cal[0],    optTax_Cal[1],   optTax_Cal[2],   optBarCodePrint1,
                 optBarCodePrint2, cmdBarCodePrint, cmdCalTaxGoukei, cmdInsert,
                 cmdDelete,        CmdEnd,          cmdPrint,        optPrint[0],
                 optPrint[1],      chkPriCheck[0],  chkPriCheck[1],  chkPriCheck[2]};
    for (QWidget* w : m_boxes) w->installEventFilter(this);
    for (QWidget* w : m_buttons) w->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(cmbAccount[1]), static_cast<QWidget*>(cmbAccount[2]),
                       static_cast<QWidget*>(cmbFont)})
        w->installEventFilter(this);
    // For an editable combo the keys and focus go to its line edit, so the filter is installed
    // there too and eventFilter maps it back to the combo.
    for (int k : {1, 2})
        if (cmbAccount[k]->lineEdit()) cmbAccount[k]->lineEdit()->installEventFilter(this);

    connect(cmdCalTaxGoukei, &QPushButton::clicked, this, &frmVoucher::cmdCalTaxGoukei_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &frmVoucher::cmdInsert_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmVoucher::cmdDelete_Click);
    // Both act at the active row.
    LockedInput::ActsOnActiveRow(cmdInsert, Spr_Print);
    LockedInput::ActsOnActiveRow(cmdDelete, Spr_Print);
    connect(cmdBarCodePrint, &QPushButton::clicked, this, &frmVoucher::cmdBarCodePrint_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmVoucher::cmdPrint_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &QWidget::close);
    connect(cmbFont, &QComboBox::activated, this, [this] { cmbFont_Click(); });
    for (int k : {0, 1})
        connect(optPrint[k], &QRadioButton::clicked, this, [this, k] { optPrint_Click(k); });
    connect(txtTax_Rate, &QLineEdit::editingFinished, this, [this] {
        // An empty rate is made 0 on leaving the box, except while a refused stored rate waits to
        // be replaced.
        if (txtTax_Rate->text().isEmpty() && !m_rateAwaited)
            txtTax_Rate->setText(QStringLiteral("0"));
    });

    connect(Spr_Print, &SpreadGrid::Change, this, &frmVoucher::gridChange);
    // Direct, because the handler takes the grid's cancel flag by reference and has to run inside
    // the grid's call.
    connect(Spr_Print, &SpreadGrid::LeaveCell, this, &frmVoucher::gridLeaveCell,
            Qt::DirectConnection);
    connect(Spr_Print, &SpreadGrid::GotFocus, this,
            [this] { paintRow(Spr_Print->ActiveRow(), FormStyle::FocusColour()); });
    connect(Spr_Print, &SpreadGrid::LostFocus, this,
            [this] { paintRow(Spr_Print->ActiveRow(), FormStyle::CurrentRowColour()); });
}

// Tab into an option group lands on its selected option, as the desktop the form was drawn
// for does; Qt would stop on the first one of the group.
bool frmVoucher::focusCheckedOption(QWidget* w, Qt::FocusReason reason) {
    auto* option = qobject_cast<QRadioButton*>(w);
    // A checked option, or a focus that did not come from Tab or Shift+Tab, is left to Qt.
    if (!option || option->isChecked()) return false;
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    const QList<QList<QRadioButton*>> groups = {{optTax_Cal[0], optTax_Cal[1], optTax_Cal[2]},
                                                {optPrint[0], optPrint[1]},
                                                {optBarCodePrint1, optBarCodePrint2}};
    for (const auto& group : groups) {
        if (!group.contains(option)) continue;
        for (QRadioButton* other : group) {
            if (other->isChecked() && other->isEnabled()) {
                // Queued so the move happens after the current focus event ends. The checked
                // option then gets a FocusIn of its own, is painted, and passes the first test
                // here because it is checked.
                QMetaObject::invokeMethod(
                    other, [other, reason] { other->setFocus(reason); }, Qt::QueuedConnection);
                // True tells eventFilter not to paint the unchecked option the focus is only
                // passing through.
                return true;
            }
        }
    }
    return false;
}

// The combo box a control is or belongs to (an editable one's text box), if any.
QWidget* frmVoucher::comboOf(QWidget* w) const {
    for (QComboBox* combo : {cmbAccount[1], cmbAccount[2], cmbFont})
        if (w == combo || w->parentWidget() == combo) return combo;
    return nullptr;
}

bool frmVoucher::eventFilter(QObject* watched, QEvent* event) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* owner = w;
        // A key in an editable combo's line edit is looked up under the combo, where m_enterNext
        // keys it.
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            owner = w->parentWidget();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const auto next = m_enterNext.constFind(owner);
            if (next != m_enterNext.constEnd()) {
                // Tab is given as the reason so a landing on an option goes through
                // focusCheckedOption like a Tab would.
                if (QWidget* target = (*next)()) target->setFocus(Qt::TabFocusReason);
                // Enter is consumed only for widgets in the chain; for the rest it falls through
                // to the base filter.
                return true;
            }
        }
        if (key->text() == QLatin1String("\\") && m_fullWidth.contains(qobject_cast<QLineEdit*>(w)))
            return true;  // the backslash is refused in the full-width boxes
    } else if (w && event->type() == QEvent::FocusIn) {
        if (focusCheckedOption(w, static_cast<QFocusEvent*>(event)->reason())) return false;
        if (m_boxes.contains(w)) {
            FormStyle::Paint(w, QPalette::Base, FormStyle::FocusColour());
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setCursorPosition(0);
                // Queued so the selection is made after the line edit has handled the focus event
                // itself.
                QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
            }
        } else if (m_buttons.contains(w)) {
            // An option or check box shows the colour around its mark, not only on it.
            FocusColours::PaintBack(w, FocusColours::Cyan());
        } else if (QWidget* combo = comboOf(w)) {
            FocusFrame::Show(combo, true);  // its own focus mark is too faint to find
        }
    } else if (w && event->type() == QEvent::FocusOut) {
        if (m_boxes.contains(w)) {
            FormStyle::Paint(w, QPalette::Base, kWhite);
            // A full-width box is scrolled back to its start when left, so long text shows its
            // beginning.
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && m_fullWidth.contains(edit))
                edit->setCursorPosition(0);
        } else if (m_buttons.contains(w)) {
            FocusColours::PaintBack(w, palette().color(QPalette::Window));
        } else if (QWidget* combo = comboOf(w)) {
            FocusFrame::Show(combo, false);
        }
    }
    // Returns the base filter's answer for every event not consumed above, so all painting here
    // leaves the event to reach the widget.
    return QWidget::eventFilter(watched, event);
}

void frmVoucher::closeEvent(QCloseEvent* event) {
    // Nothing is saved on the way out: only a completed print run stores the entry values.
    event->accept();
    // Closing this form ends the whole program.
    QCoreApplication::quit();
}

bool frmVoucher::isBig() const { return cmbFont->currentText() == kBig; }

// The date of this start could not be kept in the print ini: the cause is told, and the
// voucher is made all the same.
void frmVoucher::tellDateNotStored(const QString& today) {
    // The cause is taken from the first source that gives one: the file's place, then the ini
    // write, then a fixed text naming the file.
    const QString printIni = PrintIniFile();
    QString why = FilePlace::whyNotWritable(printIni);
    if (why.isEmpty()) why = IniFile::whyNotWritten(printIni);
    if (why.isEmpty())
        why = QStringLiteral("「") + printIni + QStringLiteral("」 に 書き込めませんでした。");
    MsgBox(QStringLiteral("起動日 「 ") + today +
               QStringLiteral(" 」 （RptDate） を 保存できませんでした。\r\n\r\n　") + why,
           vbOKOnly | vbExclamation, QStringLiteral(" 伝票印刷"));
}

bool frmVoucher::Form_Load() {
    // m_loading stays set until the grid is filled, so cmbFont_Click never asks its question
    // during the load.
    m_loading = true;
    const QString today = Clock::today();
    // A false return means the start stops: a busy or failed hold, or a quit while waiting.
    if (!readAtStart(today)) {
        m_loading = false;
        return false;
    }
    // The date comes as eight characters, year, month, day, split into the three boxes.
    txtYYYY->setText(today.left(4));
    txtMM->setText(today.mid(4, 2));
    txtDD->setText(today.right(2));
    cmbAccount[1]->setEditText(QStringLiteral("振込先"));
    cmbAccount[2]->setEditText(QStringLiteral("振込先"));

    // A stored rate the box cannot hold is not turned into 0 % behind the user's back: the
    // box stays empty for the user to fill, and nothing is stored until they do.
    const QString rate = m_read.parTax;
    // An empty stored rate is shown as empty too but not flagged, and Cal_TaxGoukei later turns it
    // into 0.
    const bool rateRefused = !rate.isEmpty() && !VoucherTax::isRate(rate);
    txtTax_Rate->setText(rateRefused ? QString() : rate);
    m_rateAwaited = rateRefused;
    const QString math = m_read.mathTax;
    // "1" and "2" pick those rules; any other value, empty included, picks rule 0.
    const int rule = math == QLatin1String("1") ? 1 : math == QLatin1String("2") ? 2 : 0;
    optTax_Cal[rule]->setChecked(true);
    // Only "1" picks single-sheet paper; the sheet check boxes are enabled only then.
    const int paper = m_read.printerOpt == QLatin1String("1") ? 1 : 0;
    optPrint[paper]->setChecked(true);

    chkPriCheck[0]->setText(QStringLiteral(" 請求書 /\r\n 納品書控え"));
    chkPriCheck[1]->setText(QStringLiteral(" 納品書 /\r\n 物品受領書"));
    chkPriCheck[0]->setChecked(m_read.sheet1Opt == QLatin1String("1"));
    chkPriCheck[1]->setChecked(m_read.sheet2Opt == QLatin1String("1"));
    chkPriCheck[2]->setChecked(m_read.outLine == QLatin1String("1"));
    for (QCheckBox* c : chkPriCheck) c->setEnabled(paper == 1);
    // Only the exact small text picks small; anything else, empty included, shows big.
    cmbFont->setCurrentText(m_read.fontPich == QStringLiteral("小") ? QStringLiteral("小") : kBig);
    lblFontComment->setText(
        QStringLiteral("文字の大きさ を「小」に 設定すると\r\n伝票に印刷できる文字数が増えます。"));

    // Limits must be set before the boxes and grid are filled, since filling cuts text to the box
    // limits and setCellLimits uses the size chosen just above.
    Set_MaxLength();
    const bool ok = Set_CsvData();
    m_loading = false;
    // On failure the error was already told by Set_CsvData, and no date message or tax computation
    // follows.
    if (!ok) return false;
    // Told once the hold on the pair is let go, and only for a voucher that is shown.
    if (!m_read.dateStored) tellDateNotStored(today);
    Cal_TaxGoukei();
    // The formula label uses the price and quantity titles in row 0, which the hand-off may have
    // set; the price title appears twice, as price plus price times rate.
    const QString price = Spr_Print->GetText(3, 0), qty = Spr_Print->GetText(4, 0);
    lblSumTax[1]->setText(QStringLiteral("（") + price + QStringLiteral(" ＋ ") + price +
                          QStringLiteral(" × 税率）× ") + qty);
    if (rateRefused) {
        MsgBox(QStringLiteral("保存されている 税率 「 %1 」 は 使用できません。　　　\r\n\r\n")
                       .arg(rate) +
                   QStringLiteral("　　 税率 （ ０ ～ ９９ ） を 入力して下さい。"),
               vbOKOnly | vbExclamation, QStringLiteral(" 「伝票」 印刷"));
    }
    return true;
}

void frmVoucher::Set_MaxLength() {
    const bool big = isBig();
    // Setting the limit also cuts the box's existing text to it, so going from small to big
    // shortens long entries.
    auto apply = [](QLineEdit* box, int limit, const QString& tip) {
        box->setMaxLength(limit);
        box->setToolTip(tip);
        box->setText(box->text().left(limit));
    };
    auto rule = [big](int bigLimit, int smallLimit) { return big ? bigLimit : smallLimit; };
    auto tip = [](int n) {
        QString digits = QString::number(n);
        // Each ASCII digit is moved to its full-width form: 30 becomes ３０.
        for (QChar& c : digits) c = QChar(c.unicode() - u'0' + 0xFF10);
        return QStringLiteral("最大：全角") + digits + QStringLiteral("文字");
    };
    apply(txtOnes_Name, rule(20, 30), tip(rule(20, 30)));
    apply(txtOnes_Usr, 6, tip(6));
    apply(txtOnes_Address, rule(42, 80), tip(rule(42, 80)));
    apply(txtOnes_Account1, rule(21, 30), tip(rule(21, 30)));
    if (big) {
        // 32767 is QLineEdit's default maximum; in big mode the second account is hidden and its
        // caption set to a single space.
        txtOnes_Account2->setMaxLength(32767);
        txtOnes_Account2->setToolTip(QString());
        txtOnes_Account2->setVisible(false);
        cmbAccount[2]->setEditText(QStringLiteral(" "));
        cmbAccount[2]->setVisible(false);
    } else {
        apply(txtOnes_Account2, 30, tip(30));
        txtOnes_Account2->setVisible(true);
        cmbAccount[2]->setEditText(QStringLiteral("振込先"));
        cmbAccount[2]->setVisible(true);
    }
    apply(txtKyk_Name, rule(20, 30), tip(rule(20, 30)));
    apply(txtKyk_Usr, rule(20, 30), tip(rule(20, 30)));
    apply(txtKyk_Address, rule(42, 80), tip(rule(42, 80)));
    apply(txtRemarks, rule(16, 26), tip(rule(16, 26)));
    // Names the column 2 title from row 0 with the character limit for the current size.
    lblSprMaxLength->setText(
        QStringLiteral("【") + Spr_Print->GetText(2, 0) + QStringLiteral("】\r\n") +
        (big ? QStringLiteral("　最大：全角１７文字") : QStringLiteral("　最大：全角２８文字")));
    Spr_Print->setReDraw(false);
    // Row 0, the title row, is left out; every data row gets the limits of the current size.
    for (int row = 1; row <= Spr_Print->MaxRows(); ++row) setCellLimits(row);
    Spr_Print->setReDraw(true);
}

// Edit limits of the name and remarks cells by the character size; a longer text is cut.
void frmVoucher::setCellLimits(int row) {
    const bool big = isBig();
    // Bytes per size: the name column 2 takes 34 big or 56 small, the remarks column 8 takes 24 or
    // 32.
    const int limits[2][2] = {{2, big ? 34 : 56}, {8, big ? 24 : 32}};
    for (const auto& [col, bytes] : limits) {
        const QString text = Spr_Print->GetText(col, row);
        Spr_Print->setCol(col);
        Spr_Print->setRow(row);
        Spr_Print->setTypeMaxEditLenBytes(bytes);
        // Re-setting the text only in big mode, where the limits shrink, so an existing longer
        // text is cut; going to small only widens and leaves the text alone.
        if (big && row > 0) Spr_Print->SetText(col, row, text);
    }
}

// The hand-off read error; `detail` names what could not be taken.
void frmVoucher::handoffError(const QString& detail) {
    const QString crlf = QStringLiteral("\r\n");
    // An empty detail drops the middle block and its blank lines from the message.
    MsgBox(QStringLiteral("出荷情報の取得中に エラーが発生しました。　　　") + crlf + crlf +
               (detail.isEmpty() ? QString() : detail + crlf + crlf) +
               QStringLiteral("　　 「伝票」 印刷を中止します。"),
           vbOKOnly | vbCritical, QStringLiteral(" 情報の取得エラー"));
}

// What the box says of a file the voucher refuses: its line, and its field where one is at
// fault.
QString frmVoucher::faultText(const VoucherHandoff& handoff) const {
    const VoucherHandoff::Bad& bad = *handoff.bad;
    using F = VoucherHandoff::Fault;
    // The first four faults concern a whole line; the ones after them name a field.
    if (bad.fault == F::UnclosedQuote)
        return QStringLiteral("　　 %1 行目の 引用符 「 \" 」 が 閉じていません。").arg(bad.line);
    if (bad.fault == F::Undecodable)
        return QStringLiteral("　　 %1 行目に 文字として 読めない データ が あります。")
            .arg(bad.line);
    if (bad.fault == F::ShortLine)
        return QStringLiteral("　　 %1 行目の 項目 が 足りません。").arg(bad.line);
    if (bad.fault == F::Unended)
        return QStringLiteral("　　 %1 行目が 途中で 切れています（改行 が ありません）。")
            .arg(bad.line);
    // The field number is 1-based: the hand-off's own title if it has one, else the grid's row 0
    // title for that column.
    QString name = handoff.titles.value(bad.field - 1);
    if (name.isEmpty()) name = Spr_Print->GetText(bad.field, 0);
    const QString what =
        bad.fault == F::BeyondRange ? QStringLiteral("範囲外の値です。")
        : bad.fault == F::TooManyDecimals
            ? QStringLiteral("小数点以下 が %1 桁 を 超えています。").arg(VoucherTax::kCellDecimals)
            : QStringLiteral("数値ではありません。");
    return QStringLiteral("　　 %1 行目の 「 %2 」 %3 は %4")
        .arg(bad.line)
        .arg(name, bad.value, what);
}

// A link not followed that kept the hand-off from being read: its own, or the system ini's that
// names the installation; the missing file; or the system's error of a read that failed
// (`readError`). Empty for any other cause.
QString frmVoucher::unreadCause(int readError) {
    QString link = FilePlace::refusedLink(HandoffFile());
    // The system ini's link refusal is checked only when the installation path came out empty.
    if (link.isEmpty() && g_IniFileIO().OrvPath().isEmpty()) {
        const c_IniFileIO::OrvPathFault fault = g_IniFileIO().orvPathFault();
        if (fault.kind == c_IniFileIO::OrvPathFault::Kind::LinkRefused) link = fault.refusal;
    }
    if (!link.isEmpty()) return QStringLiteral("　　 ") + link;
    // A hand-off that is not where this installation keeps it (an older one's exe/FileCsv.csv):
    // the file looked for is named.
    const QString file = HandoffFile();
    // A missing file is named only when the installation path is known; a dangling link counts as
    // present, so it is not reported as missing.
    if (!g_IniFileIO().OrvPath().isEmpty() && !QFileInfo(file).exists() &&
        !QFileInfo(file).isSymLink())
        return QStringLiteral("　　 「%1」 が ありません。").arg(file);
    if (readError != 0)
        return QStringLiteral("　　 「%1」 を 読み込めませんでした（%2）。")
            .arg(file, systemErrorText(readError));
    return QString();
}

void frmVoucher::lockBusy(const QString& cause) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(cause + QStringLiteral("　　　") + crlf +
               QStringLiteral("出荷情報 を 読めませんでした。") + crlf + crlf +
               QStringLiteral("　しばらくしてから、 再度、 「伝票」 印刷 を して下さい。"),
           vbOKOnly | vbExclamation, QStringLiteral(" 「伝票」 印刷"));
}

bool frmVoucher::readAtStart(const QString& today) {
    FolderLock lock;
    // A hold passed on by the program that started this one is used when it can be adopted;
    // otherwise one is taken here.
    if (!lock.adoptInherited(HandoffFolder())) {
        // Started by hand, or with a hold that is not to be trusted: a hold of its own. It is
        // exclusive, as the issue date is written in the same turn.
        switch (lock.take(HandoffFolder(), FolderLock::Mode::Exclusive, kHandoffLockWaitMs)) {
            case FolderLock::Result::Taken:
            case FolderLock::Result::NoFolder:  // the read finds no file and says so
                break;
            case FolderLock::Result::Busy:
                lockBusy(HandoffLockCause::now(HandoffFolder()));
                return false;
            case FolderLock::Result::Quit:
                return false;
            case FolderLock::Result::Failed:
                handoffError(QStringLiteral("　　 ") + lock.errorText());
                return false;
        }
    }
    c_RptIniFileIO& rpt = g_RptIniFileIO();
    // The print ini values are read while the hold is in place, in the same turn as the hand-off
    // file.
    m_read.parTax = rpt.ParTax();
    m_read.mathTax = rpt.MathTax();
    m_read.printerOpt = rpt.PrinterOpt();
    m_read.sheet1Opt = rpt.Sheet1Opt();
    m_read.sheet2Opt = rpt.Sheet2Opt();
    m_read.outLine = rpt.OutLine();
    m_read.fontPich = rpt.FontPich();
    readPair();
    // Read: the hand-off's Main need not put the earlier pair back.
    ProgramLaunch::report(ProgramLaunch::kRead);
    // A start that ends at the read (no hand-off, or one the voucher cannot take) writes
    // nothing: the date is stamped only for a voucher that will be shown.
    if (m_read.takeable()) {
        // The stored date is read back, and dateStored is true only when it matches; Form_Load
        // tells the user otherwise.
        rpt.setRptDate(today);
        m_read.dateStored = rpt.RptDate() == today;
    }
    return true;  // the hold goes here, before any box
}

// The hand-off file and the saved entry values, the customer as this hand-off gave it.
void frmVoucher::readPair() {
    // Which hand-off this is: a print stores the customer block only over this one.
    m_read.identity = HandoffIdentity::of(PrintIniFile());
    int readError = 0;
    // readError receives the system error of a failed read and is used only when no hand-off came
    // back.
    m_read.handoff = VoucherHandoff::read(HandoffFile(), &readError);
    m_read.unreadCause = m_read.handoff ? QString() : unreadCause(readError);
    const std::optional<HandoffCustomer> handed =
        m_read.handoff ? m_read.handoff->customer : std::nullopt;
    c_RptIniFileIO& rpt = g_RptIniFileIO();
    // A customer handed over gives the code; without one the code stored in the print ini is used.
    const QString youCode = handed ? handed->code : rpt.YouCode();
    // When the file carries a different customer code than the stored one, the stored customer
    // person in charge belongs to someone else and is left out below.
    const bool otherCustomer = handed && handed->code != rpt.YouCode();
    // Sixteen values in the order fillSavedValues() lists its boxes; a change to one list has to
    // be made in the other.
    m_read.saved = {
        rpt.MyCompany(),
        handed ? handed->staff : rpt.MyTan(),
        rpt.MyTel(),
        rpt.MyFax(),
        rpt.MyPos(),
        rpt.MyAddress(),
        rpt.Furisaki1(),
        rpt.Furisaki2(),
        handed ? handed->company : rpt.YouCompany(),
        otherCustomer ? QString() : rpt.YouTan(),
        rpt.YouKeisyou(),
        handed ? handed->tel : rpt.YouTel(),
        handed ? handed->fax : rpt.YouFax(),
        handed ? handed->zip : rpt.YouPos(),
        handed ? handed->address : rpt.YouAddress(),
        rpt.Tekiyou(),
    };
    m_read.youCode = youCode;
}

// A figure exactly as handed over or computed: a number cell with as many decimals as the
// figure has, or read-only text where no number cell shows it whole.
void frmVoucher::setNumberCell(int col, int row, const QString& value) {
    SpreadGrid* g = Spr_Print;
    const auto number = VoucherTax::cellNumber(value);
    const bool overflow = value == VoucherTax::overflowText();
    // The decimal count is taken from the text: a figure with two decimals gets a number cell with
    // two places, unless that is more than kCellDecimals.
    const int decimals = number ? number->decimals() : 0;
    const bool asText = overflow || decimals > VoucherTax::kCellDecimals;
    g->setCol(col);
    g->setRow(row);
    const int type = asText ? CellTypeStaticText : CellTypeNumber;
    // Type and decimal places are changed only when they differ from what the cell already has.
    if (g->CellType() != type) g->setCellType(type);
    if (!asText && g->TypeNumberDecPlaces() != decimals) g->setTypeNumberDecPlaces(decimals);
    // A number cell gets the parsed figure rewritten; a text cell gets the value as handed over.
    g->SetText(col, row, number && !asText ? number->toText() : value);
}

void frmVoucher::fillGrid(const VoucherHandoff& handoff) {
    SpreadGrid* g = Spr_Print;
    // Emptying the grid first means no row or colour of an earlier fill survives.
    g->setMaxRows(0);
    for (int c = 1; c <= 9; ++c) g->SetText(c, 0, handoff.titles.value(c - 1));
    g->setMaxRows(static_cast<int>(handoff.rows.size()));
    for (int r = 1; r <= handoff.rows.size(); ++r) {
        setCellLimits(r);
        const QStringList& fields = handoff.rows[r - 1];
        // A row with fewer than nine fields leaves the remaining cells blank; extra fields are
        // ignored.
        for (int c = 1; c <= 9 && c <= fields.size(); ++c) {
            // The price, quantity, discount and amount columns hold figures.
            if (c == 3 || c == 4 || c == 6 || c == 7)
                setNumberCell(c, r, fields[c - 1]);
            else
                g->SetText(c, r, fields[c - 1]);
        }
        for (int c = 1; c <= 9; ++c) {
            g->setCol(c);
            g->setRow(r);
            // Every cell starts black, since red marks the discount row and negative figures.
            g->setForeColor(kBlack);
        }
    }
}

void frmVoucher::addDiscountRow(const DecimalQty& discountSum) {
    SpreadGrid* g = Spr_Print;
    // The discount is always the last row, appended after the handed rows.
    const int r = g->MaxRows() + 1;
    g->setMaxRows(r);
    setCellLimits(r);
    g->SetText(2, r, QStringLiteral("（値引き）"));
    // The summed discount is shown negated in the amount column.
    setAmountCell(r, VoucherTax::LineAmount{false, -discountSum}.cellText());
    // Red in columns 2 and 7 is how discountRow() finds this row later.
    for (int c : {2, 7}) {
        g->setCol(c);
        g->setRow(r);
        g->setForeColor(kRed);
    }
}

// The sender, customer and remarks boxes as the start read them from the print ini, or the
// customer the file carried when Main could not store it there.
void frmVoucher::fillSavedValues() {
    const QList<QLineEdit*> boxes = {
        txtOnes_Name, txtOnes_Usr,     txtOnes_Tel,      txtOnes_Fax,
        txtOnes_Zip,  txtOnes_Address, txtOnes_Account1, txtOnes_Account2,
        txtKyk_Name,  txtKyk_Usr,      txtKyk_Title,     txtKyk_Tel,
        txtKyk_Fax,   txtKyk_Zip,      txtKyk_Address,   txtRemarks,
    };
    for (int k = 0; k < boxes.size(); ++k) {
        QLineEdit* box = boxes[k];
        // A missing entry gives an empty text; each value is cut to its box's limit, so
        // Set_MaxLength must have run.
        const QString value = m_read.saved.value(k);
        // Half-width text handed over from the partner record is widened, not dropped.
        const QString text = m_fullWidth.contains(box) ? FullWidthOnly(value) : value;
        box->setText(text.left(box->maxLength()));
    }
    // The customer of this hand-off; a later hand-off must not change this voucher's code.
    m_youCode = m_read.youCode;
}

bool frmVoucher::Set_CsvData() {
    const std::optional<VoucherHandoff>& handoff = m_read.handoff;
    if (!handoff) {
        handoffError(m_read.unreadCause);
        return false;
    }
    // What the grid cannot take as it stands refuses the whole file: half a voucher, or one
    // billing other figures than were handed over, is worse than none.
    if (handoff->bad) {
        handoffError(faultText(*handoff));
        return false;
    }
    Spr_Print->setReDraw(false);
    // Without titles the grid is left as it stands.
    if (handoff->hasTitles) fillGrid(*handoff);
    // A zero discount sum adds no row.
    if (!handoff->discountSum.isZero()) addDiscountRow(handoff->discountSum);
    Spr_Print->setReDraw(true);
    fillSavedValues();
    return true;
}

int frmVoucher::discountRow() const {
    // Searches from the bottom for a red name cell; only addDiscountRow paints that column red,
    // and 0 means no discount row.
    for (int r = Spr_Print->MaxRows(); r >= 1; --r) {
        Spr_Print->setCol(2);
        Spr_Print->setRow(r);
        if (Spr_Print->ForeColor() == kRed) return r;
    }
    return 0;
}

int frmVoucher::selectedTaxRule() const {
    for (int k = 0; k < 3; ++k)
        if (optTax_Cal[k]->isChecked()) return k;
    // -1 when no option is checked.
    return -1;
}

void frmVoucher::Cal_TaxGoukei() {
    // A refused stored rate stays unfilled until the user types one; the amounts count as
    // taxed only once computed with it.
    if (txtTax_Rate->text().isEmpty() && !m_rateAwaited) txtTax_Rate->setText(QStringLiteral("0"));
    // Once the box holds any text the awaited state ends, so printing is allowed again.
    if (!txtTax_Rate->text().isEmpty()) m_rateAwaited = false;
    const int rate = VoucherTax::rateOf(txtTax_Rate->text());
    const int selected = selectedTaxRule();
    // No checked rule falls back to rule 0.
    const auto rule = static_cast<VoucherTax::Rounding>(selected < 0 ? 0 : selected);
    SpreadGrid* g = Spr_Print;
    const int discount = discountRow();
    if (discount) {
        // The discount row carries no price or quantity, so it is not priced like an item; its
        // index is passed to compute below.
        g->SetText(3, discount, QString());
        g->SetText(4, discount, QString());
    }
    QList<VoucherTax::Line> lines;
    for (int r = 1; r <= g->MaxRows(); ++r) {
        g->setRow(r);
        VoucherTax::Line line;
        g->setCol(3);
        line.price = g->Value();
        g->setCol(4);
        line.quantity = g->Value();
        g->setCol(6);
        line.discount = g->Value();
        lines << line;
    }
    // One amount is returned per grid row, in row order.
    const auto result = VoucherTax::compute(lines, rate, rule, discount);
    for (int r = 1; r <= g->MaxRows(); ++r) {
        const auto& a = result.amounts[r - 1];
        setAmountCell(r, a.cellText());
        g->setCol(7);
        g->setRow(r);
        // Each amount's colour comes from the computation result, red or black.
        g->setForeColor(a.red() ? kRed : kBlack);
    }
    showTotal(result.total);
}

// Sums column 7 as it stands, with each cell's red flag, without recomputing tax, so hand edits to
// amounts are kept.
void frmVoucher::Cal_TotalGoukei() {
    QList<VoucherTax::AmountCell> cells;
    for (int r = 1; r <= Spr_Print->MaxRows(); ++r) {
        Spr_Print->setCol(7);
        Spr_Print->setRow(r);
        cells << VoucherTax::AmountCell{Spr_Print->Value(), Spr_Print->ForeColor() == kRed};
    }
    showTotal(VoucherTax::sum(cells));
}

// The box keeps its place: a total too wide for it shows smaller, never cut.
void frmVoucher::showTotal(const VoucherTax::Total& total) {
    WholeTextBox::Show(lblTotal, total.caption());
    FormStyle::Paint(lblTotal, QPalette::WindowText, total.red() ? kRed : kBlack);
}

// An amount the number cell cannot hold is shown as text, which the user cannot edit; the
// next computation makes the cell a number cell again.
void frmVoucher::setAmountCell(int row, const QString& text) { setNumberCell(7, row, text); }

void frmVoucher::cmdCalTaxGoukei_Click() {
    // Nothing to compute on an empty grid, and no question is asked.
    if (Spr_Print->MaxRows() < 1) return;
    const int answer = MsgBox(
        QStringLiteral("「 合計（税込） 」 を 再計算します。　　　　\r\n\r\n") +
            QStringLiteral("　　 手入力した内容も\r\n　　 計算結果に置き換わります。\r\n\r\n") +
            QStringLiteral("　　 よろしいですか？"),
        vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("再計算の確認"));
    // The default button is No, so only an explicit Yes replaces hand-entered amounts.
    if (answer != vbYes) return;
    FormLock();
    Spr_Print->setReDraw(false);
    Cal_TaxGoukei();
    Spr_Print->setReDraw(true);
    FormUnlock();
    if (Spr_Print->MaxRows() > 0) Spr_Print->setFocus();
}

void frmVoucher::cmdInsert_Click() {
    FormLock();
    SpreadGrid* g = Spr_Print;
    g->setReDraw(false);
    // With no rows the active row counts as 0, so the new row becomes row 1.
    const int active = g->MaxRows() > 0 ? g->ActiveRow() : 0;
    g->setMaxRows(g->MaxRows() + 1);
    const int row = active + 1;
    // With 3 rows and row 2 active, MaxRows becomes 4 and row 3 is inserted, moving the old row 3
    // to 4; with row 3 active the new row is simply the grown last row.
    if (row < g->MaxRows()) {
        g->setRow(row);
        g->setRow2(row);
        g->setCol(-1);
        g->setAction(ActionInsertRow);
        g->setMaxRows(g->MaxRows());
    }
    // The inserted row must carry nothing of the row that was there.
    for (int c = 1; c <= 9; ++c) {
        g->SetText(c, row, QString());
        g->setCol(c);
        g->setRow(row);
        g->setForeColor(kBlack);
    }
    bool cancel = false;
    // Called by hand to move the highlight: the old active row is painted white and the new row
    // takes the current-row colour.
    gridLeaveCell(g->ActiveCol(), active, 1, row, cancel);
    g->SetActiveCell(1, row);
    setCellLimits(row);
    g->setReDraw(true);
    FormUnlock();
    g->setFocus();
}

void frmVoucher::cmdDelete_Click() {
    // Nothing to delete on an empty grid, and no question is asked.
    if (Spr_Print->MaxRows() < 1) return;
    const int answer =
        MsgBox(QStringLiteral("情報を削除します。　　　　\r\n\r\n　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("削除の確認"));
    if (answer != vbYes) return;
    FormLock();
    SpreadGrid* g = Spr_Print;
    const int row = g->ActiveRow();
    g->setRow(row);
    g->setRow2(row);
    g->setCol(-1);
    g->setAction(ActionDeleteRow);
    // The delete action removes the row's contents; lowering MaxRows drops the emptied last row.
    g->setMaxRows(g->MaxRows() - 1);
    bool cancel = false;
    gridLeaveCell(g->ActiveCol(), g->ActiveRow(), g->ActiveCol(), g->ActiveRow(), cancel);
    // Only the total is recomputed from the amounts that remain; the other amounts stay as they
    // are.
    Cal_TotalGoukei();
    FormUnlock();
    if (g->MaxRows() > 0) g->setFocus();
}

void frmVoucher::gridChange(int col, int row) {
    // Only price, quantity and amount edits are handled here.
    if (col != 3 && col != 4 && col != 7) return;
    SpreadGrid* g = Spr_Print;
    g->setCol(col);
    g->setRow(row);
    const auto n = VoucherTax::cellNumber(g->Value());
    // A zero is cleared so the cell shows empty; a negative figure turns red.
    if (n && n->isZero()) {
        g->SetText(col, row, QString());
        g->setForeColor(kBlack);
    } else {
        g->setForeColor(n && n->isNegative() ? kRed : kBlack);
    }
    // An amount edit updates the total at once; price and quantity edits wait for the recompute
    // button.
    if (col == 7) Cal_TotalGoukei();
}

void frmVoucher::paintRow(int row, const QColor& colour) {
    // Row 0 and any row past the end are ignored, including the active row 0 of an empty grid.
    if (row < 1 || row > Spr_Print->MaxRows()) return;
    Spr_Print->setBlockMode(true);
    Spr_Print->setCol(1);
    Spr_Print->setCol2(Spr_Print->MaxCols());
    Spr_Print->setRow(row);
    Spr_Print->setRow2(row);
    Spr_Print->setBackColor(colour);
    Spr_Print->setBlockMode(false);
}

void frmVoucher::gridLeaveCell(int, int row, int newCol, int newRow, bool&) {
    // A new column of -1 means no cell is being entered, and nothing is repainted.
    if (newCol == -1) return;
    if (row > 0) paintRow(row, kWhite);
    const bool gridHasFocus = SpreadGrid::of(QApplication::focusWidget()) == Spr_Print;
    // The focus colour only while the grid itself has focus; otherwise the current-row colour.
    paintRow(newRow, gridHasFocus ? FormStyle::FocusColour() : FormStyle::CurrentRowColour());
}

void frmVoucher::cmbFont_Click() {
    FormLock();
    // The limits always follow the new size; the question below is asked only when switching to
    // small after the load.
    Set_MaxLength();
    if (!m_loading && isVisible() && !isBig()) {
        const int answer = MsgBox(
            QStringLiteral("文字の大きさ を 「小」 に 設定しました。\r\n\r\n") +
                QStringLiteral("　　伝票に印刷できる文字数が増えましたが　　　　　　\r\n\r\n") +
                QStringLiteral(
                    "　　手入力した印刷内容を取消して\r\n　　画面の情報を 再設定しますか？"),
            vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("再設定の確認"));
        if (answer == vbYes) {
            Spr_Print->setReDraw(false);
            // Yes rebuilds the grid and boxes from what the start read, not from the file again,
            // and recomputes the tax.
            const bool ok = Set_CsvData();
            if (ok) Cal_TaxGoukei();
            Spr_Print->setReDraw(true);
            FormUnlock();
            if (!ok) {
                // A reload that fails closes the form, which ends the program through closeEvent.
                close();
                return;
            }
            if (Spr_Print->MaxRows() > 0) Spr_Print->setFocus();
            return;
        }
    }
    FormUnlock();
}

void frmVoucher::optPrint_Click(int index) {
    // The sheet choices matter only on single-sheet paper, index 1.
    for (QCheckBox* c : chkPriCheck) c->setEnabled(index == 1);
}

void frmVoucher::cmdBarCodePrint_Click() {
    // Every row is marked in the hidden column 9, so all rows are handed to the barcode print.
    for (int r = 1; r <= Spr_Print->MaxRows(); ++r) Spr_Print->SetText(9, r, QStringLiteral("1"));
    const short perRow = optBarCodePrint1->isChecked() ? 0 : 4;
    FormStyle::Paint(cmdBarCodePrint, QPalette::Button, palette().color(QPalette::Window));
    // The window stays disabled until the barcode print returns.
    setEnabled(false);
    frm_PriCheck::setListIni(&g_ListIniFileIO());
    frm_PriCheck::setReaderScans(false);  // the reader here is the dummy: never a scan
    frm_PriCheck::g_PrtCode = QString();
    frm_PriCheck::RptBarCodePrintOut(5, Spr_Print, 9, perRow);
    setEnabled(true);
    cmdBarCodePrint->setFocus();
}

void frmVoucher::cmdPrint_Click() {
    FormLock();
    // Checks are made in order: date, awaited rate, an empty grid, then the sheet choice; each
    // failure unlocks the form and moves focus to what is missing.
    if (!DateChk(txtYYYY, txtMM, txtDD, this)) {
        FormUnlock();
        return;
    }
    const QString title = QStringLiteral(" 「伝票」 印刷");
    if (m_rateAwaited) {
        // The amounts stand without tax since the stored rate was refused.
        MsgBox(QStringLiteral("税率 が 入力されていません。\r\n\r\n") +
                   QStringLiteral("　「 税率 」 （ ０ ～ ９９ ） を 入力して　　　\r\n") +
                   QStringLiteral("　「 合計(税込)の再計算 」 を した後に\r\n") +
                   QStringLiteral("　再度、印刷して下さい。"),
               vbOKOnly | vbExclamation, title);
        FormUnlock();
        // Focus goes to the rate box if it is still empty, otherwise to the recompute button.
        if (txtTax_Rate->text().isEmpty())
            txtTax_Rate->setFocus();
        else
            cmdCalTaxGoukei->setFocus();
        return;
    }
    if (Spr_Print->MaxRows() < 1) {
        MsgBox(QStringLiteral("印刷する情報がありません。\r\n\r\n") +
                   QStringLiteral("　【 出荷商品 】 情報 を 入力（設定）した後に　　　\r\n") +
                   QStringLiteral("　再度、印刷して下さい。"),
               vbOKOnly | vbCritical, title);
        FormUnlock();
        cmdInsert->setFocus();
        return;
    }
    // On continuous paper no sheet choice is needed.
    if (optPrint[1]->isChecked() && !chkPriCheck[0]->isChecked() && !chkPriCheck[1]->isChecked()) {
        MsgBox(
            QStringLiteral("印刷する伝票が選択されていません。\r\n\r\n") +
                QStringLiteral("　単票用紙の場合、\r\n") +
                QStringLiteral("　「請求書 / 納品書控え」 「納品書 / 物品受領書」 の　　　\r\n") +
                QStringLiteral("　いずれかは選択して下さい。\r\n\r\n") +
                QStringLiteral("　選択した後に、再度、印刷して下さい。"),
            vbOKOnly | vbCritical, title);
        FormUnlock();
        chkPriCheck[0]->setFocus();
        return;
    }
    frmPriCheck_Voucher dialog(this);
    // The names built here are the layout classes: for example single sheets with A4 plain paper
    // in small give frmRpt_Line_Seikyu_Small and frmRpt_Line_Nouhin_Small.
    const QString size = isBig() ? QStringLiteral("Big") : QStringLiteral("Small");
    if (optPrint[0]->isChecked()) {
        dialog.g_Print = QStringLiteral("連続複写用紙");
        dialog.g_連続複写 = QStringLiteral("frmRpt_Dot_") + size;
    } else {
        dialog.g_Print = QStringLiteral("単票用紙");
        const QString kind =
            chkPriCheck[2]->isChecked() ? QStringLiteral("Line") : QStringLiteral("None");
        dialog.g_請求書 = QStringLiteral("frmRpt_") + kind + QStringLiteral("_Seikyu_") + size;
        dialog.g_納品書 = QStringLiteral("frmRpt_") + kind + QStringLiteral("_Nouhin_") + size;
    }
    // The dialog's fields have to be set before Form_Load, which uses them.
    dialog.Form_Load();
    dialog.exec();
    // The screen takes the focus back where it was, on 印刷: the form itself shows no focus.
    FormUnlock();
}

VoucherSnapshot frmVoucher::snapshot() const {
    VoucherSnapshot s;
    s.yyyy = txtYYYY->text();
    s.mm = txtMM->text();
    s.dd = txtDD->text();
    s.onesName = txtOnes_Name->text();
    s.onesUsr = txtOnes_Usr->text();
    s.onesTel = txtOnes_Tel->text();
    s.onesFax = txtOnes_Fax->text();
    s.onesZip = txtOnes_Zip->text();
    s.onesAddress = txtOnes_Address->text();
    s.account1 = txtOnes_Account1->text();
    s.account2 = txtOnes_Account2->text();
    s.accountCaption1 = cmbAccount[1]->currentText();
    s.accountCaption2 = cmbAccount[2]->currentText();
    s.kykName = txtKyk_Name->text();
    s.kykUsr = txtKyk_Usr->text();
    s.kykTitle = txtKyk_Title->text();
    s.kykTel = txtKyk_Tel->text();
    s.kykFax = txtKyk_Fax->text();
    s.kykZip = txtKyk_Zip->text();
    s.kykAddress = txtKyk_Address->text();
    s.remarks = txtRemarks->text();
    s.total = lblTotal->text();
    s.youCode = m_youCode;
    // Each data row gives nine texts, the hidden columns included.
    for (int r = 1; r <= Spr_Print->MaxRows(); ++r) {
        QStringList row;
        for (int c = 1; c <= 9; ++c) row << Spr_Print->GetText(c, r);
        s.rows << row;
    }
    return s;
}

PrintIniBatch frmVoucher::entryValues() const {
    PrintIniBatch b;
    const QString company = QStringLiteral("Company"), custom = QStringLiteral("Custom");
    const QString opt = QStringLiteral("Rpt_Opt");
    b.add(company, QStringLiteral("MyCompany"), txtOnes_Name->text());
    // Main hands the person in charge over with the customer.
    b.addHandoff(company, QStringLiteral("MyTan "), txtOnes_Usr->text());
    b.add(company, QStringLiteral("MyTel"), txtOnes_Tel->text());
    b.add(company, QStringLiteral("MyFax"), txtOnes_Fax->text());
    b.add(company, QStringLiteral("MyPos "), txtOnes_Zip->text());
    b.add(company, QStringLiteral("MyAddress"), txtOnes_Address->text());
    b.add(company, QStringLiteral("Furisaki1"), txtOnes_Account1->text());
    b.add(company, QStringLiteral("Furisaki2"), txtOnes_Account2->text());
    b.addHandoff(custom, QStringLiteral("YouCompany"), txtKyk_Name->text());
    b.addHandoff(custom, QStringLiteral("YouTan "), txtKyk_Usr->text());
    // The title is the user's alone: no hand-off writes it.
    b.add(custom, QStringLiteral("YouKeisyou"), txtKyk_Title->text());
    b.addHandoff(custom, QStringLiteral("YouTel"), txtKyk_Tel->text());
    b.addHandoff(custom, QStringLiteral("YouFax"), txtKyk_Fax->text());
    b.addHandoff(custom, QStringLiteral("YouPos "), txtKyk_Zip->text());
    b.addHandoff(custom, QStringLiteral("YouAddress"), txtKyk_Address->text());
    // An empty box is a refused stored rate the user left alone: it stays as it was.
    if (!txtTax_Rate->text().isEmpty())
        b.add(QStringLiteral("Rpt_Tax"), QStringLiteral("ParTax"), txtTax_Rate->text());
    const int rule = selectedTaxRule();
    // Without a checked rule, MathTax is not written.
    if (rule >= 0)
        b.add(QStringLiteral("Rpt_Tax"), QStringLiteral("MathTax"), QString::number(rule));
    b.add(QStringLiteral("Rpt_Date"), QStringLiteral("Tekiyou"), txtRemarks->text());
    b.add(opt, QStringLiteral("PrinterOpt"),
          optPrint[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    const char* sheets[3] = {"Sheet1Opt", "Sheet2Opt", "OutLine"};
    for (int k = 0; k < 3; ++k)
        b.add(opt, QLatin1String(sheets[k]),
              chkPriCheck[k]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The combo's text is stored as it is, the same text Form_Load compares with the small entry.
    b.add(opt, QStringLiteral("FontPich"), cmbFont->currentText());
    return b;
}
