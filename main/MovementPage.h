#pragma once

#include <memory>

#include "main/MainPage.h"
#include "main/MovementUpdate.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Pages 0 and 1 of the main window: receiving (tag N) and shipping (S), one class built
// twice. Members carry the tag-free part of the control names; each control's objectName is
// its full name (txtNBarCode, Sprd_Out, cmdSKensaku, ...).
//
// A scan (or Enter in the code box) records a movement; the search loads a period into the
// grid; the grid's cells are edited in place; the update writes the edited rows with their
// stock changes and the cancellation removes the current row's movement with its stock.
class MovementPage : public MainPage {
    Q_OBJECT
public:
    static constexpr int MaxTypedCode = 13;  // characters a user may type into the code box

    MovementPage(frmMain& form, bool shipping);

    bool Shipping() const { return m_shipping; }

    QLineEdit* CodeBox() const override { return txtBarCode; }
    void CodeBoxKeyPress(short& KeyAscii) override { txtBarCode_KeyPress(KeyAscii); }
    SpreadGrid* Grid() const override { return Sprd; }
    PeriodBoxes* Period() const override { return period; }
    QWidget* TodayLabel() const override;
    void SetTexts(c_ListIniFileIO& ini) override;
    QString GridHeader(c_ListIniFileIO& ini, int col) const override;

    // txtNBarCode_KeyPress / txtSBarCode_KeyPress: typing limits; Enter records a movement.
    void txtBarCode_KeyPress(short& KeyAscii);

    // cmdNKensaku_Click / cmdSKensaku_Click: loads the period into the grid, newest first.
    void cmdKensaku_Click();
    // SprdInp_Disp / SprdOut_Disp: rebuilds the grid from the page's row buffer.
    void SprdDisp();
    // Sprd_Inp_Change / Sprd_Out_Change: a cell the user changed goes into its buffer row.
    void Sprd_Change(int Col, int Row);
    // cmdNKousin_Click / cmdSKousin_Click: writes the edited rows with their stock changes.
    // False when the update was tried and failed (rolled back); true otherwise.
    bool cmdKousin_Click();
    // cmdNDelete_Click / cmdSDelete_Click: cancels the movement of the grid's current row.
    void cmdDelete_Click();
    // The answer No to the unsaved-edit question: the page is read again, so grid and buffer
    // hold the stored rows, unmarked, and no later update can post what was discarded. Label
    // marks and the current row stay with their movements.
    void DiscardEdits();

    MovementUpdate& Book();

    // The page's unsaved-edit flag (m_ChgInp / m_ChgOut) and page-current flag
    // (m_NInit / m_SInit) of the window.
    bool& Chg() const;
    bool& Init() const;

    QGroupBox* fraSaki = nullptr;       // fraNSaki / fraSSaki
    QComboBox* cmbSaki = nullptr;       // cmbNSaki / cmbSSaki
    QGroupBox* fraData = nullptr;       // fraInpData / fraOutData
    QLineEdit* txtBarCode = nullptr;    // txtNBarCode / txtSBarCode
    SpreadGrid* Sprd = nullptr;         // Sprd_Inp / Sprd_Out
    PeriodBoxes* period = nullptr;      // txtNyyyy_F ... txtSdd_T
    QLabel* lblToday = nullptr;         // lblNToday / lblSToday
    QPushButton* cmdKensaku = nullptr;  // cmdNKensaku / cmdSKensaku
    QPushButton* cmdKousin = nullptr;   // cmdNKousin / cmdSKousin
    QPushButton* cmdDelete = nullptr;   // cmdNDelete / cmdSDelete
    QRadioButton* optPrint1 = nullptr;  // optNPrint1 / optSPrint1
    QRadioButton* optPrintS = nullptr;  // optNPrintS / optSPrintS
    QPushButton* cmdPrint = nullptr;    // cmdNPrint / cmdSPrint (label printing)

protected:
    QColor NoActiveControlColour() const override;

private:
    void buildGrid();
    void recordScan();
    void paintAfterLockPump();
    QString cellValue(int col, int row) const;
    QList<int> figureColumns() const;
    void shapeCell(int col, int row, bool number, int decimals, bool locked);
    QString shapeFigure(int col, int row, const QString& stored);
    void showFigure(int col, int row, const QString& stored);
    void showFigures(int row);
    void shapeAmount(int row, const QString& amount);
    void showAmount(int row, const QString& amount);
    QString figureNow(int col, int row, const QString& stored) const;
    QString rowKey(int row);
    int rowOfKey(const QString& key);
    QString pageWord() const;
    void showDbError(const QString& what) const;
    void showHeld(const QString& what, const QString& button);
    void markStale() const;
    void showStored();

    const bool m_shipping;
    std::unique_ptr<MovementUpdate> m_book;
};
