#include "main/MovementPage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/Check_Csv.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/MainModule.h"
#include "main/PeriodBoxes.h"
#include "main/ScanRecorder.h"
#include "main/frmMain.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

using FormParts::button;
using FormParts::named;

MovementPage::MovementPage(frmMain& form, bool shipping)
    : MainPage(form, shipping ? 1 : 0), m_shipping(shipping) {
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    fraSaki =
        named(new QGroupBox(shipping ? QStringLiteral(" 出荷先 ") : QStringLiteral(" 入荷先 ")),
              shipping ? "fraSSaki" : "fraNSaki");
    cmbSaki = named(new QComboBox, shipping ? "cmbSSaki" : "cmbNSaki");
    cmbSaki->setMinimumWidth(260);
    (new QVBoxLayout(fraSaki))->addWidget(cmbSaki);
    top->addWidget(fraSaki);

    period = new PeriodBoxes(shipping ? QStringLiteral("S") : QStringLiteral("N"), this);
    auto* find = new QGroupBox;
    auto* findLay = new QHBoxLayout(find);
    findLay->addWidget(period->block());
    cmdKensaku = button(shipping ? "cmdSKensaku" : "cmdNKensaku", QStringLiteral("検　索"));
    period->setSuccessor(cmdKensaku);
    findLay->addWidget(cmdKensaku);
    top->addWidget(find, 1);
    lblToday = named(new QLabel, shipping ? "lblSToday" : "lblNToday");
    top->addWidget(lblToday);
    lay->addLayout(top);

    fraData = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品情報 ")
                                           : QStringLiteral(" 入荷商品情報 ")),
                    shipping ? "fraOutData" : "fraInpData");
    auto* dataLay = new QVBoxLayout(fraData);
    auto* codeRow = new QHBoxLayout;
    txtBarCode = named(new QLineEdit, shipping ? "txtSBarCode" : "txtNBarCode");
    txtBarCode->setFixedWidth(200);
    codeRow->addWidget(txtBarCode);
    codeRow->addStretch();
    cmdKousin = button(shipping ? "cmdSKousin" : "cmdNKousin", QStringLiteral("更　新"));
    cmdDelete = button(shipping ? "cmdSDelete" : "cmdNDelete", QStringLiteral("取　消"));
    optPrint1 = named(new QRadioButton(QStringLiteral(" １枚 印刷します")),
                      shipping ? "optSPrint1" : "optNPrint1");
    optPrintS = named(new QRadioButton(QStringLiteral(" 数量分 印刷します")),
                      shipping ? "optSPrintS" : "optNPrintS");
    optPrint1->setChecked(true);
    cmdPrint = button(shipping ? "cmdSPrint" : "cmdNPrint", QStringLiteral("バーコード印刷"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdKousin, cmdDelete, optPrint1, optPrintS, cmdPrint})
        codeRow->addWidget(w);
    dataLay->addLayout(codeRow);
    Sprd = named(new SpreadGrid, shipping ? "Sprd_Out" : "Sprd_Inp");
    dataLay->addWidget(Sprd, 1);
    lay->addWidget(fraData, 1);
    buildGrid();
    attachGrid(Sprd);
}

void MovementPage::buildGrid() {
    using namespace GridLayout;
    if (m_shipping)
        apply(Sprd, {text(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                     number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                     text(12), text(Default), number(9.25, Price, false),
                     number(9.37, Price, false), date(12, QDate(1900, 1, 1), QDate(2099, 12, 31)),
                     time(Default), text(20, false, 100), hidden(), hidden()});
    else
        apply(Sprd, {text(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                     number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                     text(10), text(7), number(6.25, Price, false),
                     date(12, QDate(1990, 1, 1), QDate(2100, 12, 31)), time(Default),
                     text(20, false, 100), hidden(), hidden(), hidden()});
}

QWidget* MovementPage::TodayLabel() const { return lblToday; }

void MovementPage::SetTexts(c_ListIniFileIO& ini) {
    const QString partner = GridHeader(ini, 7);
    fraSaki->setTitle(QStringLiteral(" ") + partner + QStringLiteral(" 名称 "));
    fraData->setTitle(QStringLiteral(" 【 ") + ini.MainTab(m_page) + QStringLiteral(" 】 情報 "));
}

QString MovementPage::GridHeader(c_ListIniFileIO& ini, int col) const {
    return m_shipping ? ini.SprdMainOut(col) : ini.SprdMainInp(col);
}

bool& MovementPage::Chg() const { return m_shipping ? m_form.m_ChgOut : m_form.m_ChgInp; }
bool& MovementPage::Init() const { return m_shipping ? m_form.m_SInit : m_form.m_NInit; }

// The highlight of a recording grid shows cyan when nothing of the window is active.
QColor MovementPage::NoActiveControlColour() const { return FormStyle::FocusColour(); }

// ----- recording ----------------------------------------------------------------------------

void MovementPage::txtBarCode_KeyPress(short& KeyAscii) {
    KeyChkCode(KeyAscii);
    // Typing stops at 13 characters; a code put there by the reader may be longer.
    if (KeyAscii != 13 && KeyAscii != 8 && !txtBarCode->hasSelectedText() &&
        txtBarCode->text().size() >= MaxTypedCode)
        KeyAscii = 0;
    if (KeyAscii != 13 || txtBarCode->text().isEmpty()) return;
    recordScan();
}

void MovementPage::recordScan() {
    FormLock();
    ScanRecorder& recorder = m_form.Recorder();
    const QStringList& sakiCodes = m_shipping ? g_SyuSakiCD : g_NyuSakiCD;
    QComboBox* tantou = m_form.cmbTantou;
    const int oldCol = Sprd->ActiveCol(), oldRow = Sprd->ActiveRow();
    const bool hadRows = Sprd->MaxRows() > 0;
    const ScanRecorder::Result r = recorder.record(
        m_shipping ? ScanRecorder::Kind::Shipment : ScanRecorder::Kind::Receipt, txtBarCode->text(),
        {cmbSaki->currentText(), sakiCodes.value(cmbSaki->currentIndex())},
        {tantou->currentText(), g_TanCD.value(tantou->currentIndex())}, Sprd);
    if (r.outcome != ScanRecorder::Outcome::Recorded) {
        // The lock took the focus away; the code stays in its box for another try.
        FormUnlock();
        txtBarCode->setFocus();
        return;
    }
    // The stock page and the page's list show stale figures now.
    m_form.m_ZInit = false;
    (m_shipping ? m_form.m_SLInit : m_form.m_NLInit) = false;
    Sprd_CellMove(oldCol, hadRows ? oldRow + 1 : 0, 1, 1);
    Sprd->SetActiveCell(3, 1);
    Sprd->SetActiveCell(4, 1);
    SpreadGrid* grid = Sprd;
    recorder.afterStampPassed([grid] {
        // The lock enables the window last, so a waiting scan is never handled inside it.
        FormUnlock();
        grid->setFocus();
    });
}
