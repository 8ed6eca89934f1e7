#pragma once

#include <QDateTime>
#include <vector>

#include "main/GridRowData.h"
#include "main/MainPage.h"
#include "main/StockRows.h"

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
    static constexpr int MaxTypedCode = 13;  // characters a user may type into the code box

    QLineEdit* CodeBox() const override { return txtZBarCode; }
    SpreadGrid* Grid() const override { return Sprd_Zai; }
    QWidget* TodayLabel() const override;
    void SetTexts(c_ListIniFileIO& ini) override;
    QString GridHeader(c_ListIniFileIO& ini, int col) const override;

    void CodeBoxKeyPress(short& KeyAscii) override { txtZBarCode_KeyPress(KeyAscii); }

    // Enter in the code box: an empty box resets the list, a pattern ("*", "?") lists the
    // matching products, a plain code adds that product at the top (or selects it when it
    // is listed). Other keys are filtered to a code of at most 13 characters.
    void txtZBarCode_KeyPress(short& KeyAscii);
    void cmdZKensaku_Click();
    void chkStock_Low_Click();
    void chkStock_Zero_Click();
    void optZNormal_Click();
    void optZDetail_Click();
    void cmdRptZList_Click();
    // A click on a header of the normal view sorts by that column.
    void Sprd_Zai_Click(int col, int row);

    void chkStock_Low_LostFocus();
    void chkStock_Zero_LostFocus();

    QDateTime g_Z_Search_Now;  // the last completed pattern search
    QString g_Print;           // the list the print dialog is asked for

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
    bool detailView() const;
    StockRows::Labels labels() const;
    void reset();
    // The searches; each returns the widget to take the focus once its boxes have shown
    // (nullptr: none).
    QWidget* patternSearch(const QString& text);
    QWidget* plainCode(const QString& text);
    // Rebuilds the grid from the whole buffer in the chosen view.
    void SprdZai_Disp();
    void showWaitBox();
    void highlightFirstRow();
    // Header captions: with sort marks (normal view, sorted by `sortCol`) or plain.
    void setHeaders(bool marks, int sortCol = 1);
    void finish(QWidget* focus);

    std::vector<GridRowData> m_rows;  // the grid's rows, as written
    bool m_busy = false;
};
