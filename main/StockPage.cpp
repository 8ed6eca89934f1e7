/*
 * Builds and drives the stock page: a search row (code box, filters, normal or detail view, print
 * button) above one stock grid. Enter in the code box, or the search button, does one of three
 * things: it resets the page, lists the products that match a pattern, or adds one product's block
 * at the top. StockRows turns the stock view buffer of DBCtl into rows, and GridRowWriter writes
 * them. m_rows keeps a copy of those rows that must match the grid row for row, because a header
 * sort reorders that copy and refills the grid from it. Each long action runs between FormLock and
 * FormUnlock.
 */
#include "main/StockPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QCoreApplication>
#include <QProgressBar>

#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FormLock.h"
#include "common/ReadBoxes.h"
#include "common/frm_Wait.h"
#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/GridRowWriter.h"
#include "main/ListMessages.h"
#include "main/MainModule.h"
#include "main/frmMain.h"
#include "main/frmPriCheck_List.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/WhereCode.h"

using FormParts::button;
using FormParts::named;

StockPage::StockPage(frmMain& form) : MainPage(form, 2) {
    auto* lay = new QVBoxLayout(this);

    fraZWhere = named(new QGroupBox(QStringLiteral(" 在庫商品 状況の確認 ")), "fraZWhere");
    // Two rows: the code and today's date, then the filters and views, so that the page
    // fits the window's width with the filters in their larger font.
    auto* where = new QVBoxLayout(fraZWhere);
    auto* codeRow = new QHBoxLayout;
    auto* filterRow = new QHBoxLayout;
    txtZBarCode = named(new QLineEdit, "txtZBarCode");
    txtZBarCode->setFixedWidth(200);
    cmdZKensaku = button("cmdZKensaku", QStringLiteral("検　索"));
    chkStock_Low = FormParts::checkBox("chkStock_Low", QStringLiteral("最低在庫数未満のみ表示"));
    chkStock_Zero = FormParts::checkBox("chkStock_Zero", QStringLiteral("在庫数０も表示"));
    optZNormal = named(new QRadioButton(QStringLiteral(" 標準情報 を表示")), "optZNormal");
    optZDetail = named(new QRadioButton(QStringLiteral(" 詳細情報 を表示")), "optZDetail");
    optZNormal->setChecked(true);
    // A filter's ticked look is larger: its place is kept for it.
    for (QCheckBox* box : {chkStock_Low, chkStock_Zero}) FocusColours::KeepSize(box);
    cmdRptZList = button("cmdRptZList", QStringLiteral("一覧印刷"));
    lblZToday = named(new QLabel, "lblZToday");
    codeRow->addWidget(txtZBarCode);
    codeRow->addWidget(cmdZKensaku);
    codeRow->addStretch();
    codeRow->addWidget(lblZToday);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkStock_Low, chkStock_Zero, optZNormal, optZDetail})
        filterRow->addWidget(w);
    filterRow->addStretch();
    filterRow->addWidget(cmdRptZList);
    where->addLayout(codeRow);
    where->addLayout(filterRow);
    lay->addWidget(fraZWhere);

    fraStockData = named(new QGroupBox(QStringLiteral(" 在庫商品数 ")), "fraStockData");
    Sprd_Zai = FormParts::grid("Sprd_Zai");
    (new QVBoxLayout(fraStockData))->addWidget(Sprd_Zai);
    lay->addWidget(fraStockData, 1);
    buildGrid();
    attachGrid(Sprd_Zai);

    connect(cmdZKensaku, &QPushButton::clicked, this, &StockPage::cmdZKensaku_Click);
    connect(chkStock_Low, &QCheckBox::clicked, this, &StockPage::chkStock_Low_Click);
    connect(chkStock_Zero, &QCheckBox::clicked, this, &StockPage::chkStock_Zero_Click);
    connect(optZNormal, &QRadioButton::clicked, this, &StockPage::optZNormal_Click);
    connect(optZDetail, &QRadioButton::clicked, this, &StockPage::optZDetail_Click);
    connect(cmdRptZList, &QPushButton::clicked, this, &StockPage::cmdRptZList_Click);
    connect(Sprd_Zai, &SpreadGrid::Click, this, &StockPage::Sprd_Zai_Click);
}

