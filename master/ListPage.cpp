#include "master/ListPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "common/BusyWrite.h"
#include "common/Check_Csv.h"
#include "common/FormFonts.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "common/HeldWrite.h"
#include "common/ProductUnit.h"
#include "common/ReadBoxes.h"
#include "common/RunBoxes.h"
#include "common/frm_Wait.h"
#include "master/CodeRuler.h"
#include "master/MasterMain.h"
#include "master/MasterPrint.h"
#include "master/frmMaster.h"
#include "platform/Clock.h"
#include "platform/LockedInput.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "storekeep/TBTable.h"
#include "storekeep/WhereCode.h"
#include "storekeep/WriteTurn.h"

namespace {

const QColor White(255, 255, 255);
constexpr int AskAboveRows = 1000;  // a longer list asks before it is shown
const QString Up = QStringLiteral("▲ ");
const QString Down = QStringLiteral("▽ ");

// Whatever reaches a code box by paste passes the filter that typed keys pass, whole or not at
// all. The reader's codes are put there by the program and are not held to it.
class CodeCharValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            short k = static_cast<short>(c.unicode());
            if (KeyChkBarCode(k) == 0) return Invalid;
        }
        return Acceptable;
    }
};

bool isPattern(const QString& text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QString likeTail(const QString& pattern) {
    return QStringLiteral("Where Code Like '") + SqlText::quote(pattern) + QLatin1Char('\'');
}

}  // namespace

ListPage::ListPage(frmMaster& shell, Spec spec)
    : MasterPage(shell, spec.page), m_spec(std::move(spec)) {
    build();
    layOutGrid();
}

// ----- layout -------------------------------------------------------------------------------

void ListPage::build() {
    auto* lay = new QVBoxLayout(this);
    Frame_title = new QGroupBox(QString::fromUtf8(m_spec.designFrame));
    Frame_title->setObjectName(QStringLiteral("Frame_title"));
    Frame_title->setProperty("Index", m_spec.page);
    Sprd = new SpreadGrid;
    Sprd->setObjectName(QString::fromLatin1(m_spec.gridName));
    FormFonts::Set(Sprd, FormFonts::PGothic, 9);  // the grid's own font, not the form's bold
    (new QVBoxLayout(Frame_title))->addWidget(Sprd);
    lay->addWidget(Frame_title, 1);

    auto* bottom = new QHBoxLayout;
    auto* fraBar = new QGroupBox(QStringLiteral(" バーコード入力位置 "));
    auto* barLay = new QVBoxLayout(fraBar);
    txtbar = NewCodeBox(QString::fromLatin1(m_spec.boxName));
    txtbar->setValidator(new CodeCharValidator(txtbar));
    txtbar->setToolTip(QStringLiteral(
        " 「コード」 を入力して下さい。  「＊」 や 「？」 で、あいまい検索が行えます "));
    barLay->addWidget(txtbar);
    auto* ruler = new CodeRuler(txtbar);
    barLay->addWidget(ruler);
    bottom->addWidget(fraBar, 1);

    auto* fraKinou = new QGroupBox(QStringLiteral(" 機能 "));
    auto* kLay = new QHBoxLayout(fraKinou);
    cmdUpdate = NewButton(m_spec.updateName, QStringLiteral("更　新"),
                          QStringLiteral("一覧の情報を更新します"));
    cmdDelete = NewButton(m_spec.deleteName, QStringLiteral("削　除"),
                          QStringLiteral("選択されている情報を削除します"));
    cmdKensaku =
        NewButton(m_spec.searchName, QStringLiteral("検 索"), QString::fromUtf8(m_spec.searchTip));
    cmdPrint = NewButton(m_spec.printName, QStringLiteral("バーコード印刷"),
                         QStringLiteral("一覧のバーコードを印刷します"));
    for (QPushButton* b : {cmdUpdate, cmdDelete, cmdKensaku, cmdPrint}) kLay->addWidget(b);
    bottom->addWidget(fraKinou);
    lay->addLayout(bottom);

    connect(cmdUpdate, &QPushButton::clicked, this, &ListPage::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &ListPage::cmdDelete_Click);
    LockedInput::ActsOnActiveRow(cmdDelete, Sprd);
    connect(cmdKensaku, &QPushButton::clicked, this, &ListPage::cmdKensaku_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &ListPage::cmdPrint_Click);
    connect(Sprd, &SpreadGrid::Change, this, &ListPage::Sprd_Change);
    connect(Sprd, &SpreadGrid::Click, this, &ListPage::Sprd_Click);
    connect(Sprd, &SpreadGrid::KeyPress, this, &ListPage::Sprd_KeyPress, Qt::DirectConnection);
    connect(Sprd, &SpreadGrid::Advance, this, &ListPage::Sprd_Advance);
    connect(Sprd, &SpreadGrid::LeaveCell, this, &ListPage::Sprd_LeaveCell, Qt::DirectConnection);
    connect(Sprd, &SpreadGrid::GotFocus, this,
            [this] { paintRow(Sprd->ActiveRow(), FormStyle::FocusColour()); });
    connect(Sprd, &SpreadGrid::LostFocus, this,
            [this] { paintRow(Sprd->ActiveRow(), FormStyle::CurrentRowColour()); });
}

