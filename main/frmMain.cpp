#include "main/frmMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabWidget>

#include <QTimer>

#include "common/Barcode.h"
#include "common/Check_Csv.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "common/KeyFilter.h"
#include "common/WindowCaptions.h"
#include "common/frm_End.h"
#include "common/frm_ShortWait.h"
#include "main/MainModule.h"
#include "main/ScanInterpreter.h"
#include "main/ScanRecorder.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SerialPortDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/WindowCaptionLock.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

const QColor& Cyan = FormStyle::FocusColour();
const QColor White(255, 255, 255);

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* dateBox(const char* name, int chars) {
    auto* box = named(new QLineEdit, name);
    box->setMaxLength(chars);
    box->setFixedWidth(chars * 12 + 14);
    return box;
}

// Year, month and day boxes of one end of a period, in a row.
QWidget* periodRow(QLineEdit* y, QLineEdit* m, QLineEdit* d) {
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(y);
    lay->addWidget(new QLabel(QStringLiteral("年")));
    lay->addWidget(m);
    lay->addWidget(new QLabel(QStringLiteral("月")));
    lay->addWidget(d);
    lay->addWidget(new QLabel(QStringLiteral("日")));
    lay->addStretch();
    return row;
}

QWidget* periodBlock(QLineEdit* yF, QLineEdit* mF, QLineEdit* dF, QLineEdit* yT, QLineEdit* mT,
                     QLineEdit* dT) {
    auto* block = new QWidget;
    auto* lay = new QHBoxLayout(block);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(periodRow(yF, mF, dF));
    lay->addWidget(new QLabel(QStringLiteral("～")));
    lay->addWidget(periodRow(yT, mT, dT));
    lay->addStretch();
    return block;
}

QPushButton* button(const char* name, const QString& caption) {
    return named(new QPushButton(caption), name);
}

}  // namespace

const QString& frmMain::Caption() { return WindowCaptions::Main(); }

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption());
    // Master finds this window by its caption for as long as the window exists.
    m_captionLock = new WindowCaptionLock(Caption(), this);

    auto* outer = new QVBoxLayout(this);
    buildTitles(outer);
    buildTabs(outer);
    buildBottom(outer);
    buildGrids();

    MSComm1 = named(new SerialPortDevice(this), "MSComm1");
    m_interpreter = std::make_unique<ScanInterpreter>(*this);
    connect(SSTab, &QTabWidget::currentChanged, this, &frmMain::onTabChanged);
    connect(cmdMaster, &QPushButton::clicked, this, &frmMain::cmdMaster_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmMain::CmdEnd_Click);
    qApp->installEventFilter(this);  // the window previews every key (Form_KeyPress)
    resize(1024, 720);
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

// ----- layout -------------------------------------------------------------------------------

void frmMain::buildTitles(QBoxLayout* outer) {
    static const char* const ownTitles[PageCount] = {
        "入荷商品登録画面", "出荷商品登録画面", "在庫商品一覧", "入荷商品一覧画面", "出荷商品一覧"};
    auto* strip = new QWidget;
    auto* stack = new QStackedLayout(strip);
    stack->setStackingMode(QStackedLayout::StackAll);
    for (int k = 0; k < PageCount; ++k) {
        auto* band = new QWidget;
        auto* lay = new QHBoxLayout(band);
        lay->setContentsMargins(4, 2, 4, 2);
        imgTitle[k] = named(new QLabel, "imgTitle");
        lbltlfram[k] = named(new QLabel, "lbltlfram");
        lblTitle[k] = named(new QLabel(QString::fromUtf8(ownTitles[k])), "lblTitle");
        for (QWidget* w : {static_cast<QWidget*>(imgTitle[k]), static_cast<QWidget*>(lbltlfram[k]),
                           static_cast<QWidget*>(lblTitle[k])})
            w->setProperty("Index", k);
        QFont f = lblTitle[k]->font();
        f.setPointSize(16);
        f.setBold(true);
        lblTitle[k]->setFont(f);
        lay->addWidget(imgTitle[k]);
        lay->addWidget(lbltlfram[k]);
        lay->addWidget(lblTitle[k]);
        lay->addStretch();
        stack->addWidget(band);
        const bool current = k == 0;
        imgTitle[k]->setVisible(current);
        lbltlfram[k]->setVisible(current);
        lblTitle[k]->setVisible(current);
    }
    outer->addWidget(strip);
}

void frmMain::buildTabs(QBoxLayout* outer) {
    SSTab = named(new QTabWidget, "SSTab");
    static const char* const ownCaptions[PageCount] = {" 入荷商品 登録 ", " 出荷商品 登録 ",
                                                       " 在庫商品 一覧 ", " 入荷商品 一覧 ",
                                                       " 出荷商品 一覧 "};
    QWidget* pages[PageCount] = {buildRecordingPage(false), buildRecordingPage(true),
                                 buildStockPage(), buildListPage(false), buildListPage(true)};
    for (int k = 0; k < PageCount; ++k) {
        auto* holder = new QWidget;
        auto* lay = new QVBoxLayout(holder);
        lay->setContentsMargins(2, 2, 2, 2);
        tabfram[k] = named(new QFrame, "tabfram");
        tabfram[k]->setProperty("Index", k);
        auto* inner = new QVBoxLayout(tabfram[k]);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(pages[k]);
        tabfram[k]->setEnabled(k == 0);
        lay->addWidget(tabfram[k]);
        SSTab->addTab(holder, QString::fromUtf8(ownCaptions[k]));
    }
    outer->addWidget(SSTab, 1);
}

