/*
 * Builds and runs one of two list pages, shipping or receiving, chosen by the constructor flag: a
 * filter frame (product code, partner, staff, period, summary box) over a grid. A search checks
 * the period, loads rows through m_list into m_rows, writes them with GridRowWriter and records
 * the filters in a snapshot. Header clicks sort m_rows, refill the grid and put the cursor back on
 * the product that was active. Sorting and the voucher hand-off, which only the shipping page has,
 * need m_rows to match the grid's row count.
 */
#include "main/ListPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>

#include "common/Check_Csv.h"
#include "common/FormLock.h"
#include "common/ReadBoxes.h"
#include "common/frm_Wait.h"
#include "main/FormParts.h"
#include "main/GridLayout.h"
#include "main/GridRowWriter.h"
#include "main/ListMessages.h"
#include "main/MainModule.h"
#include "main/PeriodBoxes.h"
#include "main/ScanInterpreter.h"
#include "main/VoucherHandoff.h"
#include "main/frmMain.h"
#include "main/frmPriCheck_List.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/WhereCode.h"

using FormParts::button;
using FormParts::named;

ListPage::ListPage(frmMain& form, bool shipping)
    : MainPage(form, shipping ? 4 : 3), m_shipping(shipping), m_list(shipping) {
    auto* lay = new QVBoxLayout(this);

    fraWhere = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品 明細 表示条件 ")
                                            : QStringLiteral(" 入荷商品 明細 表示条件 ")),
                     shipping ? "fraSLWhere" : "fraNLWhere");
    auto* rows = new QVBoxLayout(fraWhere);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    fraBarCode = named(new QGroupBox(QStringLiteral(" 商品コード入力位置 ")),
                       shipping ? "fraSLBarCode" : "fraNLBarCode");
    txtBarCode = named(new QLineEdit, shipping ? "txtSLBarCode" : "txtNLBarCode");
    txtBarCode->setFixedWidth(200);
    (new QVBoxLayout(fraBarCode))->addWidget(txtBarCode);
    lblSyouhin_M =
        named(new QLabel(QStringLiteral("商品名")), shipping ? "lblSLSyouhin_M" : "lblNLSyouhin_M");
    lblSyouhin =
        FormParts::dataLabel(shipping ? "lblSLSyouhin" : "lblNLSyouhin", ScanInterpreter::All());
    lblSaki = named(new QLabel(shipping ? QStringLiteral("出荷先") : QStringLiteral("入荷先")),
                    shipping ? "lblSLSaki" : "lblNLSaki");
    cmbSaki = named(new QComboBox, shipping ? "cmbSLSaki" : "cmbNLSaki");
    lblTantou =
        named(new QLabel(QStringLiteral("担当者")), shipping ? "lblSLTantou" : "lblNLTantou");
    cmbTantou = named(new QComboBox, shipping ? "cmbSLTantou" : "cmbNLTantou");
    chkSum = FormParts::checkBox(shipping ? "chkSLSum" : "chkNLSum",
                                 QStringLiteral("商品で集計して表示"));
    period = new PeriodBoxes(shipping ? QStringLiteral("SL") : QStringLiteral("NL"), this);
    cmdKensaku = button(shipping ? "cmdSLKensaku" : "cmdNLKensaku", QStringLiteral("検　索"));
    period->setSuccessor(cmdKensaku);
    cmdRptList = button(shipping ? "cmdRptSList" : "cmdRptNList", QStringLiteral("一覧印刷"));

    cmbSaki->setMinimumWidth(240);
    cmbTantou->setMinimumWidth(180);
    row1->addWidget(fraBarCode);
    row1->addWidget(lblSyouhin_M);
    row1->addWidget(lblSyouhin, 1);
    row2->addWidget(lblSaki);
    row2->addWidget(cmbSaki);
    row2->addSpacing(24);
    row2->addWidget(lblTantou);
    row2->addWidget(cmbTantou);
    row2->addStretch();
    row3->addWidget(period->block());
    row3->addWidget(chkSum);
    row3->addWidget(cmdKensaku);
    row3->addWidget(cmdRptList);
    row3->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    rows->addLayout(row3);
    lay->addWidget(fraWhere);

    fraList = named(new QGroupBox(shipping ? QStringLiteral(" 出荷商品明細 ")
                                           : QStringLiteral(" 入荷商品明細 ")),
                    shipping ? "fraOutList" : "fraInpList");
    Sprd = FormParts::grid(shipping ? "Sprd_OutHyou" : "Sprd_InHyou");
    (new QVBoxLayout(fraList))->addWidget(Sprd);
    lay->addWidget(fraList, 1);

    // Only the shipping page gets the voucher controls; the clicked connection below is made only
    // when the button exists.
    if (shipping) {
        auto* voucher = new QHBoxLayout;
        imgInvoxaExe = named(new QLabel, "imgInvoxaExe");
        cmdInvoxaExe = button("cmdInvoxaExe", QStringLiteral("伝　票"));
        lblInvoxaExe = named(new QLabel, "lblInvoxaExe");
        voucher->addWidget(imgInvoxaExe);
        voucher->addWidget(cmdInvoxaExe);
        voucher->addWidget(lblInvoxaExe);
        row1->addLayout(voucher);
    }
    buildGrid();
    attachGrid(Sprd);

    connect(cmdKensaku, &QPushButton::clicked, this, &ListPage::cmdKensaku_Click);
    connect(cmdRptList, &QPushButton::clicked, this, &ListPage::cmdRptList_Click);
    connect(Sprd, &SpreadGrid::Click, this, &ListPage::Sprd_Click);
    if (cmdInvoxaExe)
        connect(cmdInvoxaExe, &QPushButton::clicked, this, &ListPage::cmdInvoxaExe_Click);
    // The filter routes Enter from the partner combo to staff and from staff to the search button.
    cmbSaki->installEventFilter(this);
    cmbTantou->installEventFilter(this);
}