void ListPage::layOutGrid() {
    Sprd->setReDraw(false);
    Sprd->setMaxCols(Cols());
    Sprd->setMaxRows(0);
    Sprd->setColWidth(0, 5.25);
    for (int c = 1; c <= Cols(); ++c) {
        const bool numberColumn = c == numberCol();
        const Column col = numberColumn ? Column{"", 0, CellTypeEdit} : m_spec.columns[c - 1];
        Sprd->setCol(c);
        Sprd->setRow(-1);
        Sprd->setCellType(col.type);
        if (col.type == CellTypeNumber) {
            Sprd->setTypeNumberMin(-col.limit);
            Sprd->setTypeNumberMax(col.limit);
            Sprd->setTypeNumberDecPlaces(0);
        } else if (col.type == CellTypeEdit && col.maxLen > 0) {
            Sprd->setTypeMaxEditLen(col.maxLen);
        }
        Sprd->setLock(numberColumn);
        Sprd->setColWidth(c, col.width);
        if (col.sample) Sprd->setColSample(c, QString::fromUtf8(col.sample));
        if (c == 1) Sprd->setColCode(c);  // every list's column 1 holds the code
        if (col.units) ProductUnit::ShowWhole(*Sprd, c);
        if (col.width == 0) Sprd->setColHidden(true);
        Sprd->SetText(c, 0, QString::fromUtf8(col.designCaption));
    }
    Sprd->setEditEnterAction(EditEnterActionNext);
    // The name gives room, so that a wider row number, number or marked caption leaves every
    // column in sight where the page can show them all.
    Sprd->setColYields(2);
    startRows();
    Sprd->setReDraw(true);
}

// ----- the shell's side ---------------------------------------------------------------------

QLineEdit* ListPage::CodeBox() const { return txtbar; }

QWidget* ListPage::Grid() const { return Sprd; }

QString ListPage::PageName() const { return g_ListIniFileIO->MasTab(m_spec.page); }

QString ListPage::caption(int col) const {
    const QString fromIni = ((*g_ListIniFileIO).*m_spec.caption)(col);
    if (!((*g_ListIniFileIO).*m_spec.caption)(1).isEmpty() || col > Cols()) return fromIni;
    // Without the installation's captions the design's stay.
    return col == numberCol() ? QString()
                              : QString::fromUtf8(m_spec.columns[col - 1].designCaption);
}

void ListPage::LoadCaptions() {
    Frame_title->setTitle(QStringLiteral("　【 ") + PageName() + QStringLiteral(" 】 一覧") +
                          QStringLiteral("　"));
    plainCaptions();
}

void ListPage::plainCaptions() {
    for (int c = 1; c <= Cols(); ++c)
        if (c == 1 || m_spec.markCols.contains(c) || !Sprd->GetText(c, 0).isEmpty())
            Sprd->SetText(c, 0, caption(c));
}

void ListPage::setMarks(int sortedCol) {
    for (int c : m_spec.markCols) Sprd->SetText(c, 0, (c == sortedCol ? Up : Down) + caption(c));
}