// The receiving (N) and shipping (S) pages are built alike; only names and captions differ.
QWidget* frmMain::buildRecordingPage(bool shipping) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    auto* saki =
        named(new QGroupBox(shipping ? QStringLiteral(" 出荷先 ") : QStringLiteral(" 入荷先 ")),
              shipping ? "fraSSaki" : "fraNSaki");
    auto* sakiCombo = named(new QComboBox, shipping ? "cmbSSaki" : "cmbNSaki");
    sakiCombo->setMinimumWidth(260);
    (new QVBoxLayout(saki))->addWidget(sakiCombo);
    top->addWidget(saki);

    static const char* const names[2][6] = {
        {"txtNyyyy_F", "txtNmm_F", "txtNdd_F", "txtNyyyy_T", "txtNmm_T", "txtNdd_T"},
        {"txtSyyyy_F", "txtSmm_F", "txtSdd_F", "txtSyyyy_T", "txtSmm_T", "txtSdd_T"}};
    QLineEdit* dates[6];
    for (int i = 0; i < 6; ++i) dates[i] = dateBox(names[shipping][i], i % 3 == 0 ? 4 : 2);
    auto* find = new QGroupBox;
    auto* findLay = new QHBoxLayout(find);
    findLay->addWidget(periodBlock(dates[0], dates[1], dates[2], dates[3], dates[4], dates[5]));
    auto* search = button(shipping ? "cmdSKensaku" : "cmdNKensaku", QStringLiteral("検　索"));
    findLay->addWidget(search);
    top->addWidget(find, 1);
    auto* today = named(new QLabel, shipping ? "lblSToday" : "lblNToday");
    top->addWidget(today);
    lay->addLayout(top);

    auto* data = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品情報 ")
                                              : QStringLiteral(" 入荷商品情報 ")),
                       shipping ? "fraOutData" : "fraInpData");
    auto* dataLay = new QVBoxLayout(data);
    auto* codeRow = new QHBoxLayout;
    auto* code = named(new QLineEdit, shipping ? "txtSBarCode" : "txtNBarCode");
    code->setFixedWidth(200);
    codeRow->addWidget(code);
    codeRow->addStretch();
    auto* kousin = button(shipping ? "cmdSKousin" : "cmdNKousin", QStringLiteral("更　新"));
    auto* del = button(shipping ? "cmdSDelete" : "cmdNDelete", QStringLiteral("取　消"));
    auto* print1 = named(new QRadioButton(QStringLiteral(" １枚 印刷します")),
                         shipping ? "optSPrint1" : "optNPrint1");
    auto* printS = named(new QRadioButton(QStringLiteral(" 数量分 印刷します")),
                         shipping ? "optSPrintS" : "optNPrintS");
    print1->setChecked(true);
    auto* print = button(shipping ? "cmdSPrint" : "cmdNPrint", QStringLiteral("バーコード印刷"));
    for (QWidget* w : std::initializer_list<QWidget*>{kousin, del, print1, printS, print})
        codeRow->addWidget(w);
    dataLay->addLayout(codeRow);
    auto* grid = named(new SpreadGrid, shipping ? "Sprd_Out" : "Sprd_Inp");
    dataLay->addWidget(grid, 1);
    lay->addWidget(data, 1);

    if (shipping) {
        fraSSaki = saki, cmbSSaki = sakiCombo, fraOutData = data, txtSBarCode = code;
        txtSyyyy_F = dates[0], txtSmm_F = dates[1], txtSdd_F = dates[2];
        txtSyyyy_T = dates[3], txtSmm_T = dates[4], txtSdd_T = dates[5];
        lblSToday = today, cmdSKensaku = search, cmdSKousin = kousin, cmdSDelete = del;
        optSPrint1 = print1, optSPrintS = printS, cmdSPrint = print, Sprd_Out = grid;
    } else {
        fraNSaki = saki, cmbNSaki = sakiCombo, fraInpData = data, txtNBarCode = code;
        txtNyyyy_F = dates[0], txtNmm_F = dates[1], txtNdd_F = dates[2];
        txtNyyyy_T = dates[3], txtNmm_T = dates[4], txtNdd_T = dates[5];
        lblNToday = today, cmdNKensaku = search, cmdNKousin = kousin, cmdNDelete = del;
        optNPrint1 = print1, optNPrintS = printS, cmdNPrint = print, Sprd_Inp = grid;
    }
    return page;
}

QWidget* frmMain::buildStockPage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);

    fraZWhere = named(new QGroupBox(QStringLiteral(" 在庫商品 状況の確認 ")), "fraZWhere");
    auto* where = new QHBoxLayout(fraZWhere);
    txtZBarCode = named(new QLineEdit, "txtZBarCode");
    txtZBarCode->setFixedWidth(200);
    cmdZKensaku = button("cmdZKensaku", QStringLiteral("検　索"));
    chkStock_Low = named(new QCheckBox(QStringLiteral("最低在庫数未満のみ表示")), "chkStock_Low");
    chkStock_Zero = named(new QCheckBox(QStringLiteral("在庫数０も表示")), "chkStock_Zero");
    optZNormal = named(new QRadioButton(QStringLiteral(" 標準情報 を表示")), "optZNormal");
    optZDetail = named(new QRadioButton(QStringLiteral(" 詳細情報 を表示")), "optZDetail");
    optZNormal->setChecked(true);
    cmdRptZList = button("cmdRptZList", QStringLiteral("一覧印刷"));
    lblZToday = named(new QLabel, "lblZToday");
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtZBarCode, cmdZKensaku, chkStock_Low, chkStock_Zero,
                                         optZNormal, optZDetail, cmdRptZList})
        where->addWidget(w);
    where->addStretch();
    where->addWidget(lblZToday);
    lay->addWidget(fraZWhere);

    fraStockData = named(new QGroupBox(QStringLiteral(" 在庫商品数 ")), "fraStockData");
    Sprd_Zai = named(new SpreadGrid, "Sprd_Zai");
    (new QVBoxLayout(fraStockData))->addWidget(Sprd_Zai);
    lay->addWidget(fraStockData, 1);
    return page;
}