void ListPage::buildGrid() {
    using namespace GridLayout;
    // The shipping grid has 14 columns, good and faulty returns in 10 and 11; the receiving one
    // has 13, one return column in 10. In both, the last column is hidden and has no header.
    if (m_shipping)
        apply(Sprd,
              {dateText(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
               number(7.5, Amount), number(8.75, Amount), code(14), text(12), number(11, Amount),
               number(11, Amount), unit(8), text(20), hidden()},
              {"出荷日", "商品名", "出荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
               "担当者 ", "良品返品 ", "不良返品 ", "単位 ", "備考 "});
    else
        apply(Sprd,
              {dateText(10.5), text(27.5), text(14.88), number(7.5, Amount), number(7.5, Amount),
               number(7.5, Amount), number(8.75, Amount), code(14), text(12), number(9, Amount),
               unit(8), text(20), hidden()},
              {"入荷日 ", "商品名", "入荷先 ", "単価 ", "数量 ", "値引き ", "合計 ", "コード ",
               "担当者 ", "返却数 ", "単位 ", "備考 "});
}

void ListPage::SetTexts(c_ListIniFileIO& ini) {
    const QString tab = ini.MainTab(m_page);
    const QString open = QStringLiteral(" 【 ");
    fraWhere->setTitle(open + tab + QStringLiteral(" 】 明細 表示条件 "));
    fraList->setTitle(open + tab + QStringLiteral(" 】 明細 "));
    // Labels take grid headers 2, 3 and 9 (product name, partner, staff), so a renamed column in
    // the list ini renames its filter label too.
    lblSyouhin_M->setText(GridHeader(ini, 2));
    lblSaki->setText(GridHeader(ini, 3));
    lblTantou->setText(GridHeader(ini, 9));
}

QString ListPage::GridHeader(c_ListIniFileIO& ini, int col) const {
    return m_shipping ? ini.SprdMainOutHyou(col) : ini.SprdMainInHyou(col);
}

// Subtotal rows yellow, the grand total light green, every other row white.
QColor ListPage::NormalRowColour(int row) const {
    // Only these exact texts in column 1 colour a row; any other text, dates included, gives
    // white.
    const QString first = Sprd->GetText(1, row);
    if (first == QStringLiteral("　　小計")) return QColor(255, 255, 0);
    if (first == QStringLiteral("　　合計")) return QColor(128, 255, 128);
    return QColor(255, 255, 255);
}

// ----- product box, combos ------------------------------------------------------------------

namespace {

constexpr int SizeLimit = 1000;  // rows a search may bring unasked
constexpr int DetailWait = 500;  // detail fills above this show the wait box

const QString& all() { return ScanInterpreter::All(); }

void chooseAll(QComboBox* combo) {
    // Without an All entry, the combo's choice is left as it was.
    const int i = combo->findText(all(), Qt::MatchExactly);
    if (i >= 0) combo->setCurrentIndex(i);
}

}  // namespace

QStringList ListPage::titles() const {
    QStringList t;
    // Entry 0 is empty so that entry c matches 1-based grid column c; e.g. entry 8 is the code
    // header.
    for (int c = 0; c <= m_list.cols(); ++c)
        t << (c == 0 ? QString() : GridHeader(*g_ListIniFileIO, c));
    return t;
}

bool ListPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == cmbSaki) cmbTantou->setFocus();
            // The key press is still passed on to MainPage after focus moves.
            if (watched == cmbTantou) cmdKensaku->setFocus();
        }
    }
    return MainPage::eventFilter(watched, event);
}