void ListPage::Shown() { shell().FocusRule(txtbar); }

// The answer No drops the edits: the page no longer counts as changed, and its edited rows
// show and hold what the table holds again, so no later update writes what was dropped.
void ListPage::Discard() {
    m_Chg = false;
    restoreEditedRows();
}

void ListPage::restoreEditedRows() {
    TBTable& tb = Buffer();
    struct Edited {
        int row;
        qint32 k;
        QString code;
    };
    QList<Edited> edited;
    for (int i = 1; i < Sprd->MaxRows(); ++i) {
        const qint32 k = Sprd->GetText(numberCol(), i).toInt();
        if (k >= 1 && k <= tb.Kensu() && !tb.rec_UpdFlg(k).isEmpty())
            edited.append({i, k, BufferCode(k)});
    }
    if (edited.isEmpty()) return;
    QList<qint32> dropped;
    for (const Edited& e : edited) dropped << e.k;
    std::sort(dropped.begin(), dropped.end(), std::greater<>());
    for (qint32 k : dropped) tb.DropRecode(k);
    renumberAfterDrops(dropped);
    Sprd->setReDraw(false);
    bool removed = false;
    // From the bottom up, so that a row leaving the list moves none still to be read.
    for (auto e = edited.crbegin(); e != edited.crend(); ++e) {
        const qint32 before = tb.Kensu();
        Select(whereCode(e->code), true);
        if (tb.Kensu() == before + 1) {
            Sprd->SetText(numberCol(), e->row, QString::number(tb.Kensu()));
            FillRow(e->row, tb.Kensu());
            continue;
        }
        // Gone from the table meanwhile, or not readable: the row leaves the list, and the
        // current row stays on its record.
        const int active = Sprd->ActiveRow();
        const int col = Sprd->ActiveCol();
        Sprd->setRow(e->row);
        Sprd->setAction(ActionDeleteRow);
        Sprd->setMaxRows(Sprd->MaxRows() - 1);
        Activate(e->row < active ? active - 1 : std::min(active, Sprd->MaxRows()), col);
        removed = true;
    }
    if (removed) {
        PaintGridRows(Sprd, 1, Sprd->MaxRows(), Cols(), White);
        paintRow(Sprd->ActiveRow(), ActiveRowColour(Sprd));
    }
    Sprd->setReDraw(true);
}

// The grid's buffer-row numbers after the buffer rows `dropped` (highest first) left it.
void ListPage::renumberAfterDrops(const QList<qint32>& dropped) {
    for (int i = 1; i < Sprd->MaxRows(); ++i) {
        const qint32 n = Sprd->GetText(numberCol(), i).toInt();
        if (n < 1 || dropped.contains(n)) continue;
        const auto below =
            std::count_if(dropped.cbegin(), dropped.cend(), [n](qint32 d) { return d < n; });
        if (below > 0) Sprd->SetText(numberCol(), i, QString::number(n - below));
    }
}

// The rows and unsaved edits went with the old connection: the page is as at start.
void ListPage::ResetLists() {
    startList();
    m_Chg = false;
}

void ListPage::startList() {
    for (int c : m_spec.markCols) Sprd->SetText(c, 0, caption(c));
    startRows();
}

void ListPage::startRows() {
    Sprd->setMaxRows(0);
    AddRow();
}

bool ListPage::Kinou(QChar letter) {
    switch (letter.unicode()) {
        case u'E':
            cmdKensaku_Click();
            return true;
        case u'I':
            FormStyle::Press(cmdUpdate);
            return true;
        case u'J':
            FormStyle::Press(cmdDelete);
            return true;
        case u'N':
            FormStyle::Press(cmdPrint);
            return true;
        default:
            return false;
    }
}

bool ListPage::eventFilter(QObject* watched, QEvent* event) {
    if (FilterCodeBoxKey(watched, event)) return true;
    return MasterPage::eventFilter(watched, event);
}

// ----- code box -----------------------------------------------------------------------------

void ListPage::cmdKensaku_Click() {
    short key = 13;
    CodeBoxKeyPress(key);
}