QWidget* frmMain::buildListPage(bool shipping) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);

    auto* where = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品 明細 表示条件 ")
                                               : QStringLiteral(" 入荷商品 明細 表示条件 ")),
                        shipping ? "fraSLWhere" : "fraNLWhere");
    auto* rows = new QVBoxLayout(where);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    auto* codeFrame = named(new QGroupBox(QStringLiteral(" 商品コード入力位置 ")),
                            shipping ? "fraSLBarCode" : "fraNLBarCode");
    auto* code = named(new QLineEdit, shipping ? "txtSLBarCode" : "txtNLBarCode");
    code->setFixedWidth(200);
    (new QVBoxLayout(codeFrame))->addWidget(code);
    auto* nameCaption =
        named(new QLabel(QStringLiteral("商品名")), shipping ? "lblSLSyouhin_M" : "lblNLSyouhin_M");
    auto* name =
        named(new QLabel(ScanInterpreter::All()), shipping ? "lblSLSyouhin" : "lblNLSyouhin");
    auto* sakiCaption =
        named(new QLabel(shipping ? QStringLiteral("出荷先") : QStringLiteral("入荷先")),
              shipping ? "lblSLSaki" : "lblNLSaki");
    auto* saki = named(new QComboBox, shipping ? "cmbSLSaki" : "cmbNLSaki");
    auto* tanCaption =
        named(new QLabel(QStringLiteral("担当者")), shipping ? "lblSLTantou" : "lblNLTantou");
    auto* tan = named(new QComboBox, shipping ? "cmbSLTantou" : "cmbNLTantou");
    auto* sum = named(new QCheckBox(QStringLiteral("商品で集計して表示")),
                      shipping ? "chkSLSum" : "chkNLSum");
    QLineEdit* dates[6];
    static const char* const names[2][6] = {
        {"txtNLyyyy_F", "txtNLmm_F", "txtNLdd_F", "txtNLyyyy_T", "txtNLmm_T", "txtNLdd_T"},
        {"txtSLyyyy_F", "txtSLmm_F", "txtSLdd_F", "txtSLyyyy_T", "txtSLmm_T", "txtSLdd_T"}};
    for (int i = 0; i < 6; ++i) dates[i] = dateBox(names[shipping][i], i % 3 == 0 ? 4 : 2);
    auto* search = button(shipping ? "cmdSLKensaku" : "cmdNLKensaku", QStringLiteral("検　索"));
    auto* print = button(shipping ? "cmdRptSList" : "cmdRptNList", QStringLiteral("一覧印刷"));

    saki->setMinimumWidth(240);
    tan->setMinimumWidth(180);
    row1->addWidget(codeFrame);
    row1->addWidget(nameCaption);
    row1->addWidget(name, 1);
    row2->addWidget(sakiCaption);
    row2->addWidget(saki);
    row2->addSpacing(24);
    row2->addWidget(tanCaption);
    row2->addWidget(tan);
    row2->addStretch();
    row3->addWidget(periodBlock(dates[0], dates[1], dates[2], dates[3], dates[4], dates[5]));
    row3->addWidget(sum);
    row3->addWidget(search);
    row3->addWidget(print);
    row3->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    rows->addLayout(row3);
    lay->addWidget(where);

    auto* list = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品明細 ")
                                              : QStringLiteral(" 入荷商品明細 ")),
                       shipping ? "fraOutList" : "fraInpList");
    auto* sprd = named(new SpreadGrid, shipping ? "Sprd_OutHyou" : "Sprd_InHyou");
    (new QVBoxLayout(list))->addWidget(sprd);
    lay->addWidget(list, 1);

    if (shipping) {
        auto* voucher = new QHBoxLayout;
        imgInvoxaExe = named(new QLabel, "imgInvoxaExe");
        cmdInvoxaExe = button("cmdInvoxaExe", QStringLiteral("伝　票"));
        lblInvoxaExe = named(new QLabel, "lblInvoxaExe");
        voucher->addWidget(imgInvoxaExe);
        voucher->addWidget(cmdInvoxaExe);
        voucher->addWidget(lblInvoxaExe);
        row1->addLayout(voucher);
        fraSLWhere = where, fraOutList = list, fraSLBarCode = codeFrame, txtSLBarCode = code;
        lblSLSyouhin_M = nameCaption, lblSLSyouhin = name, lblSLSaki = sakiCaption;
        cmbSLSaki = saki, lblSLTantou = tanCaption, cmbSLTantou = tan, chkSLSum = sum;
        txtSLyyyy_F = dates[0], txtSLmm_F = dates[1], txtSLdd_F = dates[2];
        txtSLyyyy_T = dates[3], txtSLmm_T = dates[4], txtSLdd_T = dates[5];
        cmdSLKensaku = search, cmdRptSList = print, Sprd_OutHyou = sprd;
    } else {
        fraNLWhere = where, fraInpList = list, fraNLBarCode = codeFrame, txtNLBarCode = code;
        lblNLSyouhin_M = nameCaption, lblNLSyouhin = name, lblNLSaki = sakiCaption;
        cmbNLSaki = saki, lblNLTantou = tanCaption, cmbNLTantou = tan, chkNLSum = sum;
        txtNLyyyy_F = dates[0], txtNLmm_F = dates[1], txtNLdd_F = dates[2];
        txtNLyyyy_T = dates[3], txtNLmm_T = dates[4], txtNLdd_T = dates[5];
        cmdNLKensaku = search, cmdRptNList = print, Sprd_InHyou = sprd;
    }
    return page;
}

