#pragma once

#include "main/MainPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Page 2 of the main window: the stock page (code box, filters, views, stock grid).
class StockPage : public MainPage {
    Q_OBJECT
public:
    explicit StockPage(frmMain& form);

    QLineEdit* CodeBox() const override { return txtZBarCode; }
    SpreadGrid* Grid() const override { return Sprd_Zai; }
    QWidget* TodayLabel() const override;
    void SetTexts(c_ListIniFileIO& ini) override;
    QString GridHeader(c_ListIniFileIO& ini, int col) const override;

    void chkStock_Low_LostFocus();
    void chkStock_Zero_LostFocus();

    QGroupBox* fraZWhere = nullptr;
    QGroupBox* fraStockData = nullptr;
    QLineEdit* txtZBarCode = nullptr;
    QPushButton* cmdZKensaku = nullptr;
    QCheckBox* chkStock_Low = nullptr;
    QCheckBox* chkStock_Zero = nullptr;
    QRadioButton* optZNormal = nullptr;
    QRadioButton* optZDetail = nullptr;
    QPushButton* cmdRptZList = nullptr;
    SpreadGrid* Sprd_Zai = nullptr;
    QLabel* lblZToday = nullptr;

protected:
    QColor NormalRowColour(int row) const override;

private:
    void buildGrid();
};
