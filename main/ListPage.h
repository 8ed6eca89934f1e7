#pragma once

#include "main/MainPage.h"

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

private:
    void buildGrid();

    const bool m_shipping;
};