void StockPage::buildGrid() {
    using namespace GridLayout;
    // Ten columns. Columns 1 to 9 are the cell numbers that StockRows writes (code, name,
    // quantity, two prices, discount, amount, unit, minimum), and the hidden last column holds the
    // sort key.
    apply(
        Sprd_Zai,
        {code(13.87), text(24.6), number(8.75, Amount), number(10.75, Price), number(10.75, Price),
         number(7.5, Price), number(8.0, Amount), unit(8.0), number(11.0, Price), hidden()},
        {"コード ", "名称 ", "在庫数 ", "入荷単価 ", "出荷単価 ", "値引き ", "合計 ", "単位 ",
         "最低在庫", "ｿｰﾄｷｰ"});
}

QWidget* StockPage::TodayLabel() const { return lblZToday; }

void StockPage::SetTexts(c_ListIniFileIO& ini) {
    const QString tab = ini.MainTab(m_page);
    fraZWhere->setTitle(QStringLiteral(" ") + tab + QStringLiteral(" 状況の確認 "));
    fraStockData->setTitle(QStringLiteral(" ") + tab + QStringLiteral("数 "));
}

QString StockPage::GridHeader(c_ListIniFileIO& ini, int col) const { return ini.SprdMainZai(col); }

void StockPage::chkStock_Low_LostFocus() { m_form.ShowCheckState(chkStock_Low); }
void StockPage::chkStock_Zero_LostFocus() { m_form.ShowCheckState(chkStock_Zero); }

// Product rows of the detail view are yellow; everything else white.
QColor StockPage::NormalRowColour(int row) const {
    // Column 1 is filled only on product rows, because breakdown lines put their label in column
    // 2. So in the detail view this test picks out the product rows.
    if (!optZNormal->isChecked() && !Sprd_Zai->GetText(1, row).isEmpty())
        return QColor(255, 255, 0);
    return QColor(255, 255, 255);
}

// ----- search, filters and views ------------------------------------------------------------

namespace {

constexpr int NormalLimit = 1000;  // rows a fill may bring unasked, normal view
constexpr int DetailLimit = 500;   // the same, detail view
constexpr int DetailWait = 30;     // detail fills above this show the wait box

// A '*' or '?' anywhere makes the text a Like pattern for StockRows::where; any other text is
// searched as one exact code.
bool isPattern(const QString& t) {
    return t.contains(QLatin1Char('*')) || t.contains(QLatin1Char('?'));
}

}  // namespace

bool StockPage::detailView() const { return optZDetail->isChecked(); }

StockRows::Labels StockPage::labels() const {
    return {g_ListIniFileIO->MainTab(0), g_ListIniFileIO->MainTab(1), g_ListIniFileIO->MasTab(1)};
}

void StockPage::txtZBarCode_KeyPress(short& KeyAscii) {
    // A key that arrives while a search still runs is ignored, so searches never nest; the wait
    // box, for example, lets events through.
    if (m_busy) return;
    KeyChkBarCode(KeyAscii);
    const QString text = txtZBarCode->text();
    // At 13 characters a further key is dropped (set to 0). Backspace (8), Enter (13) and a key
    // that replaces a selection still pass. The length checked is the one before this key.
    if (text.size() >= MaxTypedCode && KeyAscii != 8 && KeyAscii != 13 &&
        !txtZBarCode->hasSelectedText())
        KeyAscii = 0;
    // Only Enter searches, and m_busy is set only past this point, so plain typing never blocks.
    if (KeyAscii != 13) return;
    m_busy = true;
    FormLock();
    if (text.isEmpty()) {
        reset();
    } else if (text.size() <= MaxTypedCode) {
        QWidget* focus = nullptr;
        {
            // A read the disk refused is told once, in Japanese, when the search has ended.
            const ReadBoxes told(*g_DBCtl, g_ListIniFileIO->MainTab(m_page),
                                 QStringLiteral("検索"));
            focus = isPattern(text) ? patternSearch(text) : plainCode(text);
        }
        // Reached after `told` has left its scope, so a read box has already shown before finish
        // unlocks the form and sets the focus.
        return finish(focus);
    }
    FormUnlock();
    m_form.m_ZInit = true;
    m_busy = false;
}