void ListPage::CodeBoxKeyPress(short& KeyAscii) {
    KeyChkBarCode(KeyAscii);
    LimitTypedCode(txtbar, KeyAscii);
    const int len = static_cast<int>(txtbar->text().size());
    if (KeyAscii != 13) return;
    FormLock();
    if (len == 0) {
        clearList();
        return;
    }
    // A longer text (pasted, or a long scan) is no code of this page: nothing happens.
    if (len > MaxTypedCode || shell().UpdateChk(m_spec.page) == vbCancel) {
        FormUnlock();
        return;
    }
    const QString text = txtbar->text();
    if (isPattern(text)) {
        searchPattern(text);
    } else if (!findInList(text)) {
        // A read the disk refused is told once, in Japanese, when the look-up has ended.
        const ReadBoxes told(*g_DBCtl, PageName(), QStringLiteral("検索"));
        loadOne(text);
    }
}

void ListPage::clearList() {
    if (shell().UpdateChk(m_spec.page) == vbCancel) {
        FormUnlock();
        return;
    }
    startList();
    Buffer().DataClear();
    FormUnlock();
    txtbar->setFocus();
}

void ListPage::searchPattern(const QString& text) {
    const ReadBoxes told(*g_DBCtl, PageName(), QStringLiteral("検索"));
    // Counted first: the list and its buffer stay as they are unless the rows are shown.
    const DBResult n = LookupCount(likeTail(text));
    if (n < 0) {
        FormUnlock();
        return;
    }
    if (n > AskAboveRows) {
        const int answer =
            MsgBox(QStringLiteral("検索結果のデータが多いため\r\n") +
                       QStringLiteral("表示に時間が掛かる可能性があります。　　　\r\n\r\n") +
                       QStringLiteral("　　　（検索結果： ") + QString::number(n) +
                       QStringLiteral(" 件）\r\n\r\n") +
                       QStringLiteral("表示を行っても、よろしいですか？"),
                   vbYesNo | vbQuestion | vbDefaultButton1, QStringLiteral("表示の確認"));
        if (answer != vbYes) {
            FormUnlock();
            return;
        }
    }
    if (Select(likeTail(text) + QStringLiteral(" ORDER BY Code"), false) < 0) {
        FormUnlock();  // the statement failed: the buffer and the list are unchanged
        return;
    }
    if (n > AskAboveRows) {
        g_WaitSyori = QString::fromUtf8(m_spec.waitWord);
        frm_Wait::Show();
        QCoreApplication::processEvents();
    }
    Buffer().setDoEventFlg(false);
    Disp();
    bool cancel = true;
    Sprd_LeaveCell(1, Sprd->ActiveRow(), 1, Sprd->MaxRows(), cancel);
    Activate(Sprd->MaxRows(), 1);
    setMarks(1);
    FormUnlock();
    txtbar->setFocus();
}

bool ListPage::findInList(const QString& text) {
    for (int i = 1; i <= Sprd->MaxRows(); ++i) {
        const QString code = Sprd->GetText(1, i);
        if (code.isEmpty() || code.compare(text, Qt::CaseInsensitive) != 0) continue;
        shell().setEnabled(true);
        bool cancel = true;
        Sprd_LeaveCell(1, Sprd->ActiveRow(), 1, i, cancel);
        Activate(i, 2);
        Sprd->setFocus();
        FormUnlock();
        return true;
    }
    return false;
}

void ListPage::loadOne(const QString& text) {
    const DBResult found = LookupSelect(whereCode(text));
    if (found < 0) {
        // A code that could not be looked up is no new code: the box says what failed.
        FormUnlock();
        txtbar->setFocus();
        return;
    }
    if (found > 0) {
        Select(whereCode(text) + QStringLiteral(" ORDER BY Code"), true);
        Buffer().setDoEventFlg(false);
        Disp();
        bool cancel = true;
        Sprd_LeaveCell(1, Sprd->ActiveRow(), 1, Sprd->MaxRows(), cancel);
        shell().setEnabled(true);
        Sprd_LeaveCell(1, Sprd->ActiveRow(), 1, Sprd->MaxRows() - 1, cancel);
        Activate(Sprd->MaxRows() - 1, 2);
        setMarks(1);
    } else {
        // A new record starts in the entry row; nothing is stored until it is registered.
        bool cancel = false;
        Sprd_LeaveCell(Sprd->ActiveCol(), Sprd->ActiveRow(), Cols(), Sprd->MaxRows(), cancel);
        Sprd->SetText(1, Sprd->MaxRows(), text);
        Activate(Sprd->MaxRows(), 2);
    }
    FormUnlock();
    Sprd->setFocus();
}

