/*
 * The bill-of-materials page: it builds the source-product box, the two view options, the link
 * grid, the code box with its link toggle and the work buttons, and hands all data work to a
 * HanLinks object kept per database connection. Enter in the code box, or the search and link
 * buttons, which fake that Enter with a mode set, either chooses a source, which reads and fills
 * the grid, or links the typed code to it. The grid's hidden sixth column holds each row's
 * HanLinks buffer row, which quantity edits and deletes use to reach the buffer. m_ChgHan marks
 * quantity edits not yet updated: update clears it, delete is refused while it is set, and Discard
 * drops the edits by reading both views again.
 */
#include "master/HanPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "common/BusyWrite.h"
#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FocusFrame.h"
#include "common/FormFonts.h"
#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "common/ProductUnit.h"
#include "common/ReadBoxes.h"
#include "master/CodeRuler.h"
#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/LockedInput.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/SpreadGrid.h"
#include "platform/SpreadGridConst.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

// The plain row colour: a row that stops being current is painted back with it.
const QColor White(255, 255, 255);
// Six grid columns: number, code, name, quantity, unit, and a sixth of width 0 that layOutGrid
// hides and fill loads with the buffer row.
constexpr int Cols = 6;
// These two captions also serve as the values of m_HanMode while a button fakes Enter, and
// txtbarhan_KeyPress compares the mode against them, so each button's caption and its mode are the
// same string.
const QString Search = QStringLiteral("元商品検索");
const QString Touroku = QStringLiteral("商品の関連付け");

// A source-product box: a long text is clipped inside it and never widens it.
QLabel* framedLabel(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(120);
    // The Ignored horizontal policy is what keeps a long name from widening the box; the minimum
    // width of 120 is then its only floor.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

}  // namespace

// layOutGrid needs the grid that build creates, so the order of these two calls matters.
HanPage::HanPage(frmMaster& shell) : MasterPage(shell, frmMaster::Han) {
    build();
    layOutGrid();
}

HanPage::~HanPage() = default;

