#include "main/MovementPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include "common/Check_Csv.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "common/HeldWrite.h"
#include "common/ReadBoxes.h"
#include "common/frm_Wait.h"
#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/MainModule.h"
#include "main/MovementLabelPrint.h"
#include "main/PeriodBoxes.h"
#include "main/ScanRecorder.h"
#include "main/frmMain.h"
#include "platform/Clock.h"
#include "platform/LockedInput.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "platform/SpreadGridCell.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/TBTable.h"

using FormParts::button;
using FormParts::named;

MovementPage::MovementPage(frmMain& form, bool shipping)
    : MainPage(form, shipping ? 1 : 0), m_shipping(shipping) {
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    fraSaki =
        named(new QGroupBox(shipping ? QStringLiteral(" 出荷先 ") : QStringLiteral(" 入荷先 ")),
              shipping ? "fraSSaki" : "fraNSaki");
    cmbSaki = named(new QComboBox, shipping ? "cmbSSaki" : "cmbNSaki");
    cmbSaki->setMinimumWidth(260);
    (new QVBoxLayout(fraSaki))->addWidget(cmbSaki);
    top->addWidget(fraSaki);

    period = new PeriodBoxes(shipping ? QStringLiteral("S") : QStringLiteral("N"), this);
    auto* find = new QGroupBox;
    auto* findLay = new QHBoxLayout(find);
    findLay->addWidget(period->block());
    cmdKensaku = button(shipping ? "cmdSKensaku" : "cmdNKensaku", QStringLiteral("検　索"));
    period->setSuccessor(cmdKensaku);
    findLay->addWidget(cmdKensaku);
    top->addWidget(find, 1);
    lblToday = named(new QLabel, shipping ? "lblSToday" : "lblNToday");
    top->addWidget(lblToday);
    lay->addLayout(top);

    fraData = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品情報 ")
                                           : QStringLiteral(" 入荷商品情報 ")),
                    shipping ? "fraOutData" : "fraInpData");
    auto* dataLay = new QVBoxLayout(fraData);
    // Narrow side margins: the shipping grid's columns just fit beside its scroll bar.
    const QMargins m = dataLay->contentsMargins();
    dataLay->setContentsMargins(3, m.top(), 3, m.bottom());
    auto* codeRow = new QHBoxLayout;
    txtBarCode = named(new QLineEdit, shipping ? "txtSBarCode" : "txtNBarCode");
    txtBarCode->setFixedWidth(200);
    codeRow->addWidget(txtBarCode);
    codeRow->addStretch();
    cmdKousin = button(shipping ? "cmdSKousin" : "cmdNKousin", QStringLiteral("更　新"));
    cmdDelete = button(shipping ? "cmdSDelete" : "cmdNDelete", QStringLiteral("取　消"));
    optPrint1 = named(new QRadioButton(QStringLiteral(" １枚 印刷します")),
                      shipping ? "optSPrint1" : "optNPrint1");
    optPrintS = named(new QRadioButton(QStringLiteral(" 数量分 印刷します")),
                      shipping ? "optSPrintS" : "optNPrintS");
    optPrint1->setChecked(true);
    cmdPrint = button(shipping ? "cmdSPrint" : "cmdNPrint", QStringLiteral("バーコード印刷"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdKousin, cmdDelete, optPrint1, optPrintS, cmdPrint})
        codeRow->addWidget(w);
    dataLay->addLayout(codeRow);
    new MovementLabelPrint(form, *this);
    Sprd = FormParts::grid(shipping ? "Sprd_Out" : "Sprd_Inp");
    dataLay->addWidget(Sprd, 1);
    lay->addWidget(fraData, 1);
    buildGrid();
    // A row is the movement of its stamp: a scan's new top row moves the others down.
    Sprd->setRowKey([this](int row) {
        const qint32 n = Sprd->GetText(MovementUpdate::ColRow, row).toInt();
        if (g_DBCtl == nullptr || n < 1 || n > Book().buffer().Kensu()) return QString();
        return Book().stamp(n);
    });
    attachGrid(Sprd);

    connect(cmdKensaku, &QPushButton::clicked, this, &MovementPage::cmdKensaku_Click);
    connect(cmdKousin, &QPushButton::clicked, this, [this] { cmdKousin_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, &MovementPage::cmdDelete_Click);
    LockedInput::ActsOnActiveRow(cmdDelete, Sprd);
    connect(Sprd, &SpreadGrid::Change, this, &MovementPage::Sprd_Change);
}