// ----- fill ---------------------------------------------------------------------------------

void ListPage::Disp() {
    frm_Wait* wait = frm_Wait::Loaded();
    const bool progress = wait && wait->isVisible();
    TBTable& tb = Buffer();
    Sprd->setReDraw(false);
    Sprd->setMaxRows(0);
    Sprd->setMaxRows(tb.Kensu());
    int i = 0;
    for (qint32 k = 1; k <= tb.Kensu(); ++k) {
        if (tb.rec_UpdFlg(k) != QLatin1String("D")) {
            ++i;
            Sprd->setCol(1);
            Sprd->setRow(i);
            Sprd->setLock(true);
            FillRow(i, k);
            Sprd->SetText(m_spec.printCol, i, QStringLiteral("0"));
            Sprd->SetText(numberCol(), i, QString::number(k));
        }
        if (progress) wait->PrgBar->setValue(k);
    }
    Sprd->setMaxRows(i);
    AddRow();
    Sprd->setReDraw(true);
}

void ListPage::AddRow() {
    const int row = Sprd->MaxRows() + 1;
    Sprd->setMaxRows(row);
    for (int c : m_spec.entryTicked) Sprd->SetText(c, row, QStringLiteral("1"));
    bool cancel = true;
    Sprd_LeaveCell(1, Sprd->ActiveRow(), 1, row, cancel);
    Activate(row, 1);
}

// ----- editing and registration -------------------------------------------------------------

void ListPage::Sprd_Change(int Col, int Row) {
    if (Row < 1) return;
    if (Row < Sprd->MaxRows()) {
        editRow(Col, Row);
    } else if (Col != m_spec.printCol) {
        Touched();  // typing in the entry row stays in the grid until the print box changes
    } else {
        registerRow(Row);
    }
}

void ListPage::editRow(int col, int row) {
    FormLock();
    const qint32 k = Sprd->GetText(numberCol(), row).toInt();
    if (k < 1 || k > Buffer().Kensu() || col == 1 || col == m_spec.printCol || col == numberCol() ||
        EditCell(col, row, k) != Edit::Stored) {
        FormUnlock();  // the print box is only a mark for label printing
        return;
    }
    SetUpdDate(k, Clock::stamp());
    m_Chg = true;
    Touched();
    FormUnlock();
}

void ListPage::registerRow(int row) {
    FormLock();
    const QString code = Sprd->GetText(1, row);
    // What was typed stays in the entry row for another try; what the user typed meanwhile for
    // the next record does not land in it.
    const auto keepEntry = [] { LockedInput::instance().dropTypedAhead(QStringLiteral("登録")); };
    DBResult registered = 0;
    {
        const ReadBoxes told(*g_DBCtl, PageName(), QStringLiteral("登録"),
                             QStringLiteral("入力した行を 再度、登録して下さい。"));
        registered = LookupCount(whereCode(code));
    }
    if (registered < 0) {
        // Whether the code is taken is not known: what was typed stays for another try.
        keepEntry();
        Activate(row, 1);
        FormUnlock();
        return;
    }
    if (registered >= 1) {
        MsgBox(QStringLiteral("すでに登録されているコードです。\r\n\r\n") +
                   QStringLiteral("同じコードでは登録できません。　　　　　"),
               vbCritical | vbOKOnly, QStringLiteral("キーの重複エラー"));
        keepEntry();
        Activate(row, 1);
        bool cancel = true;
        Sprd_LeaveCell(Sprd->ActiveCol(), Sprd->ActiveRow(), Cols(), Sprd->MaxRows(), cancel);
        FormUnlock();
        return;
    }
    for (int c : m_spec.required) {
        if (shell().CellInputChk(c, row, Sprd)) {
            keepEntry();
            Activate(row, c);
            FormUnlock();
            return;
        }
    }
    if (const Registration r = Insert(row); r != Registration::Stored) {
        // What was typed stays in the entry row for another try.
        if (r == Registration::Failed)
            MsgBox(QString::fromUtf8(m_spec.insertTableText) + QStringLiteral("\r\n") +
                       QStringLiteral("　　新規追加 (INSERT) エラー　　　　　\r\n\r\n") +
                       QStringLiteral("　新規に登録できませんでした。\r\n") +
                       QStringLiteral("　再度、入力して下さい。"),
                   vbCritical | vbOKOnly, QStringLiteral("データベースエラー"));
        keepEntry();
        Activate(row, 1);
        FormUnlock();
        return;
    }
    Sprd->SetText(numberCol(), row, QString::number(Buffer().Kensu()));
    Sprd->setCol(1);
    Sprd->setRow(row);
    Sprd->setLock(true);
    AddRow();
    Activate(Sprd->MaxRows(), 1);
    Touched();
    FormUnlock();
}