void frmMain::buildBottom(QBoxLayout* outer) {
    auto* row = new QHBoxLayout;
    fraTantou = named(new QGroupBox, "fraTantou");
    auto* tanLay = new QHBoxLayout(fraTantou);
    lblTantou = named(new QLabel(QStringLiteral("担当者")), "lblTantou");
    cmbTantou = named(new QComboBox, "cmbTantou");
    cmbTantou->setMinimumWidth(200);
    tanLay->addWidget(lblTantou);
    tanLay->addWidget(cmbTantou);
    row->addWidget(fraTantou);
    row->addStretch();

    cmdMaster = button("cmdMaster", QStringLiteral("【基本情報 登録】 の起動"));
    cmdMaster->setToolTip(
        QStringLiteral(" 【ミルカＱＺ】を終了して、【基本情報 登録】を起動します"));
    cmdRirekiOut = button("cmdRirekiOut", QStringLiteral("履歴の保存"));
    cmdRirekiOut->setToolTip(QStringLiteral("入出荷情報の 「履歴の保存」 を行います"));
    cmdRirekiIn = button("cmdRirekiIn", QStringLiteral("履歴の読込"));
    cmdRirekiIn->setToolTip(QStringLiteral("入出荷情報の 「履歴の読込」 を行います"));
    CmdEnd = button("CmdEnd", QStringLiteral("終了します"));
    CmdEnd->setToolTip(QStringLiteral("システムを終了します"));
    for (QPushButton* b : {cmdMaster, cmdRirekiOut, cmdRirekiIn, CmdEnd}) row->addWidget(b);

    // Holds the normal button colour that buttons and rows get back.
    lblBCReference = named(new QLabel(QStringLiteral("BCReference")), "lblBCReference");
    lblBCReference->setVisible(false);
    row->addWidget(lblBCReference);
    outer->addLayout(row);
}

// ----- grids --------------------------------------------------------------------------------

namespace {

struct ColumnLayout {
    double width;  // characters; 0 hides the column
    int type;
    double min = -99999999999999.0;
    double max = 99999999999999.0;
    bool locked = true;
    int maxLen = 0;
    QDate dateMin = QDate(1900, 1, 1);
    QDate dateMax = QDate(2099, 12, 31);
};

constexpr double Price = 9999999.0;
constexpr double Amount = 99999999999999.0;
constexpr double Default = 8.5;

ColumnLayout text(double width, bool locked = true, int maxLen = 0) {
    return {width, CellTypeEdit, 0, 0, locked, maxLen};
}
ColumnLayout number(double width, double limit, bool locked = true) {
    return {width, CellTypeNumber, -limit, limit, locked};
}
ColumnLayout date(double width, const QDate& from, const QDate& to) {
    return {width, CellTypeDate, 0, 0, false, 0, from, to};
}
ColumnLayout time(double width) { return {width, CellTypeTime, 0, 0, false}; }
ColumnLayout check(double width) { return {width, CellTypeCheckBox, 0, 0, false}; }
ColumnLayout hidden() { return {0, CellTypeEdit, 0, 0, true}; }

void layOut(SpreadGrid* grid, const std::vector<ColumnLayout>& cols,
            const std::vector<const char*>& ownHeaders = {}) {
    grid->setReDraw(false);
    grid->setMaxCols(static_cast<int>(cols.size()));
    grid->setMaxRows(0);
    for (int c = 1; c <= static_cast<int>(cols.size()); ++c) {
        const ColumnLayout& l = cols[c - 1];
        grid->setCol(c);
        grid->setRow(-1);
        grid->setCellType(l.type);
        if (l.type == CellTypeNumber) {
            grid->setTypeNumberMin(l.min);
            grid->setTypeNumberMax(l.max);
            grid->setTypeNumberDecPlaces(0);
            grid->setTypeNumberShowSep(true);
        } else if (l.type == CellTypeDate) {
            grid->setTypeDateMin(l.dateMin);
            grid->setTypeDateMax(l.dateMax);
        } else if (l.type == CellTypeEdit && l.maxLen > 0) {
            grid->setTypeMaxEditLen(l.maxLen);
        }
        grid->setLock(l.locked);
        grid->setColWidth(c, l.width);
        if (l.width == 0) grid->setColHidden(true);
        if (c <= static_cast<int>(ownHeaders.size()))
            grid->SetText(c, 0, QString::fromUtf8(ownHeaders[c - 1]));
    }
    grid->setReDraw(true);
}

}  // namespace

