#pragma once

#include <vector>

#include "main/GridRowData.h"
#include "main/ListSearchSnapshot.h"
#include "main/MainPage.h"
#include "main/MovementList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Pages 3 and 4 of the main window: the receiving list (tag NL) and the shipping list (SL),
// one class built twice. Members carry the tag-free part of the control names; each control's
// objectName is its full name (txtNLBarCode, Sprd_InHyou, cmdSLKensaku, ...).
class ListPage : public MainPage {
    Q_OBJECT
public:
    ListPage(frmMain& form, bool shipping);

    bool Shipping() const { return m_shipping; }
    static constexpr int MaxTypedCode = 13;  // characters a user may type into the code box

    void CodeBoxKeyPress(short& KeyAscii) override { txtBarCode_KeyPress(KeyAscii); }
    // Enter in the code box chooses the product filter: empty resets the page, "*" all
    // products, a pattern the matching codes, a code its product. The search waits for the
    // button.
    void txtBarCode_KeyPress(short& KeyAscii);
    // The search over the period with the filters, in summary or detail form.
    void cmdKensaku_Click();
    // A header click sorts the list (detail lists get their subtotals rebuilt).
    void Sprd_Click(int Col, int Row);
    void cmdRptList_Click();
    // Shipping list: hands the shown lines of the searched customer to Invoxa.
    void cmdInvoxaExe_Click();

    // The rows the grid shows, as written; the hand-off and the sort work on them.
    const std::vector<GridRowData>& Rows() const { return m_rows; }

    QString m_Code;             // m_NLCode / m_SLCode: the product code or pattern chosen
    bool m_KensakuFlg = false;  // a search is running
    QString m_SLSakiCode;       // customer code of the last search that filled the grid
    QString m_SLTantouName;     // staff name of that search
    QString g_Print;            // the list the print dialog is asked for
    // The period and filters of the search that filled the grid (a printed list's header).
    const ListSearchSnapshot& SearchSnapshot() const { return m_snapshot; }

    QLineEdit* CodeBox() const override { return txtBarCode; }
    SpreadGrid* Grid() const override { return Sprd; }
    PeriodBoxes* Period() const override { return period; }
    void SetTexts(c_ListIniFileIO& ini) override;
    QString GridHeader(c_ListIniFileIO& ini, int col) const override;

    QGroupBox* fraWhere = nullptr;      // fraNLWhere / fraSLWhere
    QGroupBox* fraList = nullptr;       // fraInpList / fraOutList
    QGroupBox* fraBarCode = nullptr;    // fraNLBarCode / fraSLBarCode
    QLineEdit* txtBarCode = nullptr;    // txtNLBarCode / txtSLBarCode
    QLabel* lblSyouhin_M = nullptr;     // lblNLSyouhin_M / lblSLSyouhin_M
    QLabel* lblSyouhin = nullptr;       // lblNLSyouhin / lblSLSyouhin
    QLabel* lblSaki = nullptr;          // lblNLSaki / lblSLSaki
    QComboBox* cmbSaki = nullptr;       // cmbNLSaki / cmbSLSaki
    QLabel* lblTantou = nullptr;        // lblNLTantou / lblSLTantou
    QComboBox* cmbTantou = nullptr;     // cmbNLTantou / cmbSLTantou
    QCheckBox* chkSum = nullptr;        // chkNLSum / chkSLSum
    PeriodBoxes* period = nullptr;      // txtNLyyyy_F ... txtSLdd_T
    QPushButton* cmdKensaku = nullptr;  // cmdNLKensaku / cmdSLKensaku
    QPushButton* cmdRptList = nullptr;  // cmdRptNList / cmdRptSList
    SpreadGrid* Sprd = nullptr;         // Sprd_InHyou / Sprd_OutHyou
    // shipping list only
    QPushButton* cmdInvoxaExe = nullptr;
    QLabel* lblInvoxaExe = nullptr;
    QLabel* imgInvoxaExe = nullptr;

protected:
    QColor NormalRowColour(int row) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    QStringList titles() const;
    void resetPage();
    void chooseProduct(const QString& text);
    void Kensaku();  // InHyou_Kensaku / OutHyou_Kensaku
    bool loadRows(bool summary, const QString& tail);
    void takeSnapshot(bool summary);
    void emptyGrid();
    void setPlainHeaders();
    void setSearchHeaders(bool summary);
    void setSortHeaders(bool summary, int sortCol);
    void findRow(const QString& code, const QString& first, int col);

    const bool m_shipping;
    const MovementList m_list;
    std::vector<GridRowData> m_rows;
    ListSearchSnapshot m_snapshot;
};