void StockPage::cmdZKensaku_Click() {
    // The button runs exactly the Enter path, including its m_busy guard and its length checks.
    short key = 13;
    txtZBarCode_KeyPress(key);
}

void StockPage::reset() {
    setHeaders(false);
    // Empties the grid, the view buffer and m_rows together, so the size of m_rows still equals
    // MaxRows, as Sprd_Zai_Click requires.
    Sprd_Zai->setMaxRows(0);
    Sprd_Zai->SetActiveCell(4, 0);
    Sprd_Zai->SetActiveCell(1, 0);
    g_DBCtl->ViewZaiko().DataClear();
    m_rows.clear();
}

void StockPage::finish(QWidget* focus) {
    FormUnlock();
    if (focus) focus->setFocus();
    m_busy = false;
}

QWidget* StockPage::patternSearch(const QString& text) {
    DBCtl& db = *g_DBCtl;
    const bool low = chkStock_Low->isChecked(), zero = chkStock_Zero->isChecked();
    // Count first: a long list is loaded only once the user agreed.
    const DBResult n = db.TblZaiko_w().GetNum(StockRows::joinedWhere(text, low, zero));
    // A negative count means the read failed: ReadBoxes reports it, and the focus returns to the
    // code box.
    if (n < 0) return txtZBarCode;
    const bool detail = detailView();
    // Example: 600 matches ask first in the detail view (limit 500) but load without asking in the
    // normal view (limit 1000).
    if (n > (detail ? DetailLimit : NormalLimit) && ListMessages::AskManyRows(n) != vbYes) {
        m_form.m_ZInit = true;
        return nullptr;  // nothing was loaded: grid and buffer stay as they were
    }
    VwZaiko& view = db.ViewZaiko();
    view.setDoEventFlg(false);
    if (view.SelectTB(StockRows::tail(text, low, zero)) < 0) return txtZBarCode;
    // In the detail view each product needs two more queries, so the wait box appears above 30
    // products there but only above 1000 in the normal view.
    if (view.Kensu() > (detail ? DetailWait : NormalLimit)) showWaitBox();
    SprdZai_Disp();
    highlightFirstRow();
    // Sort marks appear only in the normal view with rows, since header clicks sort only there.
    setHeaders(Sprd_Zai->MaxRows() > 0 && !detail);
    m_form.m_ZInit = true;
    g_Z_Search_Now = Clock::now();
    return Sprd_Zai;
}

