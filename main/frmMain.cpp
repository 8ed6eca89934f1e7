/*
 * Builds and drives the main window: a title strip, a tab widget holding two movement pages, a
 * stock page and two list pages, and a bottom row with the staff combo and command buttons.
 * Form_Load fills the partner and staff combos and counts products; the first empty or failing one
 * sets g_MasterNoData and stops loading. A tab switch goes through SSTab_Click, which asks about
 * unsaved edits on the page being left, shows the new page's title and runs that page's
 * first-visit refresh. An application-wide event filter routes Enter between grids and code boxes,
 * filters input-method text in the barcode boxes and paints focus colours.
 */
#include "main/frmMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>

#include "common/Barcode.h"
#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "common/KeyFilter.h"
#include "common/ScreenPlace.h"
#include "common/WindowCaptions.h"
#include "common/frm_ShortWait.h"
#include "main/FormParts.h"
#include "main/ListPage.h"
#include "main/MainModule.h"
#include "main/MovementPage.h"
#include "main/PeriodBoxes.h"
#include "main/RirekiCommand.h"
#include "main/ScanInterpreter.h"
#include "main/ScanRecorder.h"
#include "main/StockPage.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SerialPortDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/WindowCaptionLock.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

using FormParts::button;
using FormParts::named;

namespace {

// A box entered by Enter, Tab, a click or code selects its text; coming back from a menu or
// another window is no entry, so the user's selection and caret stay.
bool entersBox(const QEvent* event) {
    // Only ever called for FocusIn events, so the cast holds.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace

const QString& frmMain::Caption() { return WindowCaptions::Main(); }

frmMain::frmMain(QWidget* parent) : MainWindowShell(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption());
    FormFonts::Set(this, FormFonts::PGothic, 9);
    // Master finds this window by its caption for as long as the window exists.
    m_captionLock = new WindowCaptionLock(Caption(), this);

    auto* outer = new QVBoxLayout(this);
    buildTitles(outer);
    buildTabs(outer);
    buildBottom(outer);

    // The serial port device is created after the layout and kept under the name MSComm1.
    MSComm1 = named(new SerialPortDevice(this), "MSComm1");
    m_interpreter = std::make_unique<ScanInterpreter>(*this);
    connect(SSTab, &QTabWidget::currentChanged, this, &frmMain::onTabChanged);
    connect(cmdMaster, &QPushButton::clicked, this, &frmMain::cmdMaster_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmMain::CmdEnd_Click);
    connect(cmdRirekiOut, &QPushButton::clicked, this,
            [this] { RirekiCommand::cmdRirekiOut_Click(*this); });
    connect(cmdRirekiIn, &QPushButton::clicked, this,
            [this] { RirekiCommand::cmdRirekiIn_Click(*this); });
    qApp->installEventFilter(this);  // the window previews every key (Form_KeyPress)
    // Called once all pages exist, so every page's needs count towards the fixed size.
    keepOneSize();
}

// The filter is removed so the application stops sending events to a destroyed window.
frmMain::~frmMain() { qApp->removeEventFilter(this); }

// ----- layout -------------------------------------------------------------------------------

void frmMain::buildTitles(QBoxLayout* outer) {
    // Entry k is the title of tab k and of Page(k).
    static const char* const ownTitles[PageCount] = {
        "入荷商品登録画面", "出荷商品登録画面", "在庫商品一覧", "入荷商品一覧画面", "出荷商品一覧"};
    auto* strip = new QWidget;
    auto* stack = new QStackedLayout(strip);
    // StackAll keeps every band shown on top of each other; which title is seen depends only on
    // hiding the labels of all but the current page, as SSTab_Click does on each switch.
    stack->setStackingMode(QStackedLayout::StackAll);
    for (int k = 0; k < PageCount; ++k) {
        auto* band = new QWidget;
        auto* lay = new QHBoxLayout(band);
        lay->setContentsMargins(4, 2, 4, 2);
        imgTitle[k] = named(new QLabel, "imgTitle");
        lbltlfram[k] = named(new QLabel, "lbltlfram");
        lblTitle[k] = named(new QLabel(QString::fromUtf8(ownTitles[k])), "lblTitle");
        for (QWidget* w : {static_cast<QWidget*>(imgTitle[k]), static_cast<QWidget*>(lbltlfram[k]),
                           static_cast<QWidget*>(lblTitle[k])})
            w->setProperty("Index", k);
        FormFonts::Set(lblTitle[k], FormFonts::PGothic, 16, true);
        lay->addWidget(imgTitle[k]);
        lay->addWidget(lbltlfram[k]);
        lay->addWidget(lblTitle[k]);
        lay->addStretch();
        stack->addWidget(band);
        const bool current = k == 0;
        imgTitle[k]->setVisible(current);
        lbltlfram[k]->setVisible(current);
        lblTitle[k]->setVisible(current);
    }
    outer->addWidget(strip);
}

void frmMain::buildTabs(QBoxLayout* outer) {
    SSTab = named(new QTabWidget, "SSTab");
    static const char* const ownCaptions[PageCount] = {" 入荷商品 登録 ", " 出荷商品 登録 ",
                                                       " 在庫商品 一覧 ", " 入荷商品 一覧 ",
                                                       " 出荷商品 一覧 "};
    // The creation order matches Page(): receipts 0, shipments 1, stock 2, receipt list 3,
    // shipment list 4.
    Nyu = new MovementPage(*this, false);
    Syu = new MovementPage(*this, true);
    Zai = new StockPage(*this);
    NL = new ListPage(*this, false);
    SL = new ListPage(*this, true);
    for (int k = 0; k < PageCount; ++k)
        tabfram[k] = AddPageTab(SSTab, Page(k), k, QString::fromUtf8(ownCaptions[k]), 2);
    outer->addWidget(SSTab, 1);
}

// The window's one size: the form's, or more where a page needs it, whatever page shows. Taken
// with every page's layout brought up to date (a hidden page's is not), and fixed, so that no
// text or font that changes later resizes the window; it is centred again at that size.
void frmMain::keepOneSize() {
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    // A layout smaller than FormWidth by FormHeight keeps the form's size; only a page needing
    // more enlarges it.
    const QSize need = layout()->totalMinimumSize().expandedTo(QSize(FormWidth, FormHeight));
    // Resizing and recentring happen only when the size changes or the window is not yet fixed, so
    // a repeated call at the same size leaves the window where it is.
    if (need != size() || minimumSize() != maximumSize()) {
        setFixedSize(need);
        ScreenPlace::Centre(this);
    }
}

MainPage* frmMain::Page(int page) const {
    switch (page) {
        case 0:
            return Nyu;
        case 1:
            return Syu;
        case 2:
            return Zai;
        case 3:
            return NL;
        case 4:
            return SL;
        default:
            // Any index outside 0-4 gives null; CodeBox and FocusGrid check for it.
            return nullptr;
    }
}

void frmMain::buildBottom(QBoxLayout* outer) {
    auto* row = new QHBoxLayout;
    fraTantou = named(new QGroupBox, "fraTantou");
    auto* tanLay = new QHBoxLayout(fraTantou);
    lblTantou = named(new QLabel(QStringLiteral("担当者")), "lblTantou");
    cmbTantou = named(new QComboBox, "cmbTantou");
    cmbTantou->setMinimumWidth(200);
    tanLay->addWidget(lblTantou);
    tanLay->addWidget(cmbTantou);
    row->addWidget(fraTantou);
    row->addStretch();

    cmdMaster = button("cmdMaster", QStringLiteral("【基本情報 登録】 の起動"));
    cmdMaster->setToolTip(
        QStringLiteral(" 【ミルカＱＺ】を終了して、【基本情報 登録】を起動します"));
    cmdRirekiOut = button("cmdRirekiOut", QStringLiteral("履歴の保存"));
    cmdRirekiOut->setToolTip(QStringLiteral("入出荷情報の 「履歴の保存」 を行います"));
    cmdRirekiIn = button("cmdRirekiIn", QStringLiteral("履歴の読込"));
    cmdRirekiIn->setToolTip(QStringLiteral("入出荷情報の 「履歴の読込」 を行います"));
    CmdEnd = button("CmdEnd", QStringLiteral("終了します"));
    CmdEnd->setToolTip(QStringLiteral("システムを終了します"));
    for (QPushButton* b : {cmdMaster, cmdRirekiOut, cmdRirekiIn, CmdEnd}) row->addWidget(b);

    // Holds the normal button colour that buttons and rows get back.
    lblBCReference = named(new QLabel(QStringLiteral("BCReference")), "lblBCReference");
    // The label is never shown; only its palette's Button colour is read, by ReferenceColour.
    lblBCReference->setVisible(false);
    row->addWidget(lblBCReference);
    outer->addLayout(row);
}

// ----- focus colours ------------------------------------------------------------------------

QColor frmMain::ReferenceColour() const {
    return lblBCReference->palette().color(QPalette::Button);
}

void frmMain::ShowCheckState(QCheckBox* box) {
    FocusColours::ShowCheckState(box, ReferenceColour());
}

void frmMain::CmdEnd_GotFocus() { FocusColours::Enter(CmdEnd); }
void frmMain::CmdEnd_LostFocus() { FocusColours::Leave(CmdEnd, ReferenceColour()); }
void frmMain::cmdMaster_GotFocus() { FocusColours::Enter(cmdMaster); }
void frmMain::cmdMaster_LostFocus() { FocusColours::Leave(cmdMaster, ReferenceColour()); }

void frmMain::Press(QAbstractButton* button) { FormStyle::Press(button); }

// ----- loading ------------------------------------------------------------------------------

void frmMain::Form_Load(const std::function<void()>& beforeSearch) {
    // The list-page flags start true, so refreshListOrStockPage does not search on their first
    // visit; the stock page's flag starts false and is never set there, so it refreshes on each
    // visit.
    m_ChgInp = m_ChgOut = m_NInit = m_SInit = m_ZInit = g_MasterNoData = false;
    m_NLInit = m_SLInit = true;

    // Checked in this order; the first that fails hands over to Master.
    if (!loadPartners(true) || !loadPartners(false) || !loadStaff() || !loadProducts()) {
        // Combos filled by checks that passed before the failing one keep their entries.
        g_MasterNoData = true;
        return;
    }
    DateInit();
    // Runs after the period boxes are dated and before setCaptions, whose tab switches run the
    // first-visit searches.
    if (beforeSearch) beforeSearch();
    // A layout file without grid headers leaves the window's own texts.
    if (!g_ListIniFileIO->SprdMainInp(1).isEmpty()) setCaptions();
    keepOneSize();
}

void frmMain::noDataMessage(const QString& title, const QString& what, const QString& tail) {
    // The wait window is taken down before the box is shown.
    frm_ShortWait::Unload();
    MsgBox(what + QStringLiteral("\r\n\r\n") +
               QStringLiteral("　　最低でも１件は 登録して下さい。") + QStringLiteral("\r\n\r\n") +
               QStringLiteral("　　【 ミルカＱＺ 】　　を終了して") + QStringLiteral("\r\n") +
               QStringLiteral("　　【 基本情報 登録 】を起動します。") + tail,
           vbCritical | vbOKOnly, title);
}

namespace {

// Fills combos from the rows of a partner or staff query: each combo gets the rows' names,
// `codes` their codes (one more, empty, entry at the end), and the list pages' combos end in
// "（すべて）", which they show; the others show their first entry. False, with nothing
// filled, when the query found no row or failed.
template <class Table>
bool fillCodeList(Table& tb, const QString& tail, std::initializer_list<QComboBox*> plain,
                  std::initializer_list<QComboBox*> withAll, QStringList& codes) {
    tb.setDoEventFlg(true);
    const DBResult r = tb.SelectTB(tail, QString());
    const qint32 n = tb.Kensu();
    // On an empty or failed query the combos and codes are not touched and keep what they held.
    if (n < 1 || r < 1) return false;
    tb.setDoEventFlg(false);
    for (QComboBox* c : plain) c->clear();
    for (QComboBox* c : withAll) c->clear();
    codes.clear();
    for (qint32 i = 1; i <= n; ++i) {
        for (QComboBox* c : plain) c->addItem(tb.rec_Name(i));
        for (QComboBox* c : withAll) c->addItem(tb.rec_Name(i));
        codes << tb.rec_Code(i);
    }
    // codes gets n + 1 entries. With three partners, a list combo's current index 3 is "（すべて）" and
    // codes[3] is the empty code.
    codes << QString();
    for (QComboBox* c : plain) c->setCurrentIndex(0);
    for (QComboBox* c : withAll) {
        c->addItem(ScanInterpreter::All());
        c->setCurrentIndex(n);
    }
    // The buffer is emptied only after a successful fill.
    tb.DataClear();
    return true;
}

}  // namespace

bool frmMain::loadPartners(bool suppliers) {
    // Suppliers are the customers flagged NyuKyk = '1'; shipment partners those flagged SyuKyk =
    // '1'.
    const bool filled = suppliers ? fillCodeList(g_DBCtl->TblKokyaku_in(),
                                                 QStringLiteral("Where NyuKyk = '1' ORDER BY Code"),
                                                 {Nyu->cmbSaki}, {NL->cmbSaki}, g_NyuSakiCD)
                                  : fillCodeList(g_DBCtl->TblKokyaku_out(),
                                                 QStringLiteral("Where SyuKyk = '1' ORDER BY Code"),
                                                 {Syu->cmbSaki}, {SL->cmbSaki}, g_SyuSakiCD);
    if (filled) return true;
    if (suppliers)
        noDataMessage(QStringLiteral("入荷先の未登録エラー"),
                      QStringLiteral("入荷先の顧客情報が登録されていません。　　　"), QString());
    else
        noDataMessage(QStringLiteral("出荷先の未登録エラー"),
                      QStringLiteral("出荷先の顧客情報が登録されていません。　　　"), QString());
    return false;
}

bool frmMain::loadStaff() {
    if (fillCodeList(g_DBCtl->TblUsr(), QStringLiteral("ORDER BY Code"), {cmbTantou},
                     {NL->cmbTantou, SL->cmbTantou}, g_TanCD))
        return true;
    noDataMessage(QStringLiteral("担当者の未登録エラー"),
                  QStringLiteral("担当者が登録されていません。　　　"), QStringLiteral("　　　"));
    return false;
}

bool frmMain::loadProducts() {
    // The products are only counted here, so only the count is read.
    if (g_DBCtl->TblMaster().GetNum(QString()) < 1) {
        frm_ShortWait::Unload();
        const int answer =
            MsgBox(QStringLiteral("商品が登録されていません。\r\n\r\n") +
                       QStringLiteral("　　最低でも１件は 登録しないと\r\n") +
                       QStringLiteral("　　入出荷できません。\r\n\r\n") +
                       QStringLiteral("　　【 ミルカＱＺ 】　　を終了して\r\n") +
                       QStringLiteral("　　【 基本情報 登録 】を起動しますか？　　　　"),
                   vbExclamation | vbYesNo | vbDefaultButton1, QStringLiteral("商品の未登録"));
        // Yes ends loading as a hand-over; No shows the wait window again and loading goes on
        // without products.
        if (answer == vbYes) return false;
        frm_ShortWait::Show();
    }
    return true;
}

void frmMain::DateInit() {
    const QString today = Clock::today();
    for (int k = 0; k < PageCount; ++k)
        if (PeriodBoxes* p = Page(k)->Period()) p->setDates(g_BusiDt, today);
    // A "YYYYMMDD" text becomes "YYYY年MM月DD日".
    const QString label = today.left(4) + QStringLiteral("年") + today.mid(4, 2) +
                          QStringLiteral("月") + today.mid(6, 2) + QStringLiteral("日");
    for (int k = 0; k < PageCount; ++k)
        if (auto* l = qobject_cast<QLabel*>(Page(k)->TodayLabel())) l->setText(label);
}

void frmMain::setCaptions() {
    for (int k = 0; k < SSTab->count(); ++k) lblTitle[k]->setText(g_ListIniFileIO->MainLabel(k));
    // Each page is made current while its texts are set, as the window always did; the
    // switches run the first-visit refreshes of the pages.
    for (int k = 0; k < PageCount; ++k) {
        // Setting the current index raises currentChanged, so each page's first-visit refresh runs
        // here; the loop leaves page 4 current.
        SSTab->setCurrentIndex(k);
        const QString word = g_ListIniFileIO->MainTab(k);
        // A word "X" becomes " X 登録 " on pages 0 and 1 and " X 一覧 " on the others.
        SSTab->setTabText(SSTab->currentIndex(),
                          QStringLiteral(" ") + word +
                              (k <= 1 ? QStringLiteral(" 登録 ") : QStringLiteral(" 一覧 ")));
        Page(k)->SetTexts(*g_ListIniFileIO);
    }
    setGridHeaders();
}

void frmMain::setGridHeaders() {
    for (int k = 0; k < PageCount; ++k) {
        SpreadGrid* grid = Page(k)->Grid();
        // Row 0 is the header row; headers are set from column 1 up to MaxCols.
        grid->setRow(0);
        for (int c = 1; c <= grid->MaxCols(); ++c) {
            grid->setCol(c);
            grid->setText(Page(k)->GridHeader(*g_ListIniFileIO, c));
        }
    }
}

// ----- page switch --------------------------------------------------------------------------

void frmMain::onTabChanged(int index) {
    // currentChanged gives only the new index, so the page being left is remembered here for
    // SSTab_Click.
    const int previous = m_lastTab;
    m_lastTab = index;
    SSTab_Click(previous);
}

void frmMain::SSTab_Click(int PreviousTab) {
    // The window stays disabled under a wait cursor during the switch; processEvents lets both
    // take effect before the question box.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    // Cancel keeps the user on the page being left, in its grid.
    const bool stayed = UpdateChk(PreviousTab) == vbCancel;
    QCoreApplication::processEvents();

    // Read after UpdateChk, so a Cancel that set the tab back yields the page that was left.
    const int current = SSTab->currentIndex();
    for (int k = 0; k < PageCount; ++k) {
        const bool on = k == current;
        imgTitle[k]->setVisible(on);
        lbltlfram[k]->setVisible(on);
        lblTitle[k]->setVisible(on);
        tabfram[k]->setEnabled(on);
    }
    update();

    switch (current) {
        case 0:
        case 1: {
            MovementPage* page = current == 0 ? Nyu : Syu;
            QLineEdit* box = page->txtBarCode;
            // On a first visit, the search button is pressed with the grid's first cell active,
            // and Init() is then marked through its reference.
            if (!page->Init()) {
                page->Sprd->SetActiveCell(1, 1);
                Press(page->cmdKensaku);
                page->Init() = true;
            }
            setEnabled(true);
            // Focus is set only when the window is visible, so a switch made while loading sets
            // none.
            if (stayed)
                FocusGrid(current);
            else if (isVisible())
                box->setFocus();
            break;
        }
        case 2:
            refreshListOrStockPage(2, &m_ZInit, false);
            break;
        case 3:
            refreshListOrStockPage(3, &m_NLInit, true);
            break;
        case 4:
            refreshListOrStockPage(4, &m_SLInit, true);
            break;
        default:
            break;
    }
    // Runs for every page, including ones where no case matched, and pairs the override cursor set
    // at the start.
    setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Pages 2-4 refresh by Enter in their emptied code box; the typed text is kept.
void frmMain::refreshListOrStockPage(int page, bool* flag, bool setFlagHere) {
    QLineEdit* box = CodeBox(page);
    if (!*flag) {
        setEnabled(true);
        const QString kept = box->text();
        box->clear();
        short key = 13;
        CodeBoxKeyPress(page, key);
        box->setText(kept);
        // The list pages pass true so later visits skip the search; the stock page passes false
        // and searches each time.
        if (setFlagHere) *flag = true;
    }
    setEnabled(true);
    if (isVisible()) box->setFocus();
}

// Returns 0 for a page that is not a movement page or has no change; otherwise vbYes, vbNo or
// vbCancel, with m_InChk set while the question is open.
short frmMain::UpdateChk(int page) {
    m_InChk = true;
    MovementPage* p = page == 0 ? Nyu : page == 1 ? Syu : nullptr;
    if (!p || !p->Chg()) {
        m_InChk = false;
        return 0;
    }
    short answer = static_cast<short>(MsgBoxStoreQuestion(
        QStringLiteral("　　「 ") + g_ListIniFileIO->MainLabel(page) +
            QStringLiteral(" 」が変更されています。") + QStringLiteral("\r\n\r\n") +
            QStringLiteral("　　　更新を行いますか？　　　（ 戻る ： キャンセル ）　　"),
        vbQuestion | vbYesNoCancel | vbDefaultButton1, QStringLiteral("ミルカＱＺ")));
    if (answer == vbYes) {
        const bool saved = p->cmdKousin_Click();
        // The stock grid is emptied after any Yes, whether or not the update succeeded.
        Zai->Sprd_Zai->setMaxRows(0);
        // A failed update keeps its edits: the caller must not go on as if they were saved.
        if (!saved) answer = vbCancel;
    } else if (answer == vbNo) {
        // Init is cleared too, so the next visit to this page searches again.
        p->Chg() = false;
        p->Init() = false;
        p->DiscardEdits();
    }
    if (answer == vbCancel) {
        SSTab->setCurrentIndex(page);
        // The window is enabled just long enough for the grid to take focus, since a disabled
        // window's widgets cannot; SSTab_Click enables it again later.
        setEnabled(true);
        p->Sprd->setFocus();
        setEnabled(false);
    }
    m_InChk = false;
    return answer;
}

// Disabling the window took the focus from the grid that the unsaved-edit question left it
// in; once the window is enabled again the grid gets it back, which lights its current row.
void frmMain::FocusGrid(int page) {
    MainPage* p = Page(page);
    if (p && isVisible() && isEnabled()) p->Grid()->setFocus();
}

// ----- keys ---------------------------------------------------------------------------------

QLineEdit* frmMain::CodeBox(int page) const {
    MainPage* p = Page(page);
    return p ? p->CodeBox() : nullptr;
}

void frmMain::CodeBoxKeyPress(int page, short& KeyAscii) {
    if (MainPage* p = Page(page)) p->CodeBoxKeyPress(KeyAscii);
}

ScanRecorder& frmMain::Recorder() {
    // Created on first use and parented to the window.
    if (!m_recorder) m_recorder = new ScanRecorder(*g_DBCtl, *g_ListIniFileIO, this);
    return *m_recorder;
}

int frmMain::pageOfGrid(const QWidget* w) const {
    const SpreadGrid* grid = SpreadGrid::of(const_cast<QWidget*>(w));
    // -1 when the widget belongs to no page's grid.
    for (int k = 0; grid && k < PageCount; ++k)
        if (grid == Page(k)->Grid()) return k;
    return -1;
}

void frmMain::Form_KeyPress(short& KeyAscii) {
    // Only Enter (13) is handled.
    if (KeyAscii != 13) return;
    const int page = pageOfGrid(QApplication::focusWidget());
    if (page < 0) return;
    // Enter in a page's grid normally moves to that page's code box and is swallowed; when
    // m_SprdEnter is set, one Enter reaches the grid and the flag is reset.
    if (!m_SprdEnter) {
        CodeBox(page)->setFocus();
        KeyAscii = 0;  // the grid never sees this Enter
    } else {
        m_SprdEnter = false;
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            // An application filter sees a key press at every object it passes through; acting
            // only where it is delivered to this window's focus widget handles each key once.
            if (!w || w != QApplication::focusWidget() || w->window() != this) break;
            auto* ke = static_cast<QKeyEvent*>(event);
            // Zero means the key has no ASCII value, and it goes on unhandled.
            short key = KeyAsciiOf(ke);
            if (key == 0) break;
            Form_KeyPress(key);
            // A key zeroed by Form_KeyPress is swallowed before any code box handler sees it.
            if (key == 0) return true;
            for (int page = 0; page < PageCount; ++page) {
                if (w == CodeBox(page)) {
                    // The key goes to the handler of the page whose code box has focus; zeroing it
                    // swallows it.
                    CodeBoxKeyPress(page, key);
                    if (key == 0) return true;
                }
            }
            break;
        }
        case QEvent::InputMethod:
            // The recording pages' code boxes take what KeyChkCode lets through, also from
            // an input method.
            if ((w == Nyu->txtBarCode || w == Syu->txtBarCode) &&
                KeyFilter::refusesInput(w, event, KeyChkCode))
                return true;
            break;
        case QEvent::FocusIn:
            // Grids are left out of focus colouring.
            if (!w || w->window() != this || pageOfGrid(w) >= 0) break;
            if (auto* box = qobject_cast<QLineEdit*>(w); box && entersBox(event))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
            FocusColours::Enter(w);  // a check box shows it on its fill
            break;
        case QEvent::FocusOut:
            if (w && w->window() == this && pageOfGrid(w) < 0)
                FocusColours::Leave(w, ReferenceColour());
            break;
        default:
            break;
    }
    // Events not swallowed above are passed on unchanged.
    return QWidget::eventFilter(watched, event);
}

// ----- exit and hand-over -------------------------------------------------------------------

void frmMain::cmdMaster_Click() { HandOverClick(cmdMaster); }

// Unload handles closing; EndProgram holds the final steps.
void frmMain::CmdEnd_Click() { Unload(); }

int frmMain::CurrentTab() const { return SSTab->currentIndex(); }
QWidget* frmMain::EndButton() const { return CmdEnd; }
bool& frmMain::HandingOver() { return g_MasterStart; }
// The second argument is ignored; the page's grid gets the focus back.
void frmMain::FocusAfterCancel(int page, bool) { FocusGrid(page); }

void frmMain::EndProgram() {
    // The business date is stored before the port closes and the loop ends.
    MainModule::StoreBusiDt();
    g_Barcode.reset();  // closes the port
    MainModule::EndLoop();
}