ListPage::Registration ListPage::Insert(int row) {
    const QString now = Clock::stamp();
    TBTable& tb = Buffer();
    const QString work = QStringLiteral("登録");
    const QString again = QStringLiteral("入力した行を 再度、登録して下さい。");
    if (!takeTurn(work, again)) return Registration::Told;
    RunBoxes boxes;
    const qint32 k = tb.AddRecode(1);
    FromEntryRow(k, row, now);
    DBResult r = tb.RecodeInsert(k);
    if (r == 0) r = AfterInsert(k, now);
    if (r == 0 && commit(boxes, work, again, false)) {
        boxes.committed();
        return Registration::Stored;
    }
    g_DBCtl->DBRollback();
    // The row was never stored: it leaves the buffer, so no later update tries it again.
    tb.DropRecode(k);
    if (tellHeld(boxes, work, again)) return Registration::Told;
    boxes.rolledBack();  // what the data store refused, once the turn is given back
    return Registration::Failed;
}

bool ListPage::takeTurn(const QString& work, const QString& again) {
    HeldWrite::Cause cause = HeldWrite::Cause::None;
    if (HeldWrite::takeTurn(*g_DBCtl, &cause)) {
        g_DBCtl->setDBErrorNo(QString());  // what fails below says its own number
        return true;
    }
    if (cause != HeldWrite::Cause::None) {
        HeldWrite::tell(cause, PageName(), work, again, HeldWrite::dataFolder(*g_DBCtl),
                        g_DBCtl->failedErrno());
        LockedInput::instance().dropTypedAhead(work);  // the retry works on what is kept
    }
    return false;
}

bool ListPage::tellHeld(RunBoxes& boxes, const QString& work, const QString& again) {
    const HeldWrite::Cause cause = HeldWrite::lastCause(*g_DBCtl);
    if (cause == HeldWrite::Cause::None) return false;
    boxes.rolledBackUntold();
    HeldWrite::tell(cause, PageName(), work, again, HeldWrite::dataFolder(*g_DBCtl),
                    g_DBCtl->failedErrno());
    LockedInput::instance().dropTypedAhead(work);  // the retry works on what is kept
    return true;
}

bool ListPage::commit(RunBoxes& boxes, const QString& work, const QString& again, bool tell) {
    const EngineError err = WriteTurn::commit(*g_DBCtl);
    if (!err.isSet()) return true;
    g_DBCtl->setDBErrorNo(QString::number(err.number));
    if (!tell) return false;
    if (tellHeld(boxes, work, again)) return false;
    boxes.rolledBack();
    MsgBox(QStringLiteral("「 ") + PageName() +
               QStringLiteral(" 」をデータベースに書き込めませんでした。　　　\r\n\r\n") +
               QStringLiteral("Error number: ") + QString::number(err.number) +
               QStringLiteral("\r") + err.description,
           vbCritical | vbOKOnly, QStringLiteral("データベースエラー"));
    return false;
}

// ----- update and delete --------------------------------------------------------------------