QWidget* StockPage::plainCode(const QString& text) {
    // A code that is already listed is selected in place rather than read again. The match ignores
    // case and skips breakdown lines, whose column 1 is empty.
    for (int r = 1; r <= Sprd_Zai->MaxRows(); ++r) {
        const QString code = Sprd_Zai->GetText(1, r);
        if (code.isEmpty() || code.toUpper() != text.toUpper()) continue;
        m_form.setEnabled(true);
        Sprd_CellMove(1, Sprd_Zai->ActiveRow(), 1, r);
        Sprd_Zai->SetActiveCell(4, r);
        Sprd_Zai->SetActiveCell(3, r);
        return Sprd_Zai;
    }
    DBCtl& db = *g_DBCtl;
    // The product must exist in Master before the stock view is asked. Only the count is used, so
    // Master's buffer is cleared at once.
    const DBResult found = db.TblMaster_w().SelectTB(whereCode(text));
    db.TblMaster_w().DataClear();
    if (found < 1) {
        if (found == 0) ListMessages::NotRegistered(g_ListIniFileIO->MasTab(0), text);
        return txtZBarCode;
    }
    VwZaiko& view = db.ViewZaiko();
    view.setDoEventFlg(true);
    // Kensu is compared with its value before the select: an unchanged count means no row was
    // added under the filters. Otherwise productBlock reads the last record, at index Kensu().
    const int before = view.Kensu();
    const DBResult r =
        view.SelectTB(StockRows::tail(text, chkStock_Low->isChecked(), chkStock_Zero->isChecked()),
                      QStringLiteral("1"));
    view.setDoEventFlg(false);
    if (r < 0) return txtZBarCode;  // the store has told why; nothing is added
    if (view.Kensu() == before) {
        // The grid keeps its rows, and so does the buffer behind them.
        ListMessages::NotApplicable(text);
        return chkStock_Low;
    }
    const int oldRow = Sprd_Zai->ActiveRow();
    // The printed list's time: the first read behind the rows shown.
    if (Sprd_Zai->MaxRows() == 0 || g_Z_Search_Now.isNull()) g_Z_Search_Now = Clock::now();
    std::vector<GridRowData> block =
        StockRows::productBlock(db, view.Kensu(), detailView(), labels());
    GridRowWriter::insert(*Sprd_Zai, 1, block);
    m_rows.insert(m_rows.begin(), std::make_move_iterator(block.begin()),
                  std::make_move_iterator(block.end()));
    // The old active row has moved down by the block's size, and its highlight moves from there to
    // row 1. Example: active row 5 and a 9-row detail block put it at row 14.
    if (oldRow > 0) Sprd_CellMove(1, oldRow + static_cast<int>(block.size()), 1, 1);
    Sprd_CellMove(1, 0, 1, 1);
    Sprd_Zai->SetActiveCell(4, 1);
    Sprd_Zai->SetActiveCell(3, 1);
    setHeaders(!detailView());
    m_form.m_ZInit = true;
    return Sprd_Zai;
}

void StockPage::showWaitBox() {
    g_WaitSyori = QStringLiteral("在庫検索");
    frm_Wait::Show();
    // Lets the wait box paint before the long fill starts.
    QCoreApplication::processEvents();
}

void StockPage::SprdZai_Disp() {
    frm_Wait* wait = frm_Wait::Loaded();
    const bool waiting = wait && wait->isVisible();
    // m_rows is replaced as a whole and the grid is refilled from it, so the two stay in step. The
    // callback moves the wait box's bar to product number i, but only while that box is showing.
    m_rows = StockRows::allRows(*g_DBCtl, detailView(), labels(), [&](int i) {
        if (waiting) wait->PrgBar->setValue(i);
    });
    GridRowWriter::fill(*Sprd_Zai, m_rows);
}

void StockPage::highlightFirstRow() {
    Sprd_CellMove(1, 1, Sprd_Zai->MaxCols(), 1);
    Sprd_Zai->SetActiveCell(4, 1);
    Sprd_Zai->SetActiveCell(3, 1);
}

// Captions come from the list settings. With marks, sortCol gets ▲ and every other column ▽,
// except columns 6 and 7, which show only '－'; columns 1 and 2 get a space after the mark.
// Example: sortCol 3 gives column 3 '▲' plus its caption and column 1 '▽ ' plus its caption. The
// default of 1 matches the buffer's order by code.
void StockPage::setHeaders(bool marks, int sortCol) {
    c_ListIniFileIO& ini = *g_ListIniFileIO;
    for (int c = 1; c <= Sprd_Zai->MaxCols(); ++c) {
        QString h = ini.SprdMainZai(c);
        if (marks) {
            const QString mark = c == sortCol ? QStringLiteral("▲") : QStringLiteral("▽");
            if (c == 6 || c == 7)
                h = QStringLiteral("－");
            else
                h = mark + (c <= 2 ? QStringLiteral(" ") : QString()) + h;
        }
        Sprd_Zai->SetText(c, 0, h);
    }
}