void frmMain::buildGrids() {
    const QDate from1990(1990, 1, 1), to2100(2100, 12, 31);
    layOut(Sprd_Inp, {text(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                      number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                      text(10), text(7), number(6.25, Price, false), date(12, from1990, to2100),
                      time(Default), text(20, false, 100), hidden(), hidden(), hidden()});
    layOut(Sprd_Out, {text(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                      number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                      text(12), text(Default), number(9.25, Price, false),
                      number(9.37, Price, false), date(12, QDate(1900, 1, 1), QDate(2099, 12, 31)),
                      time(Default), text(20, false, 100), hidden(), hidden()});
    layOut(
        Sprd_Zai,
        {text(13.87), text(24.6), number(8.75, Amount), number(10.75, Price), number(10.75, Price),
         number(7.5, Price), number(8.0, Amount), text(8.0), number(11.0, Price), hidden()},
        {"コード ", "名称 ", "在庫数 ", "入荷単価 ", "出荷単価 ", "値引き ", "合計 ", "単位 ",
         "最低在庫", "ｿｰﾄｷｰ"});
    layOut(Sprd_InHyou,
           {text(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
            number(7.5, Amount), number(8.75, Amount), text(14), text(12), number(9, Amount),
            text(8), text(20), hidden()},
           {"入荷日 ", "商品名", "入荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
            "担当者 ", "返却数 ", "単位 ", "備考 "});
    layOut(Sprd_OutHyou,
           {text(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
            number(7.5, Amount), number(8.75, Amount), text(14), text(12), number(11, Amount),
            number(11, Amount), text(8), text(20), hidden()},
           {"出荷日", "商品名", "出荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
            "担当者 ", "良品返品 ", "不良返品 ", "単位 ", "備考 "});
}

// ----- focus colours ------------------------------------------------------------------------

namespace {

void paint(QWidget* w, QPalette::ColorRole role, const QColor& c) { FormStyle::Paint(w, role, c); }

}  // namespace

void frmMain::ShowCheckState(QCheckBox* box) {
    QFont f = box->font();
    if (box->isChecked()) {
        box->setAutoFillBackground(true);
        paint(box, QPalette::Window, QColor(255, 255, 0));
        paint(box, QPalette::WindowText, QColor(255, 0, 0));
        f.setPointSize(12);
    } else {
        paint(box, QPalette::Window, lblBCReference->palette().color(QPalette::Window));
        paint(box, QPalette::WindowText, QColor(0, 0, 0));
        f.setPointSize(11);
    }
    box->setFont(f);
}

void frmMain::chkStock_Low_LostFocus() { ShowCheckState(chkStock_Low); }
void frmMain::chkStock_Zero_LostFocus() { ShowCheckState(chkStock_Zero); }

void frmMain::CmdEnd_GotFocus() { paint(CmdEnd, QPalette::Button, Cyan); }
void frmMain::CmdEnd_LostFocus() {
    paint(CmdEnd, QPalette::Button, lblBCReference->palette().color(QPalette::Button));
}
void frmMain::cmdMaster_GotFocus() { paint(cmdMaster, QPalette::Button, Cyan); }
void frmMain::cmdMaster_LostFocus() {
    paint(cmdMaster, QPalette::Button, lblBCReference->palette().color(QPalette::Button));
}

void frmMain::Press(QAbstractButton* button) { FormStyle::Press(button); }

// ----- loading ------------------------------------------------------------------------------

void frmMain::Form_Load() {
    m_ChgInp = m_ChgOut = m_NInit = m_SInit = m_ZInit = g_MasterNoData = false;
    m_NLInit = m_SLInit = true;

    // Checked in this order; the first that fails hands over to Master.
    if (!loadPartners(true) || !loadPartners(false) || !loadStaff() || !loadProducts()) {
        g_MasterNoData = true;
        return;
    }
    DateInit();
    // A layout file without grid headers leaves the window's own texts.
    if (g_ListIniFileIO->SprdMainInp(1).isEmpty()) return;
    setCaptions();
}

void frmMain::noDataMessage(const QString& title, const QString& what, const QString& tail) {
    frm_ShortWait::Unload();
    MsgBox(what + QStringLiteral("\r\n\r\n") +
               QStringLiteral("　　最低でも１件は 登録して下さい。") + QStringLiteral("\r\n\r\n") +
               QStringLiteral("　　【 ミルカＱＺ 】　　を終了して") + QStringLiteral("\r\n") +
               QStringLiteral("　　【 基本情報 登録 】を起動します。") + tail,
           vbCritical | vbOKOnly, title);
}

namespace {

// Fills combos from the rows of a partner or staff query: each combo gets the rows' names,
// `codes` their codes (one more, empty, entry at the end), and the list pages' combos end in
// "（すべて）", which they show; the others show their first entry. False, with nothing
// filled, when the query found no row or failed.
template <class Table>
bool fillCodeList(Table& tb, const QString& tail, std::initializer_list<QComboBox*> plain,
                  std::initializer_list<QComboBox*> withAll, QStringList& codes) {
    tb.setDoEventFlg(true);
    const DBResult r = tb.SelectTB(tail, QString());
    const qint32 n = tb.Kensu();
    if (n < 1 || r < 1) return false;
    tb.setDoEventFlg(false);
    for (QComboBox* c : plain) c->clear();
    for (QComboBox* c : withAll) c->clear();
    codes.clear();
    for (qint32 i = 1; i <= n; ++i) {
        for (QComboBox* c : plain) c->addItem(tb.rec_Name(i));
        for (QComboBox* c : withAll) c->addItem(tb.rec_Name(i));
        codes << tb.rec_Code(i);
    }
    codes << QString();
    for (QComboBox* c : plain) c->setCurrentIndex(0);
    for (QComboBox* c : withAll) {
        c->addItem(ScanInterpreter::All());
        c->setCurrentIndex(n);
    }
    tb.DataClear();
    return true;
}

}  // namespace

bool frmMain::loadPartners(bool suppliers) {
    const bool filled = suppliers ? fillCodeList(g_DBCtl->TblKokyaku_in(),
                                                 QStringLiteral("Where NyuKyk = '1' ORDER BY Code"),
                                                 {cmbNSaki}, {cmbNLSaki}, g_NyuSakiCD)
                                  : fillCodeList(g_DBCtl->TblKokyaku_out(),
                                                 QStringLiteral("Where SyuKyk = '1' ORDER BY Code"),
                                                 {cmbSSaki}, {cmbSLSaki}, g_SyuSakiCD);
    if (filled) return true;
    if (suppliers)
        noDataMessage(QStringLiteral("入荷先の未登録エラー"),
                      QStringLiteral("入荷先の顧客情報が登録されていません。　　　"), QString());
    else
        noDataMessage(QStringLiteral("出荷先の未登録エラー"),
                      QStringLiteral("出荷先の顧客情報が登録されていません。　　　"), QString());
    return false;
}

bool frmMain::loadStaff() {
    if (fillCodeList(g_DBCtl->TblUsr(), QStringLiteral("ORDER BY Code"), {cmbTantou},
                     {cmbNLTantou, cmbSLTantou}, g_TanCD))
        return true;
    noDataMessage(QStringLiteral("担当者の未登録エラー"),
                  QStringLiteral("担当者が登録されていません。　　　"), QStringLiteral("　　　"));
    return false;
}

bool frmMain::loadProducts() {
    // The products are only counted here, so only the count is read.
    if (g_DBCtl->TblMaster().GetNum(QString()) < 1) {
        frm_ShortWait::Unload();
        const int answer =
            MsgBox(QStringLiteral("商品が登録されていません。\r\n\r\n") +
                       QStringLiteral("　　最低でも１件は 登録しないと\r\n") +
                       QStringLiteral("　　入出荷できません。\r\n\r\n") +
                       QStringLiteral("　　【 ミルカＱＺ 】　　を終了して\r\n") +
                       QStringLiteral("　　【 基本情報 登録 】を起動しますか？　　　　"),
                   vbExclamation | vbYesNo | vbDefaultButton1, QStringLiteral("商品の未登録"));
        if (answer == vbYes) return false;
        frm_ShortWait::Show();
    }
    return true;
}

void frmMain::DateInit() {
    const QString today = Clock::today();
    struct Period {
        QLineEdit *yF, *mF, *dF, *yT, *mT, *dT;
    };
    const Period periods[] = {
        {txtNyyyy_F, txtNmm_F, txtNdd_F, txtNyyyy_T, txtNmm_T, txtNdd_T},
        {txtSyyyy_F, txtSmm_F, txtSdd_F, txtSyyyy_T, txtSmm_T, txtSdd_T},
        {txtNLyyyy_F, txtNLmm_F, txtNLdd_F, txtNLyyyy_T, txtNLmm_T, txtNLdd_T},
        {txtSLyyyy_F, txtSLmm_F, txtSLdd_F, txtSLyyyy_T, txtSLmm_T, txtSLdd_T},
    };
    for (const Period& p : periods) {
        p.yF->setText(g_BusiDt.left(4));
        p.mF->setText(g_BusiDt.mid(4, 2));
        p.dF->setText(g_BusiDt.right(2));
        p.yT->setText(today.left(4));
        p.mT->setText(today.mid(4, 2));
        p.dT->setText(today.right(2));
    }
    const QString label = today.left(4) + QStringLiteral("年") + today.mid(4, 2) +
                          QStringLiteral("月") + today.mid(6, 2) + QStringLiteral("日");
    lblZToday->setText(label);
    lblNToday->setText(label);
    lblSToday->setText(label);
}

void frmMain::setCaptions() {
    for (int k = 0; k < SSTab->count(); ++k) lblTitle[k]->setText(g_ListIniFileIO->MainLabel(k));
    // Each page is made current while its texts are set, as the window always did; the
    // switches run the first-visit refreshes of the pages.
    for (int k = 0; k < PageCount; ++k) {
        SSTab->setCurrentIndex(k);
        const QString word = g_ListIniFileIO->MainTab(k);
        SSTab->setTabText(SSTab->currentIndex(),
                          QStringLiteral(" ") + word +
                              (k <= 1 ? QStringLiteral(" 登録 ") : QStringLiteral(" 一覧 ")));
        setPageTexts(k);
    }
    setGridHeaders();
}

void frmMain::setPageTexts(int page) {
    c_ListIniFileIO& ini = *g_ListIniFileIO;
    const QString tab = ini.MainTab(page);
    const QString space = QStringLiteral(" ");
    const QString open = QStringLiteral(" 【 ");
    switch (page) {
        case 0:
        case 1: {  // receiving, shipping
            const bool shipping = page == 1;
            const QString partner = shipping ? ini.SprdMainOut(7) : ini.SprdMainInp(7);
            (shipping ? fraSSaki : fraNSaki)->setTitle(space + partner + QStringLiteral(" 名称 "));
            (shipping ? fraOutData : fraInpData)
                ->setTitle(open + tab + QStringLiteral(" 】 情報 "));
            break;
        }
        case 2:
            fraZWhere->setTitle(space + tab + QStringLiteral(" 状況の確認 "));
            fraStockData->setTitle(space + tab + QStringLiteral("数 "));
            break;
        case 3:
        case 4: {  // receiving list, shipping list
            const bool shipping = page == 4;
            const auto header =
                shipping ? &c_ListIniFileIO::SprdMainOutHyou : &c_ListIniFileIO::SprdMainInHyou;
            (shipping ? fraSLWhere : fraNLWhere)
                ->setTitle(open + tab + QStringLiteral(" 】 明細 表示条件 "));
            (shipping ? fraOutList : fraInpList)
                ->setTitle(open + tab + QStringLiteral(" 】 明細 "));
            (shipping ? lblSLSyouhin_M : lblNLSyouhin_M)->setText((ini.*header)(2));
            (shipping ? lblSLSaki : lblNLSaki)->setText((ini.*header)(3));
            (shipping ? lblSLTantou : lblNLTantou)->setText((ini.*header)(9));
            break;
        }
    }
}

void frmMain::setGridHeaders() {
    c_ListIniFileIO& ini = *g_ListIniFileIO;
    const std::pair<SpreadGrid*, QString (c_ListIniFileIO::*)(int)> grids[] = {
        {Sprd_Inp, &c_ListIniFileIO::SprdMainInp},
        {Sprd_Out, &c_ListIniFileIO::SprdMainOut},
        {Sprd_Zai, &c_ListIniFileIO::SprdMainZai},
        {Sprd_InHyou, &c_ListIniFileIO::SprdMainInHyou},
        {Sprd_OutHyou, &c_ListIniFileIO::SprdMainOutHyou},
    };
    for (const auto& [grid, header] : grids) {
        grid->setRow(0);
        for (int c = 1; c <= grid->MaxCols(); ++c) {
            grid->setCol(c);
            grid->setText((ini.*header)(c));
        }
    }
}

// ----- page switch --------------------------------------------------------------------------

void frmMain::onTabChanged(int index) {
    const int previous = m_lastTab;
    m_lastTab = index;
    SSTab_Click(previous);
}

void frmMain::SSTab_Click(int PreviousTab) {
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    UpdateChk(PreviousTab);
    QCoreApplication::processEvents();

    const int current = SSTab->currentIndex();
    for (int k = 0; k < PageCount; ++k) {
        const bool on = k == current;
        imgTitle[k]->setVisible(on);
        lbltlfram[k]->setVisible(on);
        lblTitle[k]->setVisible(on);
        tabfram[k]->setEnabled(on);
    }
    update();

    switch (current) {
        case 0:
        case 1: {
            const bool receiving = current == 0;
            bool& init = receiving ? m_NInit : m_SInit;
            SpreadGrid* grid = receiving ? Sprd_Inp : Sprd_Out;
            QLineEdit* box = receiving ? txtNBarCode : txtSBarCode;
            if (!init) {
                grid->SetActiveCell(1, 1);
                Press(receiving ? cmdNKensaku : cmdSKensaku);
                init = true;
            }
            setEnabled(true);
            if (box->isEnabled()) {
                if (isVisible()) box->setFocus();
            } else {
                box->setEnabled(true);
            }
            break;
        }
        case 2:
            refreshListOrStockPage(txtZBarCode, 2, &m_ZInit, false);
            break;
        case 3:
            refreshListOrStockPage(txtNLBarCode, 3, &m_NLInit, true);
            break;
        case 4:
            refreshListOrStockPage(txtSLBarCode, 4, &m_SLInit, true);
            break;
        default:
            break;
    }
    setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Pages 2-4 refresh by Enter in their emptied code box; the typed text is kept.
void frmMain::refreshListOrStockPage(QLineEdit* box, int page, bool* flag, bool setFlagHere) {
    if (!*flag) {
        setEnabled(true);
        const QString kept = box->text();
        box->clear();
        short key = 13;
        CodeBoxKeyPress(page, key);
        box->setText(kept);
        if (setFlagHere) *flag = true;
    }
    setEnabled(true);
    if (isVisible()) box->setFocus();
}

short frmMain::UpdateChk(int page) {
    // Only the receiving and shipping grids hold edits (m_ChgInp / m_ChgOut), and nothing
    // raises those flags before the grids can be edited, so there is nothing to ask yet.
    Q_UNUSED(page);
    return 0;
}

// ----- keys ---------------------------------------------------------------------------------

QLineEdit* frmMain::CodeBox(int page) const {
    switch (page) {
        case 0:
            return txtNBarCode;
        case 1:
            return txtSBarCode;
        case 2:
            return txtZBarCode;
        case 3:
            return txtNLBarCode;
        case 4:
            return txtSLBarCode;
        default:
            return nullptr;
    }
}

void frmMain::CodeBoxKeyPress(int page, short& KeyAscii) {
    switch (page) {
        case 0:
            txtNBarCode_KeyPress(KeyAscii);
            break;
        case 1:
            txtSBarCode_KeyPress(KeyAscii);
            break;
        default:
            break;  // the stock and list searches come with their pages
    }
}

void frmMain::txtNBarCode_KeyPress(short& KeyAscii) { recordingKey(false, KeyAscii); }

void frmMain::txtSBarCode_KeyPress(short& KeyAscii) { recordingKey(true, KeyAscii); }

void frmMain::recordingKey(bool shipping, short& KeyAscii) {
    QLineEdit* box = shipping ? txtSBarCode : txtNBarCode;
    KeyChkCode(KeyAscii);
    // Typing stops at 13 characters; a code put there by the reader may be longer.
    if (KeyAscii != 13 && KeyAscii != 8 && !box->hasSelectedText() &&
        box->text().size() >= MaxTypedCode)
        KeyAscii = 0;
    if (KeyAscii != 13 || box->text().isEmpty()) return;
    recordScan(shipping);
}

void frmMain::recordScan(bool shipping) {
    FormLock();
    if (!m_recorder) m_recorder = new ScanRecorder(*g_DBCtl, *g_ListIniFileIO, this);
    QLineEdit* box = shipping ? txtSBarCode : txtNBarCode;
    QComboBox* saki = shipping ? cmbSSaki : cmbNSaki;
    const QStringList& sakiCodes = shipping ? g_SyuSakiCD : g_NyuSakiCD;
    SpreadGrid* grid = shipping ? Sprd_Out : Sprd_Inp;
    const ScanRecorder::Result r = m_recorder->record(
        shipping ? ScanRecorder::Kind::Shipment : ScanRecorder::Kind::Receipt, box->text(),
        {saki->currentText(), sakiCodes.value(saki->currentIndex())},
        {cmbTantou->currentText(), g_TanCD.value(cmbTantou->currentIndex())}, grid);
    if (r.outcome != ScanRecorder::Outcome::Recorded) {
        // The lock took the focus away; the code stays in its box for another try.
        FormUnlock();
        box->setFocus();
        return;
    }
    // The stock page and the page's list show stale figures now.
    m_ZInit = false;
    (shipping ? m_SLInit : m_NLInit) = false;
    grid->SetActiveCell(3, 1);
    grid->SetActiveCell(4, 1);
    m_recorder->afterStampPassed([grid] {
        // The lock enables the window last, so a waiting scan is never handled inside it.
        FormUnlock();
        grid->setFocus();
    });
}

int frmMain::pageOfGrid(const QWidget* w) const {
    const SpreadGrid* grids[PageCount] = {Sprd_Inp, Sprd_Out, Sprd_Zai, Sprd_InHyou, Sprd_OutHyou};
    for (; w; w = w->parentWidget()) {
        for (int k = 0; k < PageCount; ++k)
            if (w == grids[k]) return k;
        if (w == this) break;
    }
    return -1;
}

void frmMain::Form_KeyPress(short& KeyAscii) {
    if (KeyAscii != 13) return;
    const int page = pageOfGrid(QApplication::focusWidget());
    if (page < 0) return;
    if (!m_SprdEnter) {
        CodeBox(page)->setFocus();
        KeyAscii = 0;  // the grid never sees this Enter
    } else {
        m_SprdEnter = false;
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!w || w != QApplication::focusWidget() || w->window() != this) break;
            auto* ke = static_cast<QKeyEvent*>(event);
            short key = KeyAsciiOf(ke);
            if (key == 0) break;
            Form_KeyPress(key);
            if (key == 0) return true;
            for (int page = 0; page < PageCount; ++page) {
                if (w == CodeBox(page)) {
                    CodeBoxKeyPress(page, key);
                    if (key == 0) return true;
                }
            }
            break;
        }
        case QEvent::InputMethod:
            // The recording pages' code boxes take what KeyChkCode lets through, also from
            // an input method.
            if ((w == txtNBarCode || w == txtSBarCode) &&
                KeyFilter::refusesInput(w, event, KeyChkCode))
                return true;
            break;
        case QEvent::FocusIn:
            if (!w || w->window() != this || pageOfGrid(w) >= 0) break;
            if (auto* box = qobject_cast<QLineEdit*>(w)) {
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
                paint(box, QPalette::Base, Cyan);
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                paint(b, QPalette::Button, Cyan);
            }
            break;
        case QEvent::FocusOut:
            if (!w || w->window() != this || pageOfGrid(w) >= 0) break;
            if (auto* box = qobject_cast<QLineEdit*>(w)) {
                paint(box, QPalette::Base, White);
            } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
                ShowCheckState(chk);
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                paint(b, QPalette::Button, lblBCReference->palette().color(QPalette::Button));
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// ----- exit and hand-over -------------------------------------------------------------------

void frmMain::cmdMaster_Click() {
    cmdMaster_LostFocus();
    setEnabled(false);
    if (UpdateChk(SSTab->currentIndex()) == vbCancel) {
        setEnabled(true);
        return;
    }
    g_MasterStart = true;
    Unload();
}

void frmMain::CmdEnd_Click() { Unload(); }

bool frmMain::Unload() {
    if (m_unloaded) return true;
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel) return false;
    m_unloaded = true;
    hide();
    return true;
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (m_unloaded || Unload())
        event->accept();
    else
        event->ignore();
}

void frmMain::Form_Unload(bool& Cancel) {
    FormLock();
    CmdEnd_LostFocus();
    const short r = UpdateChk(SSTab->currentIndex());
    if (r == vbCancel) {
        Cancel = true;
        setEnabled(true);
        g_MasterStart = false;
        CmdEnd->setFocus();
        FormUnlock();
        return;
    }
    if (!g_MasterStart && !frm_End::ShowModal(this)) {
        Cancel = true;
        setEnabled(true);
        if (r == vbNo) SSTab_Click(SSTab->currentIndex());
        CmdEnd->setFocus();
        FormUnlock();
        return;
    }
    g_IniFileIO->setLastBusiDt(Clock::today());
    repaint();
    g_Barcode.reset();  // closes the port
    MainModule::EndLoop();
    FormUnlock();
}
