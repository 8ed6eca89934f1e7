#include "main/StockPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/frmMain.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

using FormParts::button;
using FormParts::named;

StockPage::StockPage(frmMain& form) : MainPage(form, 2) {
    auto* lay = new QVBoxLayout(this);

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
    buildGrid();
    attachGrid(Sprd_Zai);
}

void StockPage::buildGrid() {
    using namespace GridLayout;
    apply(
        Sprd_Zai,
        {text(13.87), text(24.6), number(8.75, Amount), number(10.75, Price), number(10.75, Price),
         number(7.5, Price), number(8.0, Amount), text(8.0), number(11.0, Price), hidden()},
        {"コード ", "名称 ", "在庫数 ", "入荷単価 ", "出荷単価 ", "値引き ", "合計 ", "単位 ",
         "最低在庫", "ｿｰﾄｷｰ"});
}

QWidget* StockPage::TodayLabel() const { return lblZToday; }

void StockPage::SetTexts(c_ListIniFileIO& ini) {
    const QString tab = ini.MainTab(m_page);
    fraZWhere->setTitle(QStringLiteral(" ") + tab + QStringLiteral(" 状況の確認 "));
    fraStockData->setTitle(QStringLiteral(" ") + tab + QStringLiteral("数 "));
}

QString StockPage::GridHeader(c_ListIniFileIO& ini, int col) const { return ini.SprdMainZai(col); }

void StockPage::chkStock_Low_LostFocus() { m_form.ShowCheckState(chkStock_Low); }
void StockPage::chkStock_Zero_LostFocus() { m_form.ShowCheckState(chkStock_Zero); }

// Product rows of the detail view are yellow; everything else white.
QColor StockPage::NormalRowColour(int row) const {
    if (!optZNormal->isChecked() && !Sprd_Zai->GetText(1, row).isEmpty())
        return QColor(255, 255, 0);
    return QColor(255, 255, 255);
}
