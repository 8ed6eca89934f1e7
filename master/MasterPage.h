#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QEvent;
class QLineEdit;
class QPushButton;
class SpreadGrid;
class frmMaster;

// One page of Master's main window. The shell (frmMaster) switches pages, asks about unsaved
// edits, routes the reader's codes and function letters here, and sets the captions at load;
// everything else a page does is its own.
class MasterPage : public QWidget {
    Q_OBJECT
public:
    MasterPage(frmMaster& shell, int index);

    int index() const { return m_index; }
    frmMaster& shell() const { return m_shell; }

    // Texts from the list-layout settings, set once when the window loads.
    virtual void LoadCaptions() {}
    // The page has just become current: its own part of the page switch (focus, refresh).
    virtual void Shown() {}
    // The comment line above the pages while this page is current ("" hides it).
    virtual QString TabComment() const { return QString(); }

    // The code box fed by the reader (nullptr when the page takes no codes) and its key
    // handler: `KeyAscii` is a character code, set to 0 to drop the key.
    virtual QLineEdit* CodeBox() const { return nullptr; }
    virtual void CodeBoxKeyPress(short& KeyAscii) { Q_UNUSED(KeyAscii); }
    // A function letter of the reader on this page; false when the page has none for it.
    virtual bool Kinou(QChar letter) {
        Q_UNUSED(letter);
        return false;
    }

    // Unsaved edits: whether there are any, writing them (the page's update without its own
    // question), dropping the question (the answer No), and the grid that takes the focus
    // when the user stays on the page (Cancel).
    virtual bool Changed() const { return false; }
    virtual void RunUpdate() {}
    virtual void Discard() {}
    virtual QWidget* Grid() const { return nullptr; }

    // After file management reopened the database: the page's lists are emptied.
    virtual void ResetLists() {}

    // Characters a user may type into a code box; a longer text is no code of a page.
    static constexpr int MaxTypedCode = 13;

protected:
    // A key pressed in the code box goes to CodeBoxKeyPress; true when it is eaten (dropped,
    // or Enter). Keys that type nothing pass: arrows, Delete, Tab and Esc.
    bool FilterCodeBoxKey(QObject* watched, QEvent* event);
    // Drops a typed key beyond MaxTypedCode characters; such a key only replaces a selection.
    static void LimitTypedCode(const QLineEdit* box, short& KeyAscii);

    // The widgets every page's code box and buttons are made of.
    QLineEdit* NewCodeBox(const QString& name);
    static QPushButton* NewButton(const char* name, const QString& caption, const QString& tip);

    // Row `row` of the grid, columns 1 to `cols`, painted; the cell (row, col) made current.
    static void PaintGridRow(SpreadGrid* grid, int row, int cols, const QColor& colour);
    // Rows `first` to `last` the same way, in one step.
    static void PaintGridRows(SpreadGrid* grid, int first, int last, int cols,
                              const QColor& colour);
    static void ActivateCell(SpreadGrid* grid, int row, int col);
    // The colour of the grid's current row: cyan while the grid has the focus, else grey.
    static QColor ActiveRowColour(const SpreadGrid* grid);

private:
    frmMaster& m_shell;
    int m_index;
};
