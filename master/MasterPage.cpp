/*
 * Shared helpers for Master's pages: the page font, a code-box key filter that hands typed
 * characters to the page's own CodeBoxKeyPress, the making of code boxes and buttons, and grid row
 * painting and cell activation. NewCodeBox makes the page the box's event filter, so the page sees
 * the box's key presses.
 */
#include "master/MasterPage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "common/Check_Csv.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "platform/SpreadGrid.h"

namespace {
constexpr int CodeBoxLength = 14;  // what a code box holds; 14 or more makes Enter do nothing
}  // namespace

MasterPage::MasterPage(frmMaster& shell, int index) : m_shell(shell), m_index(index) {
    // Set before the controls are made, so that the grids measure their columns in it.
    FormFonts::Set(this, FormFonts::PGothic, 9, true);
}

// Returns true, so the key is swallowed, when the page's handler zeroed the key or the key is
// Enter; any other key goes on to the box.
bool MasterPage::FilterCodeBoxKey(QObject* watched, QEvent* event) {
    if (watched != CodeBox() || event->type() != QEvent::KeyPress) return false;
    short key = KeyAsciiOf(static_cast<QKeyEvent*>(event));
    if (key == 0) return false;  // types nothing: arrows, Delete, Tab, Esc
    CodeBoxKeyPress(key);
    return key == 0 || key == 13;
}

// A key other than Enter or Backspace is dropped once the box holds MaxTypedCode characters and
// nothing is selected; with a selection, the typed key replaces it, so it is let through.
void MasterPage::LimitTypedCode(const QLineEdit* box, short& KeyAscii) {
    if (KeyAscii != 13 && KeyAscii != 8 && !box->hasSelectedText() &&
        box->text().size() >= MaxTypedCode)
        KeyAscii = 0;
}

QLineEdit* MasterPage::NewCodeBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(CodeBoxLength);
    FormFonts::Set(box, FormFonts::Mincho, 18, true);
    box->installEventFilter(this);
    return box;
}

QPushButton* MasterPage::NewButton(const char* name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoFillBackground(true);
    return b;
}

void MasterPage::PaintGridRow(SpreadGrid* grid, int row, int cols, const QColor& colour) {
    PaintGridRows(grid, row, row, cols, colour);
}

void MasterPage::PaintGridRows(SpreadGrid* grid, int first, int last, int cols,
                               const QColor& colour) {
    // A reversed range, or one outside 1 .. MaxRows, paints nothing.
    if (first < 1 || last > grid->MaxRows() || first > last) return;
    // Block mode makes the colour cover columns 1 .. cols of rows first .. last at once.
    grid->setBlockMode(true);
    grid->setCol(1);
    grid->setRow(first);
    grid->setCol2(cols);
    grid->setRow2(last);
    grid->setBackColor(colour);
    grid->setBlockMode(false);
}

void MasterPage::ActivateCell(SpreadGrid* grid, int row, int col) {
    grid->setRow(row);
    grid->setCol(col);
    grid->setAction(ActionActiveCell);
}

// The current row takes the focus colour only while this grid holds the focus.
QColor MasterPage::ActiveRowColour(const SpreadGrid* grid) {
    return SpreadGrid::of(QApplication::focusWidget()) == grid ? FormStyle::FocusColour()
                                                               : FormStyle::CurrentRowColour();
}