void ListPage::txtBarCode_KeyPress(short& KeyAscii) {
    // KeyChkBarCode may zero KeyAscii first; a full box then refuses further characters except
    // backspace, Enter and typing over a selection.
    KeyChkBarCode(KeyAscii);
    const QString text = txtBarCode->text();
    if (text.size() >= MaxTypedCode && KeyAscii != 8 && KeyAscii != 13 &&
        !txtBarCode->hasSelectedText())
        KeyAscii = 0;
    // Only Enter acts, and not on a text longer than MaxTypedCode; an empty box resets every
    // filter, anything else is looked up.
    if (KeyAscii != 13 || text.size() > MaxTypedCode) return;
    // resetPage, and each path of chooseProduct, calls FormUnlock to match this lock.
    FormLock();
    if (text.isEmpty()) {
        resetPage();
    } else {
        chooseProduct(text);
    }
}

void ListPage::resetPage() {
    m_Code.clear();
    lblSyouhin->setText(all());
    chooseAll(cmbSaki);
    chooseAll(cmbTantou);
    chkSum->setChecked(false);
    setPlainHeaders();
    Sprd->setMaxRows(0);
    m_rows.clear();
    Sprd->SetActiveCell(3, 0);
    Sprd->SetActiveCell(1, 0);
    FormUnlock();
    cmdKensaku->setFocus();
}

void ListPage::chooseProduct(const QString& t) {
    // A lone * means every product; text with * or ? is kept as a pattern without a master
    // look-up; only a plain code is checked against the master.
    if (t == QStringLiteral("*")) {
        lblSyouhin->setText(all());
        m_Code = t;
    } else if (t.contains(QLatin1Char('*')) || t.contains(QLatin1Char('?'))) {
        lblSyouhin->setText(t);
        m_Code = t;
    } else {
        TBMaster& master = g_DBCtl->TblMaster_w();
        DBResult n = 0;
        {
            // A read the disk refused is told once, in Japanese, when the look-up has ended.
            const ReadBoxes told(*g_DBCtl, g_ListIniFileIO->MainTab(m_page),
                                 QStringLiteral("検索"));
            n = master.SelectTB(whereCode(t));
        }
        // The name is read before DataClear is called on the master.
        const QString name = n > 0 ? master.rec_Name(1) : QString();
        master.DataClear();
        if (n <= 0) {
            // The previous product filter stays in force.
            if (n == 0) ListMessages::NotRegistered(g_ListIniFileIO->MasTab(0), t);
            FormUnlock();
            txtBarCode->setFocus();
            return;
        }
        lblSyouhin->setText(name);
        m_Code = t;
    }
    FormUnlock();
    cmdKensaku->setFocus();
}