void MovementPage::buildGrid() {
    using namespace GridLayout;
    if (m_shipping)
        apply(Sprd, {code(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                     number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                     text(12), unit(Default), number(9.25, Price, false),
                     number(9.37, Price, false), date(12, QDate(1900, 1, 1), QDate(2099, 12, 31)),
                     time(Default), text(20, false, 100), hidden(), hidden()});
    else
        apply(Sprd, {code(14), text(23), number(7.29, Price, false), number(7.29, Price, false),
                     number(7.29, Price, false), number(8.5, Amount), text(12), check(4.79),
                     text(10), unit(7), number(6.25, Price, false),
                     date(12, QDate(1990, 1, 1), QDate(2100, 12, 31)), time(Default),
                     text(20, false, 100), hidden(), hidden(), hidden()});
}

QWidget* MovementPage::TodayLabel() const { return lblToday; }

void MovementPage::SetTexts(c_ListIniFileIO& ini) {
    const QString partner = GridHeader(ini, 7);
    fraSaki->setTitle(QStringLiteral(" ") + partner + QStringLiteral(" 名称 "));
    fraData->setTitle(QStringLiteral(" 【 ") + ini.MainTab(m_page) + QStringLiteral(" 】 情報 "));
}

QString MovementPage::GridHeader(c_ListIniFileIO& ini, int col) const {
    return m_shipping ? ini.SprdMainOut(col) : ini.SprdMainInp(col);
}

bool& MovementPage::Chg() const { return m_shipping ? m_form.m_ChgOut : m_form.m_ChgInp; }
bool& MovementPage::Init() const { return m_shipping ? m_form.m_SInit : m_form.m_NInit; }

// The highlight of a recording grid shows cyan when nothing of the window is active.
QColor MovementPage::NoActiveControlColour() const { return FormStyle::FocusColour(); }

// ----- recording ----------------------------------------------------------------------------

void MovementPage::txtBarCode_KeyPress(short& KeyAscii) {
    KeyChkCode(KeyAscii);
    // Typing stops at 13 characters; a code put there by the reader may be longer.
    if (KeyAscii != 13 && KeyAscii != 8 && !txtBarCode->hasSelectedText() &&
        txtBarCode->text().size() >= MaxTypedCode)
        KeyAscii = 0;
    if (KeyAscii != 13 || txtBarCode->text().isEmpty()) return;
    recordScan();
}

void MovementPage::recordScan() {
    // The lock's pump would paint the whole window disabled before the scan is stored; the
    // repaint waits until after the commit instead (a box shown meanwhile paints as usual).
    m_form.setUpdatesEnabled(false);
    FormLock();
    m_form.setUpdatesEnabled(true);
    ScanRecorder& recorder = m_form.Recorder();
    const QStringList& sakiCodes = m_shipping ? g_SyuSakiCD : g_NyuSakiCD;
    QComboBox* tantou = m_form.cmbTantou;
    const int oldCol = Sprd->ActiveCol(), oldRow = Sprd->ActiveRow();
    const bool hadRows = Sprd->MaxRows() > 0;
    // The new row shows its stored figures before a box of the scan (a stock warning) opens.
    const auto shown = [&](const ScanRecorder::Result&) {
        showFigures(1);
        // The stock page and the page's list show stale figures now.
        m_form.m_ZInit = false;
        (m_shipping ? m_form.m_SLInit : m_form.m_NLInit) = false;
        Sprd_CellMove(oldCol, hadRows ? oldRow + 1 : 0, 1, 1);
        Sprd->SetActiveCell(3, 1);
        Sprd->SetActiveCell(4, 1);
        // Stored first, painted right after.
        paintAfterLockPump();
    };
    const ScanRecorder::Result r = recorder.record(
        m_shipping ? ScanRecorder::Kind::Shipment : ScanRecorder::Kind::Receipt, txtBarCode->text(),
        {cmbSaki->currentText(), sakiCodes.value(cmbSaki->currentIndex())},
        {tantou->currentText(), g_TanCD.value(tantou->currentIndex())}, Sprd, shown);
    if (r.outcome != ScanRecorder::Outcome::Recorded) {
        paintAfterLockPump();
        // The code stays in its box for another try; a code typed meanwhile for the next scan
        // does not land in it.
        LockedInput::instance().dropTypedAhead(m_shipping ? QStringLiteral("出荷の記録")
                                                          : QStringLiteral("入荷の記録"));
        // The lock took the focus away.
        FormUnlock();
        txtBarCode->setFocus();
        return;
    }
    SpreadGrid* grid = Sprd;
    recorder.afterStampPassed([grid] {
        // The lock enables the window last, so a waiting scan is never handled inside it.
        FormUnlock();
        grid->setFocus();
    });
}

// A repaint request that the lock's pump handled while the window's updates were off is
// used up without painting, and later updates wait for it in vain. Painting the whole
// window now shows what the scan changed at once and lets later updates through again.
void MovementPage::paintAfterLockPump() { m_form.repaint(); }

// ----- period search ------------------------------------------------------------------------

QString MovementPage::cellValue(int col, int row) const {
    Sprd->setCol(col);
    Sprd->setRow(row);
    return Sprd->Value();
}

// ----- figure cells -------------------------------------------------------------------------

QList<int> MovementPage::figureColumns() const {
    if (m_shipping) return {3, 4, 5, 11, 12};
    return {3, 4, 5, 11};
}

// Only what differs is set, so a fill of many rows costs a few reads per cell.
void MovementPage::shapeCell(int col, int row, bool number, int decimals, bool locked) {
    Sprd->setCol(col);
    Sprd->setRow(row);
    const int type = number ? CellTypeNumber : CellTypeStaticText;
    if (Sprd->CellType() != type) Sprd->setCellType(type);
    if (number && Sprd->TypeNumberDecPlaces() != decimals) Sprd->setTypeNumberDecPlaces(decimals);
    if (Sprd->Lock() != locked) Sprd->setLock(locked);
}

// A stored figure as its cell can show it: with its decimals, or read-only where the cell
// cannot hold it, so no cell shows a figure other than the stored one. Shapes the cell and
// returns what goes into it.
QString MovementPage::shapeFigure(int col, int row, const QString& stored) {
    const MovementUpdate::FigureCell c = MovementUpdate::figureCell(stored);
    shapeCell(col, row, c.number, c.decimals, !c.number);
    return c.text;
}

void MovementPage::showFigure(int col, int row, const QString& stored) {
    Sprd->SetText(col, row, shapeFigure(col, row, stored));
}

// The figure cells of a row written by the scan, from the row's buffer row.
void MovementPage::showFigures(int row) {
    const qint32 n = Sprd->GetText(MovementUpdate::ColRow, row).toInt();
    if (n < 1 || n > Book().buffer().Kensu()) return;
    const QStringList cells = Book().rowCells(n);
    for (int col : figureColumns()) showFigure(col, row, cells[col - 1]);
    showAmount(row, cells[MovementUpdate::ColAmount - 1]);
}

// An amount beyond the amount cell reads （桁落ち）, as a text the number cell cannot hold.
void MovementPage::shapeAmount(int row, const QString& amount) {
    shapeCell(MovementUpdate::ColAmount, row, amount != MovementUpdate::overflowText(), 0, true);
}

void MovementPage::showAmount(int row, const QString& amount) {
    shapeAmount(row, amount);
    Sprd->SetText(MovementUpdate::ColAmount, row, amount);
}

// What a figure cell holds now, for the update: the stored figure itself while the cell still
// holds what it was given from it, compared in the cell's own terms; a read-only cell always.
QString MovementPage::figureNow(int col, int row, const QString& stored) const {
    const SpreadGridCellFormat& f = Sprd->formatAt(col, row);
    if (f.type != CellTypeNumber) return stored;
    const QString now = Sprd->cellValue(col, row);
    if (now == SpreadGridCell::valueOf(f, stored)) return stored;
    return now;
}

void MovementPage::cmdKensaku_Click() {
    if (m_form.UpdateChk(m_form.SSTab->currentIndex()) == vbCancel) {
        FormUnlock();
        Sprd->setFocus();
        return;
    }
    FormLockGuard lock;
    if (!period->DateFromToChk(&m_form)) {
        lock.release();
        return;
    }
    const QString from = period->from(), to = period->to();
    // Counted first, so a declined or failed search leaves grid and buffer as they were.
    DBResult found = 0;
    {
        // A read the disk refused is told once, in Japanese, when the read has ended.
        const ReadBoxes told(*g_DBCtl, pageWord(), QStringLiteral("検索"));
        found = Book().count(from, to);
    }
    if (found < 0) {
        lock.release();
        Sprd->setFocus();
        return;
    }
    if (found > 1000) {
        const QString crlf = QStringLiteral("\r\n");
        const int answer =
            MsgBox(QStringLiteral("検索結果のデータが多いため") + crlf +
                       QStringLiteral("表示に時間が掛かる可能性があります。　　　") + crlf + crlf +
                       QStringLiteral("　　　（検索結果： ") + QString::number(found) +
                       QStringLiteral(" 件）") + crlf + crlf +
                       QStringLiteral("表示を行っても、よろしいですか？"),
                   vbQuestion | vbYesNo | vbDefaultButton1, QStringLiteral("表示の確認"));
        if (answer != vbYes) {
            lock.release();
            Sprd->setFocus();
            return;
        }
    }
    DBResult loaded = 0;
    {
        const ReadBoxes told(*g_DBCtl, pageWord(), QStringLiteral("検索"));
        loaded = Book().load(from, to);
    }
    if (loaded < 0) {  // the connection has shown why; nothing changed
        lock.release();
        Sprd->setFocus();
        return;
    }
    if (loaded == 0) {
        Sprd->setMaxRows(0);
        lock.release();
        period->yyyy_F->setFocus();
        return;
    }
    if (loaded > 1000) {
        g_WaitSyori = m_shipping ? QStringLiteral("出荷検索") : QStringLiteral("入荷検索");
        frm_Wait::Show();
        QCoreApplication::processEvents();
    }
    SprdDisp();
    Sprd_CellMove(Sprd->ActiveCol(), Sprd->ActiveRow(), 1, 1);
    Sprd->SetActiveCell(3, 1);
    Sprd->SetActiveCell(4, 1);
    lock.release();
    Sprd->setFocus();
}

void MovementPage::SprdDisp() {
    frm_Wait* wait = frm_Wait::Loaded();
    QProgressBar* bar = wait && wait->isVisible() ? wait->PrgBar : nullptr;
    TBTable& buffer = Book().buffer();
    const qint32 n = buffer.Kensu();
    Sprd->setReDraw(false);
    Sprd->setMaxRows(n);
    int r = 0;
    for (qint32 i = n; i >= 1; --i) {
        if (buffer.rec_UpdFlg(i) != QStringLiteral("D")) {
            ++r;
            QStringList cells = Book().rowCells(i);
            for (int col : figureColumns()) cells[col - 1] = shapeFigure(col, r, cells[col - 1]);
            shapeAmount(r, cells[MovementUpdate::ColAmount - 1]);
            Sprd->SetRowText(r, cells);
        }
        if (bar && (r & 0xff) == 0) bar->setValue(r);
    }
    if (bar) bar->setValue(r);
    Sprd->setMaxRows(r);
    Sprd->setReDraw(true);
}

// ----- editing ------------------------------------------------------------------------------

void MovementPage::Sprd_Change(int Col, int Row) {
    FormLockGuard lock;
    const qint32 n = Sprd->GetText(MovementUpdate::ColRow, Row).toInt();
    const MovementUpdate::EditResult e =
        Book().applyEdit(n, Col, cellValue(Col, Row), Sprd->GetText(Col, Row));
    if (!e.cellText.isEmpty()) Sprd->SetText(Col, Row, e.cellText);
    if (e.edit == MovementUpdate::Edit::Stored) Chg() = true;
    if (e.number && e.edit != MovementUpdate::Edit::NotEditable) showAmount(Row, Book().amount(n));
    lock.release();
}

// ----- discarding edits --------------------------------------------------------------------

// The stored key of the movement that grid row `row` shows; empty for a row that names none.
QString MovementPage::rowKey(int row) {
    if (row < 1 || row > Sprd->MaxRows()) return QString();
    const qint32 n = Sprd->GetText(MovementUpdate::ColRow, row).toInt();
    TBTable& buffer = Book().buffer();
    return n >= 1 && n <= buffer.Kensu() ? buffer.KeyData(n).value(0) : QString();
}

int MovementPage::rowOfKey(const QString& key) {
    for (int r = 1; !key.isEmpty() && r <= Sprd->MaxRows(); ++r)
        if (rowKey(r) == key) return r;
    return 0;
}

void MovementPage::DiscardEdits() {
    QSet<QString> marked;
    for (int r = 1; r <= Sprd->MaxRows(); ++r)
        if (cellValue(MovementUpdate::ColLabel, r) == QStringLiteral("1")) marked << rowKey(r);
    const int col = Sprd->ActiveCol();
    const QString current = rowKey(Sprd->ActiveRow());
    // A buffer that cannot be read again goes whole (the store has said why): nothing that
    // was discarded may stay behind to be posted.
    if (Book().reread() < 0) Book().buffer().DataClear();
    SprdDisp();
    for (int r = 1; r <= Sprd->MaxRows(); ++r)
        if (marked.contains(rowKey(r)))
            Sprd->SetText(MovementUpdate::ColLabel, r, QStringLiteral("1"));
    if (Sprd->MaxRows() < 1) return;
    Sprd->SetActiveCell(col, std::max(1, rowOfKey(current)));
    // Lit as where the focus is: the question took it from the grid, and whatever follows
    // (the grid again, 終了します, a history button) lights the row by its own focus change.
    if (SpreadGrid::of(QApplication::focusWidget()) == Sprd)
        Sprd_GotFocus();
    else
        Sprd_LostFocus();
}

// ----- update and cancellation --------------------------------------------------------------

// After a commit that failed, what is stored is only known by reading it: grid and buffer show
// the stored rows again, so no later update or cancellation works from what was not stored.
void MovementPage::showStored() {
    DiscardEdits();
    Chg() = false;
    markStale();
}

QString MovementPage::pageWord() const { return g_ListIniFileIO->MainTab(m_page); }

void MovementPage::markStale() const {
    m_form.m_ZInit = false;
    (m_shipping ? m_form.m_SLInit : m_form.m_NLInit) = false;
}

void MovementPage::showDbError(const QString& what) const {
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    MsgBox(QStringLiteral("「 ") + pageWord() + QStringLiteral(" 」 の") + what +
               QStringLiteral("ができませんでした。") + crlf2 +
               QStringLiteral("他の処理で 変更・削除されている可能性があります。　　　") + crlf2 +
               QStringLiteral("　　　再度 「検索」 を行い、確認して下さい。"),
           vbCritical | vbOKOnly, QStringLiteral("データベースエラー"));
}

// Another program held the data file past the wait, or a write of the disk failed (full, quota,
// a size limit, an I/O error): nothing was stored, and `button` may be pressed again once that
// is over.
void MovementPage::showHeld(const QString& what, const QString& button) {
    HeldWrite::tell(Book().fault(), pageWord(), what, HeldWrite::pressAgain(button),
                    HeldWrite::dataFolder(*g_DBCtl), g_DBCtl->failedErrno());
    // What is kept for the retry gets none of the keys typed for what was to follow.
    LockedInput::instance().dropTypedAhead(what);
}

bool MovementPage::cmdKousin_Click() {
    if (!Chg()) return true;
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    if (!m_form.m_InChk &&
        MsgBox(QStringLiteral("「 ") + pageWord() + QStringLiteral(" 」を更新します。　　　　") +
                   crlf2 + QStringLiteral("　よろしいですか？"),
               vbQuestion | vbYesNo | vbDefaultButton2, QStringLiteral("更新の確認")) != vbYes)
        return true;
    const QString stamp = Clock::stamp();
    std::vector<MovementUpdate::Row> rows;
    for (int i = 1; i <= Sprd->MaxRows(); ++i) {
        MovementUpdate::Row r;
        r.gridRow = i;
        r.n = Sprd->GetText(MovementUpdate::ColRow, i).toInt();
        r.code = Sprd->GetText(MovementUpdate::ColCode, i);
        r.stored = Sprd->GetText(MovementUpdate::ColStoredSuu, i);
        r.current = figureNow(MovementUpdate::ColSuu, i, r.stored);
        if (!m_shipping) {
            r.storedReturns = Sprd->GetText(MovementUpdate::ColStoredReturns, i);
            r.currentReturns = figureNow(MovementUpdate::ColReturns, i, r.storedReturns);
        }
        rows.push_back(r);
    }
    const MovementUpdate::Result result = Book().update(rows, stamp);
    switch (result.outcome) {
        case MovementUpdate::Outcome::Done:
            for (int g : result.written) {
                const MovementUpdate::Row& r = rows[g - 1];
                Sprd->SetText(MovementUpdate::ColStoredSuu, g, r.current);
                showFigure(MovementUpdate::ColSuu, g, r.current);
                if (!m_shipping) {
                    Sprd->SetText(MovementUpdate::ColStoredReturns, g, r.currentReturns);
                    showFigure(MovementUpdate::ColReturns, g, r.currentReturns);
                }
            }
            if (!result.written.empty()) markStale();
            MsgBox(
                QStringLiteral("「 ") + pageWord() + QStringLiteral(" 」を更新しました。　　　　"),
                vbInformation | vbOKOnly, QStringLiteral("更新の完了"));
            Chg() = false;
            return true;
        case MovementUpdate::Outcome::PostingRefused: {
            // The row shows its stored figures again, as its buffer row now holds them.
            const int g = result.failedRow;
            const MovementUpdate::Row& r = rows[g - 1];
            showFigure(MovementUpdate::ColSuu, g, r.stored);
            if (!m_shipping) showFigure(MovementUpdate::ColReturns, g, r.storedReturns);
            showAmount(g, Book().amount(r.n));
            const int col = m_shipping ? MovementUpdate::ColSuu : MovementUpdate::ColReturns;
            Sprd_CellMove(Sprd->ActiveCol(), Sprd->ActiveRow(), col, g);
            Sprd->SetActiveCell(col, g);
            Sprd->setFocus();
            return false;
        }
        case MovementUpdate::Outcome::WriteFailed:
            showDbError(QStringLiteral("更新"));
            cmdKensaku->setFocus();
            return false;
        case MovementUpdate::Outcome::CommitFailed:
            showDbError(QStringLiteral("更新"));
            showStored();
            cmdKensaku->setFocus();
            return false;
        case MovementUpdate::Outcome::InUse:
        case MovementUpdate::Outcome::SizeLimit:
        case MovementUpdate::Outcome::WriteFault:
            // Nothing was stored and nothing is read again: the edits stay for the next 更新.
            showHeld(QStringLiteral("更新"), QStringLiteral("更新"));
            Sprd->setFocus();
            return false;
        case MovementUpdate::Outcome::NoTurn:
            Sprd->setFocus();
            return false;
    }
    return false;
}

void MovementPage::cmdDelete_Click() {
    TBTable& buffer = Book().buffer();
    if (buffer.Kensu() < 1) return;
    // Only a grid row that names a buffer row of its own code can be cancelled.
    const int row = Sprd->ActiveRow();
    if (row < 1 || row > Sprd->MaxRows()) return;
    const qint32 n = Sprd->GetText(MovementUpdate::ColRow, row).toInt();
    if (n < 1 || n > buffer.Kensu() ||
        Sprd->GetText(MovementUpdate::ColCode, row) != Book().code(n))
        return;
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    if (MsgBox(QStringLiteral("「 ") + pageWord() + QStringLiteral(" 」を削除します。　　　　") +
                   crlf2 +
                   (m_shipping ? QStringLiteral("　　 （ 出荷の取消 ）")
                               : QStringLiteral("　　 （ 入荷の取消 ）")) +
                   crlf2 + QStringLiteral("　　 よろしいですか？"),
               vbQuestion | vbYesNo | vbDefaultButton2, QStringLiteral("削除の確認")) != vbYes)
        return;
    const QString stamp = Clock::stamp();
    const MovementUpdate::Cancel result = Book().cancel(
        n, Sprd->GetText(MovementUpdate::ColStoredSuu, row),
        m_shipping ? QString() : Sprd->GetText(MovementUpdate::ColStoredReturns, row), stamp);
    if (result == MovementUpdate::Cancel::PostingRefused) return;
    if (result == MovementUpdate::Cancel::InUse || result == MovementUpdate::Cancel::SizeLimit ||
        result == MovementUpdate::Cancel::WriteFault) {
        // Grid, current row and focus stay as they are for the next 取消.
        showHeld(QStringLiteral("削除"), QStringLiteral("取消"));
        return;
    }
    if (result == MovementUpdate::Cancel::DeleteFailed) {
        // The page's unsaved edits stay unsaved: the flag is kept.
        showDbError(QStringLiteral("削除"));
        cmdKensaku->setFocus();
        return;
    }
    if (result == MovementUpdate::Cancel::CommitFailed) {
        showDbError(QStringLiteral("削除"));
        showStored();
        cmdKensaku->setFocus();
        return;
    }
    // The buffer row is gone: the grid row goes too, and the rows after it move up.
    Sprd->setReDraw(false);
    Sprd->setRow(row);
    Sprd->setAction(ActionDeleteRow);
    Sprd->setMaxRows(Sprd->MaxRows() - 1);
    Sprd_CellMove(Sprd->ActiveCol(), Sprd->ActiveRow(), Sprd->ActiveCol(), Sprd->ActiveRow());
    for (int i = 1; i <= Sprd->MaxRows(); ++i) {
        const qint32 k = Sprd->GetText(MovementUpdate::ColRow, i).toInt();
        if (k > n) Sprd->SetText(MovementUpdate::ColRow, i, QString::number(k - 1));
    }
    Sprd->setReDraw(true);
    MsgBox(QStringLiteral("「 ") + pageWord() + QStringLiteral(" 」を削除しました。　　　　"),
           vbInformation | vbOKOnly, QStringLiteral("削除の完了"));
    markStale();
}

// Made on first use: the window is built before the database may be open.
MovementUpdate& MovementPage::Book() {
    if (!m_book)
        m_book = std::make_unique<MovementUpdate>(
            *g_DBCtl, m_shipping ? MovementUpdate::Kind::Shipment : MovementUpdate::Kind::Receipt);
    return *m_book;
}