void StockPage::chkStock_Low_Click() {
    // Ticking the low-stock filter also ticks the zero filter. Otherwise a product at stock 0,
    // which is below its minimum, would be dropped by the ZaikoSuu <> '0' condition.
    if (chkStock_Low->isChecked()) {
        chkStock_Zero->setChecked(true);
        chkStock_Zero_LostFocus();
    }
    cmdZKensaku->setFocus();
}

void StockPage::chkStock_Zero_Click() { cmdZKensaku->setFocus(); }

void StockPage::optZNormal_Click() {
    VwZaiko& view = g_DBCtl->ViewZaiko();
    // Both views only redraw the buffer already read; with nothing read there is nothing to
    // switch.
    if (view.Kensu() < 1) return;
    FormLock();
    view.setDoEventFlg(false);
    if (view.Kensu() > NormalLimit) showWaitBox();
    SprdZai_Disp();
    highlightFirstRow();
    setHeaders(Sprd_Zai->MaxRows() > 0);
    FormUnlock();
    Sprd_Zai->setFocus();
}

void StockPage::optZDetail_Click() {
    VwZaiko& view = g_DBCtl->ViewZaiko();
    if (view.Kensu() < 1) return;
    FormLock();
    view.setDoEventFlg(false);
    // When the user declines, the form is unlocked before the normal view's button is pressed,
    // since that view's handler takes FormLock itself.
    if (view.Kensu() > DetailLimit && ListMessages::AskManyRows(view.Kensu()) != vbYes) {
        FormUnlock();
        frmMain::Press(optZNormal);
        return;
    }
    if (view.Kensu() > DetailWait) showWaitBox();
    SprdZai_Disp();
    highlightFirstRow();
    setHeaders(false);
    FormUnlock();
    Sprd_Zai->setFocus();
}

void StockPage::cmdRptZList_Click() {
    // Printing needs rows on the grid; otherwise only a box is shown.
    if (Sprd_Zai->MaxRows() < 1) {
        ListMessages::NothingToPrint(QStringLiteral("一覧印刷"));
        return;
    }
    g_Print = QStringLiteral("在庫商品 一覧");
    frmPriCheck_List dialog(m_form);
    dialog.g_Print = g_Print;
    dialog.Form_Load();
    dialog.exec();
}

void StockPage::Sprd_Zai_Click(int col, int row) {
    // Sorting runs only on a header click (row 0) in the normal view, with at least two rows and a
    // column that StockRows::sortable accepts.
    if (Sprd_Zai->MaxRows() < 2 || row != 0 || !optZNormal->isChecked() ||
        !StockRows::sortable(col))
        return;
    if (static_cast<int>(m_rows.size()) != Sprd_Zai->MaxRows()) return;  // emptied meanwhile
    FormLock();
    const int activeRow = Sprd_Zai->ActiveRow();
    // After the sort, the active product is found again by its code and the active column is kept.
    // With no active row, nothing is reselected.
    const QString code = activeRow > 0 ? Sprd_Zai->GetText(1, activeRow) : QString();
    const int activeCol = Sprd_Zai->ActiveCol();
    StockRows::sortNormal(m_rows, col);
    GridRowWriter::fill(*Sprd_Zai, m_rows);
    setHeaders(true, col);
    for (int r = 1; r <= Sprd_Zai->MaxRows(); ++r) {
        if (code.isEmpty() || Sprd_Zai->GetText(1, r) != code) continue;
        Sprd_CellMove(activeCol, r, activeCol, r);
        Sprd_Zai->SetActiveCell(activeCol, r);
        break;
    }
    FormUnlock();
}