bool ListPage::anyRowChanged() const {
    TBTable& tb = const_cast<ListPage*>(this)->Buffer();
    for (qint32 k = 1; k <= tb.Kensu(); ++k)
        if (!tb.rec_UpdFlg(k).isEmpty()) return true;
    return false;
}

void ListPage::cmdUpdate_Click() {
    if (!m_Chg) return;
    if (!shell().m_InChk &&
        MsgBox(QStringLiteral("「 ") + PageName() +
                   QStringLiteral(" 」を更新します。　　　　\r\n\r\n") +
                   QStringLiteral("　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("更新の確認")) != vbYes)
        return;
    TBTable& tb = Buffer();
    QList<qint32> edited;
    for (qint32 k = 1; k <= tb.Kensu(); ++k)
        if (!tb.rec_UpdFlg(k).isEmpty()) edited << k;
    const QString work = QStringLiteral("更新");
    const QString again = HeldWrite::pressAgain(work);
    BusyWrite busy;
    if (!takeTurn(work, again)) return;
    RunBoxes boxes;
    const DBResult r = tb.DataUpdate();
    // Nothing was kept: the rows the update had cleared are marked changed again.
    const auto markAgain = [&] {
        for (qint32 k : edited)
            if (k <= tb.Kensu() && tb.rec_UpdFlg(k).isEmpty()) SetUpdDate(k, Clock::stamp());
    };
    // Held up half way, the update keeps nothing, so that the next one writes every edit.
    if (r != 0 && HeldWrite::lastCause(*g_DBCtl) != HeldWrite::Cause::None) {
        g_DBCtl->DBRollback();
        markAgain();
        tellHeld(boxes, work, again);
        return;
    }
    // Rows written before a failure match their buffer rows: they are kept.
    if (!commit(boxes, work, again)) {
        markAgain();
        return;
    }
    boxes.committed();   // what the data store refused, once the turn is given back
    if (r != 0) return;  // the data store has told what failed; the rest stays to be written
    busy.release();
    MsgBox(QStringLiteral("「 ") + PageName() + QStringLiteral(" 」を更新しました。　　　　"),
           vbInformation | vbOKOnly, QStringLiteral("更新の完了"));
    m_Chg = false;
}

void ListPage::cmdDelete_Click() {
    TBTable& tb = Buffer();
    const int row = Sprd->ActiveRow();
    if (tb.Kensu() < 1 || row >= Sprd->MaxRows() || row < 1) return;
    const QString work = QStringLiteral("削除");
    const QString again = HeldWrite::pressAgain(work);
    {
        // The checks read what goes with the record: unread, it must not go unasked.
        const ReadBoxes told(*g_DBCtl, PageName(), work, again);
        if (!DeleteChecks(Sprd->GetText(1, row))) return;
    }
    if (MsgBox(QStringLiteral("「 ") + PageName() +
                   QStringLiteral(" 」を削除します。　　　　\r\n\r\n") +
                   QStringLiteral("　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("削除の確認")) != vbYes)
        return;
    const qint32 k = Sprd->GetText(numberCol(), row).toInt();
    if (k < 1 || k > tb.Kensu()) return;
    const QString code = BufferCode(k);
    // The record and what goes with it in one transaction; the buffer row leaves only once the
    // delete is committed, so a failure leaves the list, the buffer and their flags as they were.
    QStringList statements = DeleteStatements(code);
    statements << QStringLiteral("DELETE FROM ") + tb.def().table +
                      QStringLiteral(" WHERE Code = '") + SqlText::quote(code) + QLatin1Char('\'');
    BusyWrite busy;
    if (!takeTurn(work, again)) return;
    RunBoxes boxes;
    for (const QString& s : statements) {
        g_DBCtl->SQLData(s);
        if (g_DBCtl->Status() != 0) {
            g_DBCtl->DBRollback();
            // Once the turn is given back.
            if (!tellHeld(boxes, work, again)) boxes.rolledBack();
            return;
        }
    }
    if (!commit(boxes, work, again)) return;
    boxes.committed();
    tb.DropRecode(k);

    Sprd->setReDraw(false);
    Sprd->setRow(row);
    Sprd->setAction(ActionDeleteRow);
    Sprd->setMaxRows(Sprd->MaxRows() - 1);
    bool cancel = true;
    Sprd_LeaveCell(Sprd->ActiveCol(), Sprd->ActiveRow(), Sprd->ActiveCol(), Sprd->ActiveRow(),
                   cancel);
    for (int i = 1; i < Sprd->MaxRows(); ++i) {
        const qint32 n = Sprd->GetText(numberCol(), i).toInt();
        if (n > k) Sprd->SetText(numberCol(), i, QString::number(n - 1));
    }
    Sprd->setReDraw(true);
    busy.release();
    MsgBox(QStringLiteral("「 ") + PageName() + QStringLiteral(" 」を削除しました。　　　　"),
           vbInformation | vbOKOnly, QStringLiteral("削除の完了"));
    // Edits of other rows are still unsaved, and the update still writes them.
    m_Chg = anyRowChanged();
    Touched();
}

// ----- sort, keys, highlight, print ---------------------------------------------------------

void ListPage::Sprd_Click(int Col, int Row) {
    if (Row != 0 || Sprd->MaxRows() < 2 || !m_spec.sortCols.contains(Col)) return;
    FormLock();
    const QString remembered = Sprd->GetText(1, Sprd->ActiveRow());
    const int e = Sprd->ActiveCol();
    paintRow(Sprd->ActiveRow(), White);
    const int order =
        m_spec.descCols.contains(Col) ? SortKeyOrderDescending : SortKeyOrderAscending;
    Sprd->Sort(1, 1, Cols(), Sprd->MaxRows() - 1, {Col, 1}, {order, SortKeyOrderAscending});
    setMarks(Col);
    for (int i = 1; i <= Sprd->MaxRows(); ++i) {
        if (Sprd->GetText(1, i) == remembered) {
            paintRow(i, FormStyle::FocusColour());
            Activate(i, e);
            break;
        }
    }
    FormUnlock();
}

void ListPage::FilterKey(int col, int& KeyAscii) {
    if (col != 1) return;
    // A character beyond 16 bits is no code character; cut to 16 bits it could read as one.
    if (KeyAscii > 0xFFFF) {
        KeyAscii = 0;
        return;
    }
    short k = static_cast<short>(KeyAscii);
    KeyAscii = KeyChkBarCode(k);
}

void ListPage::Sprd_KeyPress(int& KeyAscii) { FilterKey(Sprd->ActiveCol(), KeyAscii); }

void ListPage::Sprd_Advance(bool Forward) {
    if (Forward && Sprd->ActiveRow() == Sprd->MaxRows())
        Sprd_Change(m_spec.printCol, Sprd->MaxRows());
}

void ListPage::Sprd_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
    Q_UNUSED(Col);
    Q_UNUSED(Cancel);
    if (NewCol == -1) return;
    paintRow(Row, White);
    paintRow(NewRow, ActiveRowColour(Sprd));
}

void ListPage::paintRow(int row, const QColor& colour) { PaintGridRow(Sprd, row, Cols(), colour); }

void ListPage::cmdPrint_Click() {
    shell().ButtonLostFocus(cmdPrint);
    shell().setEnabled(false);
    MasterPrint::Labels(m_spec.labelContext, Sprd, m_spec.printCol,
                        QString::fromUtf8(m_spec.prtCode));
    shell().setEnabled(true);
    cmdPrint->setFocus();
}

// ----- helpers ------------------------------------------------------------------------------

void ListPage::Activate(int row, int col) { ActivateCell(Sprd, row, col); }

bool ListPage::Ticked(int col, int row) const {
    return Sprd->cellValue(col, row) == QLatin1String("1");
}

QString ListPage::CellText(int col, int row) const { return Sprd->GetText(col, row); }

QString ListPage::CellValue(int col, int row) const { return Sprd->cellValue(col, row); }

ListPage::Edit ListPage::KeepFilled(int col, int row, const QString& stored,
                                    const std::function<void(const QString&)>& store, bool number) {
    if (shell().CellInputChk(col, row, Sprd)) {
        Sprd->SetText(col, row, stored);
        return Edit::Refused;
    }
    store(number ? CellValue(col, row) : CellText(col, row));
    return Edit::Stored;
}
