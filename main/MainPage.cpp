#include "main/MainPage.h"

#include <QApplication>

#include "common/FormStyle.h"
#include "main/frmMain.h"
#include "platform/SpreadGrid.h"

MainPage::MainPage(frmMain& form, int page) : m_form(form), m_page(page) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// The controls go after the page's own part, and a focus change on their way out must not reach
// a page that has no grid any more.
MainPage::~MainPage() {
    if (qApp) disconnect(qApp, nullptr, this, nullptr);
}

void MainPage::attachGrid(SpreadGrid* grid) {
    connect(grid, &SpreadGrid::GotFocus, this, &MainPage::Sprd_GotFocus);
    connect(grid, &SpreadGrid::LostFocus, this, &MainPage::Sprd_LostFocus);
    connect(grid, &SpreadGrid::KeyPress, this, &MainPage::Sprd_KeyPress, Qt::DirectConnection);
    connect(
        grid, &SpreadGrid::LeaveCell, this,
        [this](int col, int row, int newCol, int newRow, bool&) {
            Sprd_CellMove(col, row, newCol, newRow);
        },
        Qt::DirectConnection);
}

QColor MainPage::NormalRowColour(int) const { return QColor(255, 255, 255); }

QColor MainPage::NoActiveControlColour() const { return FormStyle::CurrentRowColour(); }

void MainPage::paintRow(int row, const QColor& colour) {
    SpreadGrid* grid = Grid();
    if (row < 1 || row > grid->MaxRows()) return;
    grid->setBlockMode(true);
    grid->setCol(1);
    grid->setCol2(grid->MaxCols());
    grid->setRow(row);
    grid->setRow2(row);
    grid->setBackColor(colour);
    grid->setBlockMode(false);
}

void MainPage::lightRow(int row, const QColor& colour) {
    const bool stale = m_litRow != row && m_litRow >= 1 && m_litRow <= Grid()->MaxRows();
    if (stale) paintRow(m_litRow, NormalRowColour(m_litRow));
    paintRow(row, colour);
    m_litRow = row;
}

void MainPage::Sprd_GotFocus() { lightRow(Grid()->ActiveRow(), FormStyle::FocusColour()); }

void MainPage::Sprd_LostFocus() { lightRow(Grid()->ActiveRow(), FormStyle::CurrentRowColour()); }

void MainPage::Sprd_CellMove(int Col, int Row, int NewCol, int NewRow) {
    Q_UNUSED(Col);
    if (NewCol == -1) return;
    if (Row > 0) paintRow(Row, NormalRowColour(Row));
    QWidget* active = activeControl();
    QColor colour;
    if (!active)
        colour = NoActiveControlColour();
    else if (SpreadGrid::of(active) == Grid())
        colour = FormStyle::FocusColour();
    else
        colour = FormStyle::CurrentRowColour();
    lightRow(NewRow, colour);
}

// The control with the focus; while the window is not the active one (a box has just closed
// and the window manager has yet to give the window back) the one that gets the focus then.
QWidget* MainPage::activeControl() const {
    QWidget* window = m_form.window();
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window) return focus;
    return window->focusWidget();
}

void MainPage::focusMoved(QWidget* now) {
    if (!now || now->window() != m_form.window() || SpreadGrid::of(now) == Grid()) return;
    SpreadGrid* grid = Grid();
    if (m_litRow < 1 || m_litRow > grid->MaxRows()) return;
    grid->setCol(1);
    grid->setRow(m_litRow);
    if (grid->BackColor() == FormStyle::FocusColour())
        paintRow(m_litRow, FormStyle::CurrentRowColour());
}

void MainPage::Sprd_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) m_form.m_SprdEnter = true;
}
