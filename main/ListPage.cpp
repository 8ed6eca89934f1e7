#include "main/ListPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/PeriodBoxes.h"
#include "main/ScanInterpreter.h"
#include "main/frmMain.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

using FormParts::button;
using FormParts::named;

ListPage::ListPage(frmMain& form, bool shipping)
    : MainPage(form, shipping ? 4 : 3), m_shipping(shipping) {
    auto* lay = new QVBoxLayout(this);

    fraWhere = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品 明細 表示条件 ")
                                            : QStringLiteral(" 入荷商品 明細 表示条件 ")),
                     shipping ? "fraSLWhere" : "fraNLWhere");
    auto* rows = new QVBoxLayout(fraWhere);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    fraBarCode = named(new QGroupBox(QStringLiteral(" 商品コード入力位置 ")),
                       shipping ? "fraSLBarCode" : "fraNLBarCode");
    txtBarCode = named(new QLineEdit, shipping ? "txtSLBarCode" : "txtNLBarCode");
    txtBarCode->setFixedWidth(200);
    (new QVBoxLayout(fraBarCode))->addWidget(txtBarCode);
    lblSyouhin_M =
        named(new QLabel(QStringLiteral("商品名")), shipping ? "lblSLSyouhin_M" : "lblNLSyouhin_M");
    lblSyouhin =
        named(new QLabel(ScanInterpreter::All()), shipping ? "lblSLSyouhin" : "lblNLSyouhin");
    lblSaki = named(new QLabel(shipping ? QStringLiteral("出荷先") : QStringLiteral("入荷先")),
                    shipping ? "lblSLSaki" : "lblNLSaki");
    cmbSaki = named(new QComboBox, shipping ? "cmbSLSaki" : "cmbNLSaki");
    lblTantou =
        named(new QLabel(QStringLiteral("担当者")), shipping ? "lblSLTantou" : "lblNLTantou");
    cmbTantou = named(new QComboBox, shipping ? "cmbSLTantou" : "cmbNLTantou");
    chkSum = named(new QCheckBox(QStringLiteral("商品で集計して表示")),
                   shipping ? "chkSLSum" : "chkNLSum");
    period = new PeriodBoxes(shipping ? QStringLiteral("SL") : QStringLiteral("NL"), this);
    cmdKensaku = button(shipping ? "cmdSLKensaku" : "cmdNLKensaku", QStringLiteral("検　索"));
    period->setSuccessor(cmdKensaku);
    cmdRptList = button(shipping ? "cmdRptSList" : "cmdRptNList", QStringLiteral("一覧印刷"));

    cmbSaki->setMinimumWidth(240);
    cmbTantou->setMinimumWidth(180);
    row1->addWidget(fraBarCode);
    row1->addWidget(lblSyouhin_M);
    row1->addWidget(lblSyouhin, 1);
    row2->addWidget(lblSaki);
    row2->addWidget(cmbSaki);
    row2->addSpacing(24);
    row2->addWidget(lblTantou);
    row2->addWidget(cmbTantou);
    row2->addStretch();
    row3->addWidget(period->block());
    row3->addWidget(chkSum);
    row3->addWidget(cmdKensaku);
    row3->addWidget(cmdRptList);
    row3->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    rows->addLayout(row3);
    lay->addWidget(fraWhere);

    fraList = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品明細 ")
                                           : QStringLiteral(" 入荷商品明細 ")),
                    shipping ? "fraOutList" : "fraInpList");
    Sprd = named(new SpreadGrid, shipping ? "Sprd_OutHyou" : "Sprd_InHyou");
    (new QVBoxLayout(fraList))->addWidget(Sprd);
    lay->addWidget(fraList, 1);

    if (shipping) {
        auto* voucher = new QHBoxLayout;
        imgInvoxaExe = named(new QLabel, "imgInvoxaExe");
        cmdInvoxaExe = button("cmdInvoxaExe", QStringLiteral("伝　票"));
        lblInvoxaExe = named(new QLabel, "lblInvoxaExe");
        voucher->addWidget(imgInvoxaExe);
        voucher->addWidget(cmdInvoxaExe);
        voucher->addWidget(lblInvoxaExe);
        row1->addLayout(voucher);
    }
    buildGrid();
    attachGrid(Sprd);
}

void ListPage::buildGrid() {
    using namespace GridLayout;
    if (m_shipping)
        apply(Sprd,
              {text(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
               number(7.5, Amount), number(8.75, Amount), text(14), text(12), number(11, Amount),
               number(11, Amount), text(8), text(20), hidden()},
              {"出荷日", "商品名", "出荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
               "担当者 ", "良品返品 ", "不良返品 ", "単位 ", "備考 "});
    else
        apply(Sprd,
              {text(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
               number(7.5, Amount), number(8.75, Amount), text(14), text(12), number(9, Amount),
               text(8), text(20), hidden()},
              {"入荷日 ", "商品名", "入荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
               "担当者 ", "返却数 ", "単位 ", "備考 "});
}

void ListPage::SetTexts(c_ListIniFileIO& ini) {
    const QString tab = ini.MainTab(m_page);
    const QString open = QStringLiteral(" 【 ");
    fraWhere->setTitle(open + tab + QStringLiteral(" 】 明細 表示条件 "));
    fraList->setTitle(open + tab + QStringLiteral(" 】 明細 "));
    lblSyouhin_M->setText(GridHeader(ini, 2));
    lblSaki->setText(GridHeader(ini, 3));
    lblTantou->setText(GridHeader(ini, 9));
}

QString ListPage::GridHeader(c_ListIniFileIO& ini, int col) const {
    return m_shipping ? ini.SprdMainOutHyou(col) : ini.SprdMainInHyou(col);
}

// Subtotal rows yellow, the grand total light green, every other row white.
QColor ListPage::NormalRowColour(int row) const {
    const QString first = Sprd->GetText(1, row);
    if (first == QStringLiteral("　　小計")) return QColor(255, 255, 0);
    if (first == QStringLiteral("　　合計")) return QColor(128, 255, 128);
    return QColor(255, 255, 255);
}
