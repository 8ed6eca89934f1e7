#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLineEdit;
class SpreadGrid;
class c_ListIniFileIO;
class frmMain;
class PeriodBoxes;

// One page of the main window's tab control. A page owns its controls (their names kept as
// objectName) and their handlers; the window keeps the shell (tabs, page switch, exit,
// routing of scans) and reaches a page through this interface.
//
// Every page has one grid, and all five grids share the key, focus and row-highlight
// handlers: the current row is cyan while its grid has the focus and grey otherwise; every
// other row has its normal colour (NormalRowColour), white unless the page says otherwise.
// The page remembers the row it lit, so a current row that moved without the handlers (a
// fill, an active cell set by code) never leaves a second lit row behind. A row lit cyan while
// no control had the focus (the window hidden or busy) turns grey as soon as another control
// of the window takes it, so only one control ever looks focused.
class MainPage : public QWidget {
    Q_OBJECT
public:
    MainPage(frmMain& form, int page);
    ~MainPage() override;

    int PageNo() const { return m_page; }

    virtual QLineEdit* CodeBox() const = 0;
    // Runs the key handler of the page's code box with `KeyAscii` (0 drops the key).
    virtual void CodeBoxKeyPress(short& KeyAscii) { Q_UNUSED(KeyAscii); }
    virtual SpreadGrid* Grid() const = 0;
    virtual PeriodBoxes* Period() const { return nullptr; }
    virtual QWidget* TodayLabel() const { return nullptr; }
    // Frame and label texts from the layout file (the tab word is `MainTab(page)`).
    virtual void SetTexts(c_ListIniFileIO& ini) = 0;
    // The header of grid column `col` in the layout file.
    virtual QString GridHeader(c_ListIniFileIO& ini, int col) const = 0;

    // The highlight family (grid GotFocus / LostFocus / CellMove).
    void Sprd_GotFocus();
    void Sprd_LostFocus();
    void Sprd_CellMove(int Col, int Row, int NewCol, int NewRow);
    // Enter through a grid's key handler: the window lets the next Enter stay in the grid.
    void Sprd_KeyPress(int& KeyAscii);

protected:
    // Connects the grid's key, focus and cell-move events to the handlers above.
    void attachGrid(SpreadGrid* grid);
    virtual QColor NormalRowColour(int row) const;
    // The current row's colour when no control of the window is active.
    virtual QColor NoActiveControlColour() const;
    void paintRow(int row, const QColor& colour);
    // Paints `row` as the current row in `colour`, the row lit before in its normal colour.
    void lightRow(int row, const QColor& colour);

    frmMain& m_form;
    const int m_page;

private:
    QWidget* activeControl() const;
    void focusMoved(QWidget* now);

    int m_litRow = 0;
};
