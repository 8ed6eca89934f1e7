#include "master/frmMaster.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "common/Barcode.h"
#include "common/FocusColours.h"
#include "common/FocusFrame.h"
#include "common/FormFonts.h"
#include "common/FormPlace.h"
#include "common/FormStyle.h"
#include "common/ScreenPlace.h"
#include "common/WindowCaptions.h"
#include "master/HanPageSlot.h"
#include "master/MasterMain.h"
#include "master/MasterScanInterpreter.h"
#include "master/PartnersPage.h"
#include "master/PortPage.h"
#include "master/ProductsPage.h"
#include "master/StaffPage.h"
#include "master/frmVer.h"
#include "platform/MsgBox.h"
#include "platform/SerialPortDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/WindowCaptionLock.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

namespace {

const QColor Background(0xCC, 0xFF, 0xCC);

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A control of the window itself at its place in the window.
template <class W>
W* placed(QWidget* form, W* widget, const char* name, const QRect& where) {
    named(widget, name);
    widget->setParent(form);
    widget->setGeometry(where);
    return widget;
}

QPushButton* button(const char* name, const QString& caption, const QString& tip, double pt) {
    auto* b = named(new QPushButton(caption), name);
    b->setToolTip(tip);
    FormFonts::Set(b, FormFonts::PGothic, pt, true);
    b->setAutoFillBackground(true);
    return b;
}

struct TitleStyle {
    const char* designTitle;
    const char* designTab;
    QColor back;
    QColor text;
};

const TitleStyle Titles[frmMaster::PageCount] = {
    {"取扱商品登録画面", "　取扱商品　", QColor(255, 0, 0), QColor(255, 255, 255)},
    {"中間品登録画面", "　中間品　", QColor(0, 0, 255), QColor(255, 255, 255)},
    {"顧客情報登録画面", "　顧客情報　", QColor(255, 255, 0), QColor(0, 0, 0)},
    {"担当者登録画面", "　担当者　", QColor(255, 0, 255), QColor(0, 0, 0)},
    {"バーコード設定画面", "バーコード設定", QColor(0, 255, 255), QColor(0, 0, 0)},
};

}  // namespace