// ----- search -------------------------------------------------------------------------------

void ListPage::cmdKensaku_Click() {
    // m_KensakuFlg blocks re-entry, e.g. a second click delivered while processEvents runs under
    // the wait box; each return clears it.
    if (m_KensakuFlg) return;
    m_KensakuFlg = true;
    FormLock();
    if (!period->DateFromToChk(&m_form)) {
        FormUnlock();
        m_KensakuFlg = false;
        return;
    }
    Sprd->setReDraw(false);
    Kensaku();
    Sprd->setReDraw(true);
    FormUnlock();
    // With no rows the headers lose their sort marks and focus returns to the code box.
    if (Sprd->MaxRows() > 0) {
        Sprd->setFocus();
    } else {
        setPlainHeaders();
        txtBarCode->setFocus();
    }
    m_KensakuFlg = false;
}

void ListPage::Kensaku() {
    const QStringList& partners = m_shipping ? g_SyuSakiCD : g_NyuSakiCD;
    MovementList::Filter f{period->from(), period->to(), lblSyouhin->text(), m_Code, {}, {}};
    // Combo index i selects code list entry i, so combo order must match g_SyuSakiCD, g_NyuSakiCD
    // or g_TanCD; value() gives an empty string for an out-of-range index.
    if (cmbSaki->currentText() != all()) f.partner = partners.value(cmbSaki->currentIndex());
    if (cmbTantou->currentText() != all()) f.staff = g_TanCD.value(cmbTantou->currentIndex());
    const bool summary = chkSum->isChecked();
    // The query buffers are cleared whether or not rows were filled.
    if (!loadRows(summary, m_list.tail(f))) {
        m_list.clearBuffers(*g_DBCtl);
        return;
    }
    m_list.clearBuffers(*g_DBCtl);
    Sprd_CellMove(Sprd->ActiveCol(), Sprd->ActiveRow(), 1, 1);
    Sprd->SetActiveCell(3, 1);
    Sprd->SetActiveCell(1, 1);
    // Headers are set only after a successful fill, marking which columns sort.
    setSearchHeaders(summary);
}

// Loads and fills; false when nothing was filled (no rows, a refused question, a failed query).
bool ListPage::loadRows(bool summary, const QString& tail) {
    DBCtl& db = *g_DBCtl;
    DBResult n = 0;
    {
        const ReadBoxes told(db, g_ListIniFileIO->MainTab(m_page), QStringLiteral("検索"));
        n = summary ? m_list.loadSummary(db, tail) : m_list.loadDetail(db, tail);
    }
    // A negative count leaves both the grid and m_rows untouched.
    if (n < 0) return false;  // the store has told why; the grid stays as it was
    if (n == 0) {
        emptyGrid();
        return false;
    }
    // Above 1000 rows the user must answer yes: 1500 rows asks, 1000 does not.
    if (n > SizeLimit && ListMessages::AskManyRows(n) != vbYes) return false;
    const QString word = (m_shipping ? QStringLiteral("出荷一覧") : QStringLiteral("入荷一覧")) +
                         (summary ? QStringLiteral("集計") : QStringLiteral("明細"));
    // The wait box shows for summaries over 1000 rows and details over 500; processEvents lets it
    // paint before the long fill.
    if (n > (summary ? SizeLimit : DetailWait)) {
        g_WaitSyori = word;
        frm_Wait::Show();
        QCoreApplication::processEvents();
    }
    if (m_shipping) {
        // Customer code and staff for the voucher hand-off are fixed here at fill time; with All
        // chosen for staff, the main form's staff combo is used.
        m_SLSakiCode = g_SyuSakiCD.value(cmbSaki->currentIndex());
        m_SLTantouName = cmbTantou->currentText() == all() ? m_form.cmbTantou->currentText()
                                                           : cmbTantou->currentText();
    }
    frm_Wait* wait = frm_Wait::Loaded();
    // Progress reaches the bar only when the wait box is loaded and visible.
    const bool waiting = wait && wait->isVisible();
    const auto progress = [&](int i) {
        if (waiting) wait->PrgBar->setValue(i);
    };
    // All is passed to the summary as an empty partner or staff.
    const QString partner = cmbSaki->currentText() == all() ? QString() : cmbSaki->currentText();
    const QString staff = cmbTantou->currentText() == all() ? QString() : cmbTantou->currentText();
    m_rows = summary ? m_list.summaryRows(db, partner, staff, progress)
                     : m_list.detailRows(db, titles(), progress);
    GridRowWriter::fill(*Sprd, m_rows);
    takeSnapshot(summary);
    return true;
}

