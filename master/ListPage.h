#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "master/MasterPage.h"
#include "platform/SpreadGridConst.h"
#include "storekeep/StoreTypes.h"

class RunBoxes;
class QGroupBox;
class QPushButton;
class SpreadGrid;
class TBTable;
class c_ListIniFileIO;

// The list pages of Master (products, partners, staff users) on one engine: a code box that
// finds a record by code or lists records by a "*" / "?" pattern, a grid of the records above
// an entry row in which a new record is typed and registered at once, cell edits held in the
// row buffer until the update button writes them, delete, header sort and label printing.
// The last, hidden column of the grid holds each row's number in the row buffer. A page gives
// its parameters (Spec) and the few steps that tell it from the others (the virtuals below).
class ListPage : public MasterPage {
    Q_OBJECT
public:
    struct Column {
        const char* designCaption;
        double width;  // characters; 0 hides the column
        int type;      // SpreadCellType
        int maxLen = 0;
        double limit = 0;              // number cells: -limit .. limit
        const char* sample = nullptr;  // a fixed-form text the column shows whole
        bool units = false;            // lists products' units, each shown whole
    };

    struct Spec {
        int page;
        const char* gridName;
        const char* boxName;
        const char* updateName;
        const char* deleteName;
        const char* searchName;
        const char* printName;
        const char* designFrame;      // list frame caption until the window loads
        const char* searchTip;        // tool tip of the search button
        const char* waitWord;         // operation word of the progress wait box
        const char* insertTableText;  // "「 … 」" of the insert-error box
        QString (c_ListIniFileIO::*caption)(int);
        QList<Column> columns;  // 1.. ; the buffer-row column is added after them
        int printCol;           // the print box; its change in the entry row registers it
        int labelContext;
        const char* prtCode;
        QList<int> required;     // cells needed for registration, in checking order
        QList<int> markCols;     // columns whose captions carry the sort marks
        QList<int> sortCols;     // columns a header click sorts by
        QList<int> descCols;     // of those, the ones sorted descending (ticked boxes first)
        QList<int> entryTicked;  // check boxes ticked in a new entry row
    };

    enum class Edit { Ignored, Refused, Stored };

    ListPage(frmMaster& shell, Spec spec);

    // ----- the shell's side -----
    void LoadCaptions() override;
    void Shown() override;
    QLineEdit* CodeBox() const override;
    void CodeBoxKeyPress(short& KeyAscii) override;
    bool Kinou(QChar letter) override;
    bool Changed() const override { return m_Chg; }
    void RunUpdate() override { cmdUpdate_Click(); }
    void Discard() override;
    QWidget* Grid() const override;
    void ResetLists() override;

    // ----- commands -----
    void cmdKensaku_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();

    // ----- grid handlers -----
    void Sprd_Change(int Col, int Row);
    void Sprd_Click(int Col, int Row);
    void Sprd_KeyPress(int& KeyAscii);
    void Sprd_Advance(bool Forward);
    void Sprd_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);

    // The grid's columns: the last one holds the buffer row number.
    int Cols() const { return static_cast<int>(m_spec.columns.size()) + 1; }
    const Spec& spec() const { return m_spec; }

    SpreadGrid* Sprd = nullptr;
    QLineEdit* txtbar = nullptr;
    QGroupBox* Frame_title = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdKensaku = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The list's buffer and its loads, and the one-code lookup object's count and load.
    virtual TBTable& Buffer() = 0;
    virtual DBResult Select(const QString& tail, bool append) = 0;
    virtual DBResult LookupSelect(const QString& tail) = 0;
    virtual DBResult LookupCount(const QString& tail) = 0;
    virtual QString BufferCode(qint32 k) = 0;
    // Grid row `row` from buffer row `k` (columns 1 .. print column - 1 and after it).
    virtual void FillRow(int row, qint32 k) = 0;
    // A user's edit of a registered row's cell into buffer row `k`.
    virtual Edit EditCell(int col, int row, qint32 k) = 0;
    virtual void SetUpdDate(qint32 k, const QString& now) = 0;
    // Buffer row `k` (new, flagged "I") from the entry row `row`.
    virtual void FromEntryRow(qint32 k, int row, const QString& now) = 0;
    // Rows written with a new record in its transaction (0 or the failing result).
    virtual DBResult AfterInsert(qint32 k, const QString& now) {
        Q_UNUSED(k);
        Q_UNUSED(now);
        return 0;
    }
    // Questions before the delete's own; false ends the delete.
    virtual bool DeleteChecks(const QString& code) {
        Q_UNUSED(code);
        return true;
    }
    // Statements run before the record's own delete, in one transaction with it.
    virtual QStringList DeleteStatements(const QString& code) {
        Q_UNUSED(code);
        return {};
    }
    // The grid's key filter by active column; column 1 takes what a code may hold.
    virtual void FilterKey(int col, int& KeyAscii);
    // A change of the products that the bill-of-materials page must see.
    virtual void Touched() {}

    // Helpers for the pages.
    void Activate(int row, int col);
    bool Ticked(int col, int row) const;
    QString CellText(int col, int row) const;
    QString CellValue(int col, int row) const;
    // A cell a registered record cannot lose: emptied, it gets `stored` back after the
    // empty-cell box (Refused); else its text, or its value for a number cell, goes to `store`.
    Edit KeepFilled(int col, int row, const QString& stored,
                    const std::function<void(const QString&)>& store, bool number = false);
    QString PageName() const;

private:
    void build();
    void layOutGrid();
    void clearList();
    // The list as the page shows it at start (after the window loads, after file management,
    // after Enter on an empty code box): plain captions and the entry row alone with its
    // ticks. startRows() is its rows only, for the grid's first build.
    void startList();
    void startRows();
    void searchPattern(const QString& text);
    bool findInList(const QString& text);
    void loadOne(const QString& text);
    void Disp();
    void AddRow();
    void editRow(int col, int row);
    void registerRow(int row);
    enum class Registration { Stored, Failed, Told };
    // Told: another program held the data file or a size limit stopped a write, and a box
    // has said so; Failed: the caller says that the row was not stored.
    Registration Insert(int row);
    // The write turn for `work`, which the user may try `again`; when another program holds the
    // file past the wait, or the data store fails, a box has said so and the answer is false.
    bool takeTurn(const QString& work, const QString& again);
    // After a rollback: when the data store's last error was another program's lock or a size
    // limit, shows the box that says so (dropping what `boxes` kept); false for any other error.
    bool tellHeld(RunBoxes& boxes, const QString& work, const QString& again);
    // Commits the unit; a failure is rolled back and (when `tell`) shows what `boxes` kept and
    // then why: the box of tellHeld() or the data store's error.
    bool commit(RunBoxes& boxes, const QString& work, const QString& again, bool tell = true);
    void paintRow(int row, const QColor& colour);
    void setMarks(int sortedCol);
    void plainCaptions();
    QString caption(int col) const;
    bool anyRowChanged() const;
    void restoreEditedRows();
    void renumberAfterDrops(const QList<qint32>& dropped);
    int numberCol() const { return Cols(); }

    Spec m_spec;
    bool m_Chg = false;
};