frmMaster::frmMaster(QWidget* parent) : MainWindowShell(parent) {
    setObjectName(QStringLiteral("frmMaster"));
    setWindowTitle(WindowCaptions::Master());
    // Main finds this window by its caption for as long as the window exists.
    m_captionLock = new WindowCaptionLock(WindowCaptions::Master(), this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setAutoFillBackground(true);
    FormStyle::Paint(this, QPalette::Window, Background);
    // The window's controls and pages are bold unless they name a font of their own.
    FormFonts::Set(this, FormFonts::PGothic, 9, true);

    buildTop();
    buildTabs();
    buildBottom();
    // The green is the window's own: the grids' empty header strips keep the colour they
    // have in the other programs.
    for (SpreadGrid* grid : findChildren<SpreadGrid*>())
        FormStyle::Paint(grid, QPalette::Window, QApplication::palette().color(QPalette::Window));

    MSComm1 = named(new SerialPortDevice(this), "MSComm1");
    m_interpreter = std::make_unique<MasterScanInterpreter>(*this);
    connect(SSTab_mas, &QTabWidget::currentChanged, this, &frmMaster::onTabChanged);
    connect(CmdVer, &QPushButton::clicked, this, &frmMaster::CmdVer_Click);
    connect(cmdMirk, &QPushButton::clicked, this, &frmMaster::cmdMirk_Click);
    connect(CmdBkUp, &QPushButton::clicked, this, &frmMaster::CmdBkUp_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmMaster::CmdEnd_Click);
    qApp->installEventFilter(this);  // focus colours of the buttons and code boxes
    setFixedSize(785, 552);          // 11775 x 8280 twips
    ScreenPlace::Centre(this);
}

frmMaster::~frmMaster() { qApp->removeEventFilter(this); }

// ----- layout -------------------------------------------------------------------------------

void frmMaster::buildTop() {
    for (int k = 0; k < PageCount; ++k) {
        // The picture and the coloured frame stand left of the title, in the title's colour.
        imgTitle[k] = placed(this, new QLabel, "imgTitle", FormPlace::tw(120, 105, 600, 465));
        lbltlfram[k] = placed(this, new QLabel, "lbltlfram", FormPlace::tw(720, 180, 180, 315));
        lblTitle[k] = placed(this, new QLabel(QString::fromUtf8(Titles[k].designTitle)), "lblTitle",
                             FormPlace::tw(900, 180, 3495, 315));
        lblTitle[k]->setAlignment(Qt::AlignCenter);
        FormFonts::Set(lblTitle[k], FormFonts::PMincho, 14.25, true);
        for (QLabel* l : {lbltlfram[k], lblTitle[k]}) {
            l->setAutoFillBackground(true);
            FormStyle::Paint(l, QPalette::Window, Titles[k].back);
            FormStyle::Paint(l, QPalette::WindowText, Titles[k].text);
        }
        for (QWidget* w : {static_cast<QWidget*>(imgTitle[k]), static_cast<QWidget*>(lbltlfram[k]),
                           static_cast<QWidget*>(lblTitle[k])}) {
            w->setProperty("Index", k);
            w->setVisible(k == 0);
        }
    }
    lblTabComment = placed(this, new QLabel, "lblTabComment", FormPlace::tw(4995, 240, 4275, 390));
    FormFonts::Set(lblTabComment, FormFonts::Gothic, 9);
    lblHan = placed(this, new QLabel, "lblHan", FormPlace::tw(5925, 165, 3360, 375));
    lblHan->setVisible(false);
    CmdVer = button("CmdVer", QStringLiteral("バージョン情報"),
                    QStringLiteral("バージョン情報を表示します"), 12);
    placed(this, CmdVer, "CmdVer", FormPlace::tw(9390, 105, 2235, 465));
}

void frmMaster::buildTabs() {
    SSTab_mas = placed(this, new QTabWidget, "SSTab_mas", FormPlace::tw(120, 660, 11550, 6975));
    m_pages[Products] = new ProductsPage(*this);
    m_pages[Han] = CreateHanPage(*this);
    m_pages[Partners] = new PartnersPage(*this);
    m_pages[Staff] = new StaffPage(*this);
    m_pages[Port] = new PortPage(*this);
    for (int k = 0; k < PageCount; ++k)
        tabfram[k] =
            AddPageTab(SSTab_mas, m_pages[k], k, QString::fromUtf8(Titles[k].designTab), 0);
}

void frmMaster::buildBottom() {
    cmdMirk =
        button("cmdMirk", QStringLiteral("【 ミルカＱＺ 】 の起動"),
               QStringLiteral(" 【基本情報 登録】を終了して、【ミルカＱＺ】を起動します"), 14.25);
    placed(this, cmdMirk, "cmdMirk", FormPlace::tw(690, 7680, 3750, 555));
    CmdBkUp = button("CmdBkUp", QStringLiteral("ファイル管理"),
                     QStringLiteral("ファイル管理（情報の保存・読込）を行います"), 14.25);
    placed(this, CmdBkUp, "CmdBkUp", FormPlace::tw(5235, 7680, 1920, 555));
    // Beside the file-management button, as tall as it, the text centred on its height.
    lblBkUp_Msg =
        placed(this, new QLabel(QStringLiteral("（情報の保存・読込）")), "lblBkUp_Msg", QRect());
    lblBkUp_Msg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect bkUp = CmdBkUp->geometry();
    lblBkUp_Msg->setGeometry(bkUp.right() + 5, bkUp.top(), lblBkUp_Msg->sizeHint().width(),
                             bkUp.height());
    CmdEnd = button("CmdEnd", QStringLiteral("終了します"), QStringLiteral("システムを終了します"),
                    14.25);
    placed(this, CmdEnd, "CmdEnd", FormPlace::tw(9930, 7680, 1755, 555));
    lblBCReference = named(new QLabel(this), "lblBCReference");
    lblBCReference->setVisible(false);
    FormStyle::Paint(lblBCReference, QPalette::Button,
                     QApplication::palette().color(QPalette::Button));
}

// ----- loading ------------------------------------------------------------------------------

void frmMaster::Form_Load() {
    m_HanInit = false;
    m_MotoCode.clear();
    lblHan->setText(QStringLiteral("元商品検索ボタン　　：一覧の表示\r\n") +
                    QStringLiteral("商品の関連付けボタン：一覧に追加"));
    c_ListIniFileIO& ini = *g_ListIniFileIO;
    // Without the first product header the installation's texts are missing: the design's
    // texts stay.
    if (ini.SprdMasInp(1).isEmpty()) return;
    for (int i = 0; i < PageCount; ++i) {
        lblTitle[i]->setText(ini.MasLabel(i));
        SSTab_mas->setCurrentIndex(i);
        const QString tab = ini.MasTab(i);
        SSTab_mas->setTabText(SSTab_mas->currentIndex(),
                              i < Port ? QStringLiteral("　") + tab + QStringLiteral("　")
                                       : tab + QStringLiteral("設定"));
    }
    for (MasterPage* p : m_pages) p->LoadCaptions();
}

// ----- page switch --------------------------------------------------------------------------

int frmMaster::CurrentPage() const { return SSTab_mas->currentIndex(); }

void frmMaster::onTabChanged(int index) {
    const int previous = m_lastTab;
    m_lastTab = index;
    SSTab_Click(previous);
}

void frmMaster::showPageTitle(int current) {
    for (int k = 0; k < PageCount; ++k) {
        const bool on = k == current;
        imgTitle[k]->setVisible(on);
        lbltlfram[k]->setVisible(on);
        lblTitle[k]->setVisible(on);
        tabfram[k]->setEnabled(on);
    }
    lblTabComment->setVisible(false);
    lblHan->setVisible(false);
    update();
}

void frmMaster::SSTab_Click(int PreviousTab) {
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    UpdateChk(PreviousTab);
    QCoreApplication::processEvents();

    const int current = CurrentPage();
    showPageTitle(current);
    if (current >= 0 && current < PageCount) {
        MasterPage* p = page(current);
        const QString comment = p->TabComment();
        lblTabComment->setText(comment);
        lblTabComment->setVisible(!comment.isEmpty());
        lblHan->setVisible(current == Han);
        p->Shown();
    }
    setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmMaster::FocusRule(QLineEdit* box) {
    // After Cancel at the unsaved-edit question the grid takes the focus as the window is
    // enabled; the code box stays usable but does not take it.
    const bool stayed = !m_stayOn.isNull();
    setEnabled(true);
    if (box && !stayed && isVisible()) box->setFocus();
}

short frmMaster::UpdateChk(int pageNo) {
    m_InChk = true;
    short answer = 0;
    if (pageNo >= 0 && pageNo < Port && page(pageNo)->Changed()) {
        MasterPage* p = page(pageNo);
        answer = static_cast<short>(MsgBoxStoreQuestion(
            QStringLiteral("　　「 ") + g_ListIniFileIO->MasTab(pageNo) +
                QStringLiteral(" 」が変更されています。\r\n\r\n") +
                QStringLiteral("　　　更新を行いますか？　　　（ 戻る ： キャンセル ）　　"),
            vbYesNoCancel | vbQuestion | vbDefaultButton1, QStringLiteral("基本情報 登録")));
        if (answer == vbYes) {
            p->RunUpdate();
            // An update that failed keeps its edits: the caller must not go on as if they were
            // saved, so the user stays on the page as after Cancel.
            if (p->Changed()) answer = vbCancel;
        } else if (answer == vbNo) {
            p->Discard();
        }
        if (answer == vbCancel) {
            if (CurrentPage() != pageNo) SSTab_mas->setCurrentIndex(pageNo);
            setEnabled(true);
            if (QWidget* grid = p->Grid()) grid->setFocus();
            setEnabled(false);
            // Disabling the window took that focus away again: the caller's enabling gives it.
            m_stayOn = p->Grid();
        }
    }
    m_InChk = false;
    return answer;
}

bool frmMaster::CellInputChk(int col, int row, SpreadGrid* grid) {
    grid->setCol(col);
    grid->setRow(row);
    if (!grid->Text().isEmpty()) return false;
    MsgBox(QStringLiteral("入力されていない項目があります。　　　\r\n\r\n") +
               QStringLiteral("必ず、入力して下さい。"),
           vbCritical | vbOKOnly, QStringLiteral("未入力エラー"));
    grid->setAction(ActionActiveCell);
    return true;
}

// ----- buttons ------------------------------------------------------------------------------

QColor frmMaster::ReferenceColour() const {
    return lblBCReference->palette().color(QPalette::Button);
}

void frmMaster::ButtonLostFocus(QWidget* b) { FocusColours::PaintBack(b, ReferenceColour()); }

void frmMaster::CmdVer_Click() { frmVer::ShowModal(this); }

void frmMaster::cmdMirk_Click() { HandOverClick(cmdMirk); }

void frmMaster::CmdEnd_Click() {
    m_endPressed = true;
    Unload();
    m_endPressed = false;
}

int frmMaster::CurrentTab() const { return CurrentPage(); }
QWidget* frmMaster::EndButton() const { return CmdEnd; }
bool& frmMaster::HandingOver() { return g_MainStart; }

// A quit asked by the exit button leaves the focus on it; the window's close and the way over
// leave it where the question put it, on the grid.
void frmMaster::FocusAfterCancel(int, bool exiting) {
    if (exiting && m_endPressed) CmdEnd->setFocus();
}

void frmMaster::EndProgram() {
    g_Barcode.reset();  // closes the port
    MasterMain::EndLoop();
}

// ----- focus colours ------------------------------------------------------------------------

bool frmMaster::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || SpreadGrid::of(w)) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        auto* box = qobject_cast<QLineEdit*>(w);
        // Coming back from a menu or another window is no entry into the box: its selection
        // stays as the user left it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (box && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            QTimer::singleShot(0, box, [box] {
                box->setCursorPosition(0);
                box->selectAll();
            });
        }
        FocusColours::Enter(w);
        // A list's own focus mark is too faint to find: it gets a frame.
        if (auto* list = qobject_cast<QComboBox*>(w)) FocusFrame::Show(list, true);
    } else if (event->type() == QEvent::FocusOut) {
        FocusColours::Leave(w, ReferenceColour());
        if (auto* list = qobject_cast<QComboBox*>(w)) FocusFrame::Show(list, false);
    }
    return QWidget::eventFilter(watched, event);
}

void frmMaster::changeEvent(QEvent* event) {
    MainWindowShell::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !isEnabled() || !m_stayOn) return;
    QWidget* grid = m_stayOn;
    m_stayOn = nullptr;
    if (grid->isVisible() && grid->isEnabled()) grid->setFocus(Qt::OtherFocusReason);
}