void ListPage::takeSnapshot(bool summary) {
    // The snapshot holds the filters as the boxes stood when the grid was filled, not as they are
    // later edited.
    m_snapshot = {period->yyyy_F->text(),   period->mm_F->text(),
                  period->dd_F->text(),     period->yyyy_T->text(),
                  period->mm_T->text(),     period->dd_T->text(),
                  cmbSaki->currentText(),   lblSyouhin->text(),
                  cmbTantou->currentText(), summary};
}

void ListPage::emptyGrid() {
    Sprd->SetActiveCell(3, Sprd->ActiveRow());
    Sprd->SetActiveCell(1, Sprd->ActiveRow());
    Sprd->setMaxRows(0);
    m_rows.clear();
}

// ----- headers ------------------------------------------------------------------------------

void ListPage::setPlainHeaders() {
    const QStringList t = titles();
    // value(c) gives an empty header for any column beyond the titles list.
    for (int c = 1; c <= Sprd->MaxCols(); ++c) Sprd->SetText(c, 0, t.value(c));
}

void ListPage::setSearchHeaders(bool summary) {
    const QStringList h = titles();
    // ▲ marks the sort column, ▽ other sortable columns, － the columns that do not sort in a
    // summary.
    const QString up = QStringLiteral("▲ "), down = QStringLiteral("▽ "),
                  downTight = QStringLiteral("▽"), none = QStringLiteral("－");
    const int remarks = m_list.remarksCol();
    auto set = [&](int c, const QString& text) { Sprd->SetText(c, 0, text); };
    if (summary) {
        set(1, none);
        set(2, up + h[2]);
        set(3, h[3]);
        for (int c : {5, 7, 10}) set(c, downTight + h[c]);
        if (m_shipping) set(11, downTight + h[11]);
        set(8, down + h[8]);
        set(9, h[9]);
        set(remarks, none);
    } else {
        set(1, up + h[1]);
        for (int c : {2, 3, 8, 9}) set(c, down + h[c]);
        for (int c : {5, 7, 10}) set(c, h[c]);
        if (m_shipping) set(11, h[11]);
        set(remarks, h[remarks]);
    }
}

void ListPage::setSortHeaders(bool summary, int sortCol) {
    const QStringList h = titles();
    // The record column and any after it keep their header text; summaries use the spaced mark on
    // column 2 and the tight one on other summary-sortable columns.
    for (int c = 1; c < m_list.recordCol(); ++c) {
        QString text = h[c];
        if (summary && (c == 1 || c == m_list.remarksCol()))
            text = QStringLiteral("－");
        else if (summary ? c == 2 : MovementList::sortableDetail(c))
            text = (c == sortCol ? QStringLiteral("▲ ") : QStringLiteral("▽ ")) + h[c];
        else if (summary && m_list.sortableSummary(c))
            text = (c == sortCol ? QStringLiteral("▲") : QStringLiteral("▽")) + h[c];
        Sprd->SetText(c, 0, text);
    }
}