void HanPage::build() {
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    fraKansei = new QGroupBox(QStringLiteral(" 完成品 "));
    fraKansei->setObjectName(QStringLiteral("fraKansei"));
    fraKansei->setToolTip(QStringLiteral(" 元商品 "));
    auto* grid = new QGridLayout(fraKansei);
    const char* moto[3] = {"商品名", "コード", "単位"};
    lblInp = framedLabel("lblInp");
    lblCode = framedLabel("lblCode");
    lblUnit = framedLabel("lblUnit");
    QLabel* values[3] = {lblInp, lblCode, lblUnit};
    // Each caption label is paired with its value box in grid rows 0 to 2; the three labels share
    // one object name and differ only by their Index property.
    for (int i = 0; i < 3; ++i) {
        lblHanMoto[i] = new QLabel(QString::fromUtf8(moto[i]));
        lblHanMoto[i]->setObjectName(QStringLiteral("lblHanMoto"));
        lblHanMoto[i]->setProperty("Index", i);
        grid->addWidget(lblHanMoto[i], i, 0);
        grid->addWidget(values[i], i, 1);
    }
    cmdHanKensaku =
        NewButton("cmdHanKensaku", Search,
                  QStringLiteral(" 一覧の表示 ： 「バーコード入力位置」 に入力されたコードの "
                                 "「商品」 で検索します"));
    // The search button spans all three rows in column 2, beside the source boxes.
    grid->addWidget(cmdHanKensaku, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    top->addWidget(fraKansei, 1);
    fraOptMode = new QGroupBox(QStringLiteral(" 視点切り替え "));
    fraOptMode->setObjectName(QStringLiteral("fraOptMode"));
    auto* optLay = new QVBoxLayout(fraOptMode);
    const char* captions[2] = {"完成品", "中間品"};
    const char* tips[2] = {"登録されている 「中間品」 を一覧表示します",
                           "登録されている 「完成品」 を一覧表示します"};
    // Both options share one object name and differ by Index; a click passes that index to
    // OptMode_Click, and the event filter repaints them when they lose focus.
    for (int i = 0; i < 2; ++i) {
        OptMode[i] = new QRadioButton(QString::fromUtf8(captions[i]));
        OptMode[i]->setObjectName(QStringLiteral("OptMode"));
        OptMode[i]->setProperty("Index", i);
        OptMode[i]->setToolTip(QString::fromUtf8(tips[i]));
        OptMode[i]->setAutoFillBackground(true);
        OptMode[i]->installEventFilter(this);
        optLay->addWidget(OptMode[i]);
        connect(OptMode[i], &QRadioButton::clicked, this, [this, i] { OptMode_Click(i); });
    }
    // View 0 is checked at start, and links() reads this state to set the view on each call.
    OptMode[0]->setChecked(true);
    for (QRadioButton* o : OptMode) FocusColours::KeepSize(o);
    top->addWidget(fraOptMode);
    lay->addLayout(top);

    Frame_title = new QGroupBox(QStringLiteral("中間品一覧"));
    Frame_title->setObjectName(QStringLiteral("Frame_title"));
    Frame_title->setProperty("Index", 1);
    Sprd_Han = new SpreadGrid;
    Sprd_Han->setObjectName(QStringLiteral("Sprd_Han"));
    FormFonts::Set(Sprd_Han, FormFonts::PGothic, 9);  // the grid's own font, not the form's bold
    (new QVBoxLayout(Frame_title))->addWidget(Sprd_Han);
    lay->addWidget(Frame_title, 1);

    auto* bottom = new QHBoxLayout;
    fram_Brc_Han = new QGroupBox(QStringLiteral(" バーコード入力位置　　　（元商品） "));
    fram_Brc_Han->setObjectName(QStringLiteral("fram_Brc_Han"));
    auto* barLay = new QGridLayout(fram_Brc_Han);
    txtbarhan = NewCodeBox(QStringLiteral("txtbarhan"));
    txtbarhan->setToolTip(QStringLiteral(" 商品の 「コード」 を入力して下さい "));
    chkKanren = new QCheckBox(QStringLiteral("関連付け"));
    chkKanren->setObjectName(QStringLiteral("chkKanren"));
    chkKanren->setAutoFillBackground(true);
    chkKanren->installEventFilter(this);
    FocusColours::KeepSize(chkKanren);
    barLay->addWidget(txtbarhan, 0, 0);
    barLay->addWidget(chkKanren, 0, 1);
    auto* ruler = new CodeRuler(txtbarhan);
    ruler->setObjectName(QStringLiteral("lbl_Brc_Han"));
    barLay->addWidget(ruler, 1, 0);
    bottom->addWidget(fram_Brc_Han, 1);
    auto* fraKinou = new QGroupBox(QStringLiteral(" 機能 "));
    auto* kLay = new QHBoxLayout(fraKinou);
    cmdHanUpdate = NewButton("cmdHanUpdate", QStringLiteral("更　新"),
                             QStringLiteral("一覧の情報を更新します （使用数）"));
    cmdHanDelete = NewButton(
        "cmdHanDelete", QStringLiteral("削　除"),
        QStringLiteral(" 一覧より削除 ： 選択されている 「商品」 の関連付けを取り消します"));
    cmdHanTouroku =
        NewButton("cmdHanTouroku", Touroku,
                  QStringLiteral(" 一覧に追加 ： 「バーコード入力位置」 に入力されたコードの "
                                 "「商品」 を関連付けます"));
    for (QPushButton* b : {cmdHanUpdate, cmdHanDelete, cmdHanTouroku}) kLay->addWidget(b);
    for (QPushButton* b : {cmdHanKensaku, cmdHanUpdate, cmdHanDelete, cmdHanTouroku})
        b->installEventFilter(this);
    bottom->addWidget(fraKinou);
    lay->addLayout(bottom);

    connect(cmdHanKensaku, &QPushButton::clicked, this, &HanPage::cmdHanKensaku_Click);
    connect(cmdHanTouroku, &QPushButton::clicked, this, &HanPage::cmdHanTouroku_Click);
    connect(cmdHanUpdate, &QPushButton::clicked, this, &HanPage::cmdHanUpdate_Click);
    connect(cmdHanDelete, &QPushButton::clicked, this, &HanPage::cmdHanDelete_Click);
    LockedInput::ActsOnActiveRow(cmdHanDelete, Sprd_Han);
    connect(chkKanren, &QCheckBox::clicked, this, [this] {
        txtbarhan->setFocus();
        chkKanren_LostFocus();  // also when the click came without the focus
    });
    connect(Sprd_Han, &SpreadGrid::Change, this, &HanPage::Sprd_Han_Change);
    // A move with no target column (-1) repaints nothing; otherwise the row left turns white and
    // the new row takes the current-row colour.
    connect(Sprd_Han, &SpreadGrid::LeaveCell, this,
            [this](int, int row, int newCol, int newRow, bool&) {
                if (newCol == -1) return;
                paintRow(row, White);
                paintRow(newRow, ActiveRowColour(Sprd_Han));
            });
    // With the grid focused, the options are repainted to their state colours, the current row
    // takes the focus colour, and an empty grid gets the frame instead.
    connect(Sprd_Han, &SpreadGrid::GotFocus, this, [this] {
        OptMode_LostFocus(0);
        paintRow(Sprd_Han->ActiveRow(), FormStyle::FocusColour());
        showEmptyGridFocus();
    });
    connect(Sprd_Han, &SpreadGrid::LostFocus, this, [this] {
        paintRow(Sprd_Han->ActiveRow(), FormStyle::CurrentRowColour());
        showEmptyGridFocus();
    });
}

// Only column 4, the quantity, is numeric and unlocked: whole numbers between -9999999 and
// 9999999, with no decimal places.
void HanPage::layOutGrid() {
    const struct {
        const char* caption;
        double width;
    } columns[Cols] = {{"連番 ", 6.25},   {"コード ", 13.5}, {"商品名 ", 44},
                       {"使用数 ", 11.5}, {"単位 ", 7.62},   {"", 0}};
    // Redraw stays off for the whole per-column setup and is switched back on only at the end.
    Sprd_Han->setReDraw(false);
    Sprd_Han->setMaxCols(Cols);
    // The grid starts with no rows until fill loads a view.
    Sprd_Han->setMaxRows(0);
    for (int c = 1; c <= Cols; ++c) {
        Sprd_Han->setCol(c);
        Sprd_Han->setRow(-1);
        Sprd_Han->setCellType(c == 4 ? CellTypeNumber : CellTypeEdit);
        if (c == 4) {
            Sprd_Han->setTypeNumberMin(-9999999);
            Sprd_Han->setTypeNumberMax(9999999);
            Sprd_Han->setTypeNumberDecPlaces(0);
        }
        Sprd_Han->setLock(c != 4);
        Sprd_Han->setColWidth(c, columns[c - 1].width);
        if (c == 1) Sprd_Han->setColSample(c, QStringLiteral("00000"));
        if (c == 2) Sprd_Han->setColCode(c);
        if (c == 5) ProductUnit::ShowWhole(*Sprd_Han, c);
        // Only the sixth column has width 0, so only the buffer-row column is hidden.
        if (columns[c - 1].width == 0) Sprd_Han->setColHidden(true);
        // Row 0 holds the column captions; LoadCaptions replaces them with the configured ones.
        Sprd_Han->SetText(c, 0, QString::fromUtf8(columns[c - 1].caption));
    }
    Sprd_Han->setReDraw(true);
}

QWidget* HanPage::Grid() const { return Sprd_Han; }

// The option captions are the words the messages use, so once LoadCaptions has set them, the
// message words follow.
HanLinks::Words HanPage::words() const {
    return {OptMode[0]->text(), OptMode[1]->text(), g_ListIniFileIO->MasTab(0)};
}

// The page works on the program's connection of the moment (file management replaces it),
// and always in the view its options show: a link made in the other view is stored the
// wrong way round.
HanLinks& HanPage::links() {
    // A new HanLinks is built when there is none or when g_DBCtl now points elsewhere, and the old
    // one is dropped along with its chosen source. The words and the view are set again on every
    // call, so captions loaded later and a view chosen later both reach it.
    if (!m_links || m_linksDb != g_DBCtl.get()) {
        m_links = std::make_unique<HanLinks>(*g_DBCtl, words());
        m_linksDb = g_DBCtl.get();
    }
    m_links->setWords(words());
    m_links->setView(OptMode[1]->isChecked() ? 1 : 0);
    return *m_links;
}

// Only column 4's caption gets the ○ prefix; the three source labels take the captions of the
// name, code and unit columns, in the order build placed them.
void HanPage::LoadCaptions() {
    c_ListIniFileIO& ini = *g_ListIniFileIO;
    for (int c = 1; c <= Cols; ++c)
        Sprd_Han->SetText(c, 0, (c == 4 ? QStringLiteral("○ ") : QString()) + ini.SprdMasHan(c));
    lblHanMoto[0]->setText(ini.SprdMasHan(3));
    lblHanMoto[1]->setText(ini.SprdMasHan(2));
    lblHanMoto[2]->setText(ini.SprdMasHan(5));
    fraKansei->setTitle(QStringLiteral(" ") + ini.Mas_strKansei() + QStringLiteral(" "));
    OptMode[0]->setText(ini.Mas_strKansei());
    OptMode[1]->setText(ini.MasTab(1));
    setFrameTitle();
}

// View 0 names the second option's word as the list and the first as the source; view 1 swaps the
// two words and uses a different phrase.
void HanPage::setFrameTitle() {
    const QString w0 = OptMode[0]->text(), w1 = OptMode[1]->text();
    if (!OptMode[1]->isChecked())
        Frame_title->setTitle(QStringLiteral("　【 ") + w1 + QStringLiteral(" 】 一覧") +
                              QStringLiteral("　　") + QStringLiteral("（ 上の 「") + w0 +
                              QStringLiteral("」 を構成する ") + w1 + QStringLiteral(" ）　"));
    else
        Frame_title->setTitle(QStringLiteral("　【 ") + w0 + QStringLiteral(" 】 一覧") +
                              QStringLiteral("　　") + QStringLiteral("（ 上の 「") + w1 +
                              QStringLiteral("」 を構成に含む ") + w0 + QStringLiteral(" ）　"));
}

// The grid and the source labels are emptied and the shown code is cleared, but HanLinks keeps its
// chosen source.
void HanPage::emptyPage() {
    Sprd_Han->setMaxRows(0);
    lblInp->clear();
    lblCode->clear();
    lblUnit->clear();
    if (m_links) m_links->clearShown();
    showEmptyGridFocus();
}

// The page is emptied once after its init flag is cleared (Discard clears it); later showings keep
// what it shows.
void HanPage::Shown() {
    if (!shell().m_HanInit) {
        emptyPage();
        shell().m_HanInit = true;
    }
    shell().FocusRule(txtbarhan);
}

// Nothing is read when there is no HanLinks or when the connection has changed since it was built,
// because it would then belong to another connection.
void HanPage::Discard() {
    m_ChgHan = false;
    shell().m_HanInit = false;
    // The edited quantities are dropped: both views are read again, so that no later update,
    // delete or closing-up of numbers writes them, and the rows shown show what is stored.
    if (!m_links || m_linksDb != g_DBCtl.get()) return;
    // The place is taken before the reload so that the user stays on the same link afterwards.
    const Place was = place();
    links().reload();
    // An empty grid stays empty: the buffers are read again, but no rows are shown.
    if (Sprd_Han->MaxRows() == 0) return;
    fill();
    keepPlace(was);
}

// The place is the code of the current row, the row number and the column, with the column at
// least 1.
HanPage::Place HanPage::place() const {
    const int row = Sprd_Han->ActiveRow();
    return {Sprd_Han->GetText(2, row), row, std::max(1, Sprd_Han->ActiveCol())};
}

// The code is searched for first and the old row number is only a fallback: a link at row 5 that
// is now at row 3 is found at 3, and if it is gone from a 4-row grid the row is clamped to 4. An
// empty code skips the search.
void HanPage::keepPlace(const Place& p) {
    const int rows = Sprd_Han->MaxRows();
    if (rows == 0) return;
    int row = 0;
    for (int r = 1; r <= rows && row == 0 && !p.code.isEmpty(); ++r)
        if (Sprd_Han->GetText(2, r) == p.code) row = r;
    if (row == 0) row = std::clamp(p.row, 1, rows);
    paintRow(Sprd_Han->ActiveRow(), White);
    Activate(row, p.col);
    paintRow(row, ActiveRowColour(Sprd_Han));
}

// An empty grid has no current row to light: while it has the focus, a frame shows it.
void HanPage::showEmptyGridFocus() {
    const bool focused = SpreadGrid::of(QApplication::focusWidget()) == Sprd_Han;
    FocusFrame::Show(Sprd_Han, focused && Sprd_Han->MaxRows() == 0);
}

// Dropping HanLinks makes the next links() build a fresh one; any pending edit flag is dropped
// along with it.
void HanPage::ResetLists() {
    emptyPage();
    m_ChgHan = false;
    m_links.reset();
    m_linksDb = nullptr;
}

// Function letters: E searches, F and G choose a view just as a click would and repaint the
// options, H flips the link toggle, and I, J and M press update, delete and link. Any other letter
// returns false and is left to the caller.
bool HanPage::Kinou(QChar letter) {
    switch (letter.unicode()) {
        case u'E':
            cmdHanKensaku_Click();
            return true;
        case u'F':
        case u'G': {
            const int i = letter == u'F' ? 0 : 1;
            OptMode[i]->setChecked(true);
            OptMode_Click(i);
            OptMode_LostFocus(i);
            return true;
        }
        case u'H':
            chkKanren->setChecked(!chkKanren->isChecked());
            chkKanren_LostFocus();
            return true;
        case u'I':
            FormStyle::Press(cmdHanUpdate);
            return true;
        case u'J':
            FormStyle::Press(cmdHanDelete);
            return true;
        case u'M':
            FormStyle::Press(cmdHanTouroku);
            return true;
        default:
            return false;
    }
}

bool HanPage::eventFilter(QObject* watched, QEvent* event) {
    // A key the code-box filter consumes stops here and goes no further.
    if (FilterCodeBoxKey(watched, event)) return true;
    // The window gives every control its focus colours; the options and the toggle then
    // show their state.
    if (event->type() == QEvent::FocusOut) {
        if (watched == chkKanren)
            chkKanren_LostFocus();
        else if (watched == OptMode[0] || watched == OptMode[1])
            OptMode_LostFocus(0);
    }
    return MasterPage::eventFilter(watched, event);
}

// ----- code box -----------------------------------------------------------------------------

void HanPage::txtbarhan_KeyPress(short& KeyAscii) {
    // The key is first filtered, then patterns are blanked, then the length limit is applied; the
    // length is measured before the Enter test.
    KeyChkBarCode(KeyAscii);
    if (KeyAscii == '*' || KeyAscii == '?') KeyAscii = 0;  // no patterns on this page
    LimitTypedCode(txtbarhan, KeyAscii);
    const int len = static_cast<int>(txtbarhan->text().size());
    // Only Enter (13) goes on to do work; every other key just edits the box.
    if (KeyAscii != 13) return;
    FormLock();
    // Enter in an empty box empties the page, unless UpdateChk answers cancel.
    if (len == 0) {
        if (shell().UpdateChk(frmMaster::Han) != vbCancel) emptyPage();
        FormUnlock();
        return;
    }
    // A code longer than MaxTypedCode, or a cancel from UpdateChk, ends here with no message.
    if (len > MaxTypedCode || shell().UpdateChk(frmMaster::Han) == vbCancel) {
        FormUnlock();
        return;
    }
    const QString code = txtbarhan->text();
    // An empty mode means a typed Enter, so the toggle decides what happens; a button's mode
    // overrides the toggle. For example, with the toggle on, the search button still chooses a
    // source.
    if ((m_HanMode.isEmpty() && !chkKanren->isChecked()) || m_HanMode == Search) {
        chooseSource(code);
    } else if ((m_HanMode.isEmpty() && chkKanren->isChecked()) || m_HanMode == Touroku) {
        linkEntered(code);
    }
    FormUnlock();
}

// The form is unlocked before the modal box. Only LinkToggle sends the focus to the toggle; Grid,
// like CodeBox, returns it to the code box.
void HanPage::showMessage(const HanLinks::Message& m) {
    FormUnlock();
    MsgBox(m.text, vbOKOnly | vbCritical, m.title);
    if (m.focus == HanLinks::Message::Focus::LinkToggle)
        chkKanren->setFocus();
    else
        txtbarhan->setFocus();
}

void HanPage::chooseSource(const QString& code) {
    HanLinks::Message m;
    {
        // A read the disk refused is told once, in Japanese, when the look-up has ended.
        const ReadBoxes told(*g_DBCtl, g_ListIniFileIO->MasTab(1), QStringLiteral("検索"));
        m = links().chooseSource(code);
    }
    // A look-up the data store has already explained gets no box of its own; the focus simply
    // returns to the code box.
    if (m.unread) {
        FormUnlock();
        txtbarhan->setFocus();
        return;
    }
    if (m.isSet()) return showMessage(m);
    // The shell keeps the chosen source code as well.
    shell().m_MotoCode = links().motoCode();
    lblInp->setText(links().motoName());
    lblUnit->setText(links().motoUnit());
    lblCode->setText(links().motoCode());
    // Choosing the source shown already reads its lists again too.
    sourceChange();
}

// Nothing happens until a source is shown. A cancel from UpdateChk re-enables the shell and hands
// the focus back to the code box.
void HanPage::sourceChange() {
    if (lblCode->text().isEmpty()) return;
    if (shell().UpdateChk(shell().CurrentPage()) == vbCancel) {
        shell().setEnabled(true);
        txtbarhan->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Events are processed so that the wait cursor shows before the reload starts.
    QCoreApplication::processEvents();
    // The result of the reload is not checked: a view that could not be read keeps its buffer, and
    // fill shows it as it stands.
    links().reload();
    fill();
    shell().setEnabled(true);
    // The first row becomes current: the last one, current after the filling, turns white.
    if (Sprd_Han->MaxRows() > 0) {
        paintRow(Sprd_Han->ActiveRow(), White);
        Activate(1, 4);
    }
    Sprd_Han->setFocus();
    paintRow(Sprd_Han->ActiveRow(), ActiveRowColour(Sprd_Han));
    QApplication::restoreOverrideCursor();
}

void HanPage::linkEntered(const QString& code) {
    // The place is taken before the link, since a re-read refills the grid and would move the
    // current row.
    const Place was = place();
    HanLinks::Message m;
    int duplicate = 0;
    const HanLinks::LinkResult r = links().link(code, &m, &duplicate);
    // Where both views were read again, the grid shows them and its row numbers point into
    // them; a link refused or not stored leaves the user on the row they were on.
    if (links().readAgain()) {
        fill();
        if (r != HanLinks::LinkResult::Linked) keepPlace(was);
    }
    // A refusal over a duplicate lights that row and makes it current; its number is 1-based in
    // the view as read again, matching the grid that was just refilled.
    if (r == HanLinks::LinkResult::Refused) {
        if (duplicate > 0) {
            shell().setEnabled(true);
            paintRow(Sprd_Han->ActiveRow(), White);
            paintRow(duplicate, FormStyle::FocusColour());
            Activate(duplicate, 2);
            Sprd_Han->setFocus();
        }
        showMessage(m);
        // Type-ahead is dropped so that keys pressed during the box are not applied to the refused
        // link.
        LockedInput::instance().dropTypedAhead(QStringLiteral("関連付け"));
        return;
    }
    // On success the code stays selected in its box, ready for the next code to be entered.
    if (r == HanLinks::LinkResult::Linked) {
        FormUnlock();
        txtbarhan->setFocus();
        txtbarhan->selectAll();
        return;
    }
    // The code stays in its box for another try.
    tellHeld(g_ListIniFileIO->MasTab(1), QStringLiteral("関連付け"), Touroku);
}

// Another program held the data file past the wait, or a size limit stopped a write: the page
// keeps what the user did, to press `button` again.
void HanPage::tellHeld(const QString& subject, const QString& work, const QString& button) {
    // With no held cause the form stays locked here; the caller unlocks it.
    const HeldWrite::Cause cause = links().held();
    if (cause == HeldWrite::Cause::None) return;
    FormUnlock();
    HeldWrite::tell(cause, subject, work, HeldWrite::pressAgain(button),
                    HeldWrite::dataFolder(*g_DBCtl), g_DBCtl->failedErrno());
    LockedInput::instance().dropTypedAhead(work);  // the retry works on what is kept
}

// The grid shows the current view's buffer rows without reading the database. The buffer row is
// written into column 6 as a decimal and read back with toInt by the quantity edit and by delete.
void HanPage::fill() {
    const std::vector<HanLinks::Row> rows = links().rows(links().view());
    Sprd_Han->setReDraw(false);
    Sprd_Han->setMaxRows(static_cast<int>(rows.size()));
    int n = 0;
    for (const HanLinks::Row& r : rows) {
        ++n;
        Sprd_Han->SetText(1, n, r.renban);
        Sprd_Han->SetText(2, n, r.code);
        Sprd_Han->SetText(3, n, r.name);
        Sprd_Han->SetText(4, n, r.suuryou);
        Sprd_Han->SetText(5, n, r.unit);
        Sprd_Han->SetText(6, n, QString::number(r.bufferRow));
    }
    // Every row starts white, and the last row becomes current.
    if (n > 0) {
        for (int i = 1; i <= n; ++i) paintRow(i, White);
        Activate(n, 4);
        paintRow(n, ActiveRowColour(Sprd_Han));
    }
    Sprd_Han->setReDraw(true);
    showEmptyGridFocus();
}

void HanPage::paintRow(int row, const QColor& colour) { PaintGridRow(Sprd_Han, row, Cols, colour); }

void HanPage::Activate(int row, int col) { ActivateCell(Sprd_Han, row, col); }

// ----- views, toggle, buttons ---------------------------------------------------------------

void HanPage::OptMode_Click(int Index) {
    FormLock();
    // fill sets the view through links(), which reads the option state, so the check must come
    // before fill.
    OptMode[Index]->setChecked(true);  // the view follows the option
    fraKansei->setTitle(QStringLiteral(" ") + OptMode[Index]->text() + QStringLiteral(" "));
    setFrameTitle();
    fill();
    FocusColours::ShowChoice(OptMode[Index], true);
    FocusColours::ShowChoice(OptMode[1 - Index], false);
    FormUnlock();
    txtbarhan->setFocus();
    OptMode_LostFocus(Index);  // also when the click came without the focus
}

// Only options without focus are repainted: the chosen one yellow and the other in the reference
// colour. A focused option keeps the window's focus colour.
void HanPage::OptMode_LostFocus(int) {
    const int chosen = OptMode[1]->isChecked() ? 1 : 0;
    for (int i = 0; i < 2; ++i)
        if (!OptMode[i]->hasFocus())
            FocusColours::PaintBack(
                OptMode[i], i == chosen ? FocusColours::Yellow() : shell().ReferenceColour());
}

// The frame title tells the user whether Enter in the box chooses a source or adds the code to the
// list.
void HanPage::chkKanren_LostFocus() {
    const bool on = chkKanren->isChecked();
    if (!chkKanren->hasFocus()) FocusColours::ShowCheckState(chkKanren, shell().ReferenceColour());
    fram_Brc_Han->setTitle(on ? QStringLiteral(" バーコード入力位置　　　 （一覧） ")
                              : QStringLiteral(" バーコード入力位置　　　（元商品） "));
}

// An empty box does nothing. The mode is cleared after the faked Enter, so a later typed Enter
// follows the toggle again.
void HanPage::cmdHanKensaku_Click() {
    if (txtbarhan->text().isEmpty()) return;
    m_HanMode = Search;
    short key = 13;
    txtbarhan_KeyPress(key);
    m_HanMode.clear();
}

void HanPage::cmdHanTouroku_Click() {
    if (txtbarhan->text().isEmpty()) return;
    m_HanMode = Touroku;
    short key = 13;
    txtbarhan_KeyPress(key);
    m_HanMode.clear();
}

// The hidden column gives the buffer row to update. When CellInputChk returns true, the cell is
// put back from the buffer; otherwise the value is stored and the edit is flagged.
void HanPage::Sprd_Han_Change(int Col, int Row) {
    FormLock();
    try {
        if (Col == 4 && Row >= 1) {
            const qint32 k = Sprd_Han->GetText(6, Row).toInt();
            if (shell().CellInputChk(4, Row, Sprd_Han)) {
                Sprd_Han->SetText(4, Row, links().quantity(k));
            } else {
                links().setQuantity(k, Sprd_Han->cellValue(4, Row));
                m_ChgHan = true;
            }
        }
    } catch (const OrvError&) {
        // A row the buffer no longer has: the edit is dropped.
    }
    FormUnlock();
}

// Nothing is written when no edit is pending. The confirmation box is skipped while the shell's
// m_InChk is set.
void HanPage::cmdHanUpdate_Click() {
    if (!m_ChgHan) return;
    const QString tab = g_ListIniFileIO->MasTab(1);
    if (!shell().m_InChk &&
        MsgBox(QStringLiteral("「 ") + tab +
                   QStringLiteral(" 」を更新します。　　　　\r\n\r\n　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("更新の確認")) != vbYes)
        return;
    BusyWrite busy;
    try {
        // The data store, or the page, has told what could not be written; that stays to be
        // written.
        if (!links().update()) {
            tellHeld(tab, QStringLiteral("更新"), QStringLiteral("更新"));
            return;
        }
    } catch (const OrvError& e) {
        // After a raised error, the number and description are shown and the edit flag stays set.
        MsgBox(QStringLiteral("Error number: ") + QString::number(e.number()) + QLatin1Char('\r') +
                   e.description(),
               vbOKOnly | vbCritical, QStringLiteral("Storekeep"));
        return;
    }
    // The busy state is released before the completion box, so that box does not wait behind it.
    busy.release();
    MsgBox(QStringLiteral("「 ") + tab + QStringLiteral(" 」を更新しました。　　　　"),
           vbOKOnly | vbInformation, QStringLiteral("更新の完了"));
    m_ChgHan = false;
}

void HanPage::cmdHanDelete_Click() {
    if (Sprd_Han->MaxRows() <= 0) return;
    // The word is the one for the listed items: the second option's word in view 0 and the first
    // option's word in view 1.
    const QString r = links().view() == 0 ? OptMode[1]->text() : OptMode[0]->text();
    // A delete is refused while quantity edits are pending; the user must update them first.
    if (m_ChgHan) {
        MsgBox(r + QStringLiteral("が変更されています。\r\n\r\n更新した後に、削除して下さい。　　"),
               vbOKOnly | vbExclamation, r + QStringLiteral("の削除"));
        return;
    }
    if (MsgBox(QStringLiteral("「 ") + r +
                   QStringLiteral(" 」を削除します。　　　　\r\n\r\n（ 「関連付け」の取消 "
                                  "）\r\n\r\n　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("削除の確認")) != vbYes)
        return;
    const Place was = place();
    // The row is at least 1. A hidden cell that is empty or not a number gives k ≤ 0, and nothing
    // is removed.
    const qint32 k = Sprd_Han->GetText(6, std::max(1, was.row)).toInt();
    if (k <= 0) return;
    BusyWrite busy;
    const bool removed = links().remove(k);
    // Without a re-read, the grid is left exactly as it was, which matches the current view's
    // buffer, so the same row can be deleted again.
    if (!removed) {
        // The retry removes the link the user chose: the current row stays on it.
        if (links().readAgain()) {
            fill();
            keepPlace(was);
        }
        tellHeld(r, QStringLiteral("削除"), QStringLiteral("削除"));
        return;
    }
    // A successful removal refills the grid without keepPlace, so the last row becomes current.
    fill();
    busy.release();
    MsgBox(QStringLiteral("「 ") + r + QStringLiteral(" 」を削除しました。　　　　"),
           vbOKOnly | vbInformation, QStringLiteral("削除の完了"));
    m_ChgHan = false;
}