// ----- sort ---------------------------------------------------------------------------------

void ListPage::Sprd_Click(int Col, int Row) {
    // Only header clicks (row 0) sort, and only with two or more rows.
    if (Row != 0 || Sprd->MaxRows() < 2) return;
    if (static_cast<int>(m_rows.size()) != Sprd->MaxRows()) return;  // emptied meanwhile
    FormLock();
    const int activeCol = Sprd->ActiveCol(), activeRow = Sprd->ActiveRow();
    // The active row's code (column 8) and first cell are saved so the cursor can return to the
    // same product after sorting.
    const QString code = activeRow > 0 ? Sprd->GetText(8, activeRow) : QString();
    const QString first = activeRow > 0 ? Sprd->GetText(1, activeRow) : QString();
    // A summary is recognised by the － that the header setters write into header column 1.
    const bool summary = Sprd->GetText(1, 0) == QStringLiteral("－");
    const bool sorted =
        summary ? m_list.sortSummary(m_rows, Col) : m_list.sortDetail(m_rows, Col, titles());
    if (sorted) {
        Sprd->setReDraw(false);
        GridRowWriter::fill(*Sprd, m_rows);
        setSortHeaders(summary, Col);
        // A summary's first cell is no date, so only the code is matched there.
        findRow(code, summary ? QString() : first, activeCol);
        Sprd->setReDraw(true);
    }
    FormUnlock();
}

// The row of the product that was active (in a detail list, of the same date).
void ListPage::findRow(const QString& code, const QString& first, int col) {
    // A 10-character text with / at index 4 counts as a date, and only then must column 1 match
    // too. The first matching row wins; with none, the active cell stays where it was.
    const bool date = first.size() == 10 && first[4] == QLatin1Char('/');
    for (int r = 1; r <= Sprd->MaxRows(); ++r) {
        if (Sprd->GetText(8, r) != code) continue;
        if (date && Sprd->GetText(1, r) != first) continue;
        Sprd_CellMove(col, r, col, r);
        Sprd->SetActiveCell(col, r);
        return;
    }
}

// ----- printing and hand-off ----------------------------------------------------------------

void ListPage::cmdRptList_Click() {
    if (Sprd->MaxRows() < 1) {
        ListMessages::NothingToPrint(QStringLiteral("一覧印刷"));
        return;
    }
    // g_Print names the list for the print dialog, set both globally and on the dialog itself.
    g_Print = m_shipping ? QStringLiteral("出荷商品 一覧") : QStringLiteral("入荷商品 一覧");
    frmPriCheck_List dialog(m_form);
    dialog.g_Print = g_Print;
    dialog.Form_Load();
    dialog.exec();
}

void ListPage::cmdInvoxaExe_Click() {
    // A grid out of step with m_rows counts as empty, so rows the grid does not show are never
    // handed off.
    const bool empty = Sprd->MaxRows() < 1 || static_cast<int>(m_rows.size()) != Sprd->MaxRows();
    const auto refused =
        VoucherHandoff::refusal(empty, m_SLSakiCode, g_ListIniFileIO->SprdMainOutHyou(3));
    // With no customer from the last fill, focus goes to the customer combo; any outcome other
    // than Started stops the hand-off.
    if (refused == VoucherHandoff::Outcome::NoCustomer) cmbSaki->setFocus();
    if (refused != VoucherHandoff::Outcome::Started) return;
    FormLock();
    // The customer and staff recorded at the last fill are used, not the combos' current choice.
    VoucherHandoff::handOff(*g_DBCtl, *g_RptIniFileIO, g_IniFileIO->OrvPath(), m_rows, titles(),
                            m_SLSakiCode, m_SLTantouName);
    FormUnlock();
}
