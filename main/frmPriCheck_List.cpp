/*
 * Collects a page range for printing the stock, receiving or shipping list of the main window and
 * runs the print. Form_Load works out the list from g_Print, looks up the grid behind that page,
 * and sets the range to 1 up to the list's page count. CmdOK_Click repairs the range and fixes A4
 * landscape before asking for a printer. It then calls printList, which builds the layout and
 * header and hands the grid's rows to ListPrintRun::print. restore puts the dialog back to idle
 * whenever the run stops early. Scanner data reaches the dialog through BarEtc, which presses the
 * same two buttons a click would.
 */
#include "main/frmPriCheck_List.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FormFocus.h"
#include "common/FormFonts.h"
#include "common/FormPlace.h"
#include "common/FormStyle.h"
#include "common/KeyFilter.h"
#include "common/PrintRun.h"
#include "common/Printer_Properties.h"
#include "common/ScreenPlace.h"
#include "main/ListPage.h"
#include "main/MainModule.h"
#include "main/StockPage.h"
#include "main/frmMain.h"
#include "platform/PrintDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/WinPaths.h"
#include "settings/IniFile.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

using FormPlace::place;
using FormPlace::tw;

namespace {

// A fixed caption in bold 12-point PGothic, the style shared by the page-range labels and the
// printer notes.
QLabel* fixedLabel(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
    QLabel* l = place<QLabel>(parent, name, where);
    l->setText(text);
    FormFonts::Set(l, FormFonts::PGothic, 12, true);
    return l;
}

}  // namespace

// The dialog is built and centred at once, but it shows nothing useful until the caller has set
// g_Print and called Form_Load.
frmPriCheck_List::frmPriCheck_List(frmMain& form)
    : QDialog(&form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_form(form) {
    buildControls();
    ScreenPlace::Centre(this);
}

// Children are destroyed later, by QObject's destructor, after this class's part is already gone,
// so their signals and filtered events must no longer reach it.
frmPriCheck_List::~frmPriCheck_List() {
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

void frmPriCheck_List::buildControls() {
    setObjectName(QStringLiteral("frmPriCheck_List"));
    setWindowTitle(QStringLiteral(" 一覧印刷"));
    setFont(FormFonts::Default());
    setModal(true);
    // The sizes are form units divided by 15, so the dialog is fixed at 461 × 347.
    setFixedSize(6915 / 15, 5205 / 15);

    fraForm = place<QFrame>(this, QStringLiteral("fraForm"), tw(-30, -120, 7035, 5415));
    lblTitle = place<QLabel>(fraForm, QStringLiteral("lblTitle"), tw(150, 330, 6735, 480));
    lblTitle->setText(QStringLiteral("一覧印刷の条件を指定します。"));
    lblTitle->setAlignment(Qt::AlignCenter);
    FormFonts::Set(lblTitle, FormFonts::PGothic, 14.25, true);
    lblSyori = place<QLabel>(fraForm, QStringLiteral("lblSyori"), tw(195, 1065, 3405, 375));
    lblSyori->setText(QStringLiteral("【  】"));
    lblSyori->setAlignment(Qt::AlignCenter);
    FormFonts::Set(lblSyori, FormFonts::PGothic, 14.25, true);
    lblListName = place<QLabel>(fraForm, QStringLiteral("lblListName"), tw(480, 1560, 2805, 765));
    lblListName->setAlignment(Qt::AlignCenter);
    FormFonts::Set(lblListName, FormFonts::PMincho, 11.25, false);

    fraPage = place<QGroupBox>(fraForm, QStringLiteral("fraPage"), tw(495, 2520, 2805, 1455));
    fraPage->setTitle(QStringLiteral(" ページ指定 "));
    fraPage->setStyleSheet(QStringLiteral("QGroupBox::title { color: rgb(255, 0, 0); }"));
    const QString tips[2] = {QStringLiteral("印刷開始ページ"), QStringLiteral("印刷最終ページ")};
    const QString follow[2] = {QStringLiteral("ページ ～"), QStringLiteral("ページまで")};
    // Row k is placed 450 units below row 0, so the start box sits at top 375 and the end box at
    // 825, each followed by its label.
    for (int k = 0; k < 2; ++k) {
        QLineEdit* box = place<QLineEdit>(fraPage, QStringLiteral("txtPage_%1").arg(k),
                                          tw(405, 375 + 450 * k, 795, 360));
        FormFonts::Set(box, FormFonts::PGothic, 12, true);
        box->setToolTip(tips[k]);
        box->setAlignment(Qt::AlignRight);
        // KeyFilter was installed first and this dialog's filter second. Qt runs the filter
        // installed last first, so eventFilter sees Enter and the length limit before KeyChkNum
        // does.
        KeyFilter::install(box, KeyChkNum);
        box->installEventFilter(this);
        txtPage[k] = box;
        lblpage[k] = fixedLabel(fraPage, QStringLiteral("lblpage_%1").arg(k), follow[k],
                                tw(1260, 405 + 450 * k, 1400, 330));
    }

    fraPrinter =
        place<QGroupBox>(fraForm, QStringLiteral("fraPrinter"), tw(3675, 1140, 2805, 2835));
    fraPrinter->setTitle(QStringLiteral(" プリンタの設定 "));
    const QString fixed[6] = {QStringLiteral("用紙サイズ"), QStringLiteral("："),
                              QStringLiteral("Ａ４"),       QStringLiteral("印刷の向き"),
                              QStringLiteral("："),         QStringLiteral("横")};
    const int lefts[3] = {240, 1440, 1680};
    // The six labels fill lblpage[2..7] in two rows of three, with column k%3 and row k/3. For
    // example, k = 4 takes left 1440, top 1080 + 420 = 1500 and width 1000.
    for (int k = 0; k < 6; ++k)
        lblpage[2 + k] =
            fixedLabel(fraPrinter, QStringLiteral("lblpage_%1").arg(2 + k), fixed[k],
                       tw(lefts[k % 3], 1080 + 420 * (k / 3), k % 3 == 0 ? 1200 : 1000, 330));
    const QString ask[2] = {QStringLiteral("「Ａ４ 横」 で"), QStringLiteral("設定して下さい。")};
    for (int k = 0; k < 2; ++k) {
        QLabel* l = fixedLabel(fraPrinter, QStringLiteral("lblPrinter_%1").arg(k), ask[k],
                               tw(240, 2010 + 360 * k, 2400, 330));
        FormStyle::Paint(l, QPalette::WindowText, QColor(255, 0, 0));
        lblPrinter[k] = l;
    }

    CmdOK = place<QPushButton>(fraForm, QStringLiteral("CmdOK"), tw(1545, 4320, 1155, 585));
    CmdOK->setText(QStringLiteral("印刷"));
    CmdOK->setToolTip(QStringLiteral("指定された条件で印刷します"));
    CmdEnd = place<QPushButton>(fraForm, QStringLiteral("CmdEnd"), tw(4875, 4320, 1155, 585));
    CmdEnd->setText(QStringLiteral("戻る"));
    CmdEnd->setToolTip(QStringLiteral("印刷せずに元の画面に戻ります"));
    for (QPushButton* b : {CmdOK, CmdEnd}) {
        FormFonts::Set(b, FormFonts::PGothic, 14.25, true);
        b->setAutoDefault(true);
        b->installEventFilter(this);
    }
    // Tab goes from the print button to back, then to the start page and the end page, and from
    // there Qt wraps around.
    setTabOrder(CmdOK, CmdEnd);
    setTabOrder(CmdEnd, txtPage[0]);
    setTabOrder(txtPage[0], txtPage[1]);
    FocusColours::Follow(this, {txtPage[0], txtPage[1], CmdOK, CmdEnd}, true);
    connect(CmdOK, &QPushButton::clicked, this, &frmPriCheck_List::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmPriCheck_List::CmdEnd_Click);
}

namespace {

// Gives the main window's tab index for a list kind; Out, like anything not listed, falls through
// to 4.
int mainTabOf(ListPrintRun::Kind kind) {
    switch (kind) {
        case ListPrintRun::Kind::Stock:
            return 2;
        case ListPrintRun::Kind::In:
            return 3;
        case ListPrintRun::Kind::Out:
            break;
    }
    return 4;
}

QString listNameOf(ListPrintRun::Kind kind) {
    switch (kind) {
        case ListPrintRun::Kind::Stock:
            return QStringLiteral("「 在庫 明細一覧 」");
        case ListPrintRun::Kind::In:
            return QStringLiteral("「 入荷 明細一覧 」");
        case ListPrintRun::Kind::Out:
            break;
    }
    return QStringLiteral("「 出荷 明細一覧 」");
}

// Returns the grid of the main-window page that shows the list; its MaxRows gives the page count
// and its rows feed the print.
const SpreadGrid& gridOf(const frmMain& form, ListPrintRun::Kind kind) {
    switch (kind) {
        case ListPrintRun::Kind::Stock:
            return *form.Zai->Sprd_Zai;
        case ListPrintRun::Kind::In:
            return *form.NL->Sprd;
        case ListPrintRun::Kind::Out:
            break;
    }
    return *form.SL->Sprd;
}

}  // namespace

// The end page starts out as the list's page count. With no known kind it stays 0, lblSyori is
// cleared and printList is never reached.
void frmPriCheck_List::Form_Load() {
    txtPage[0]->setText(QStringLiteral("1"));
    m_MaxPage = 0;
    m_kind = ListPrintRun::kindOf(g_Print);
    if (m_kind) {
        lblSyori->setText(QStringLiteral("【 ") + g_ListIniFileIO->MainTab(mainTabOf(*m_kind)) +
                          QStringLiteral(" 一覧 ") + QStringLiteral(" 】"));
        lblListName->setText(QStringLiteral("一覧表示されている情報を\r\n") + listNameOf(*m_kind) +
                             QStringLiteral("\r\nに 印刷します"));
        // The caption text comes from the tab name in OrvList.ini, so it matches the main window's
        // own tab.
        m_MaxPage = ListPrintRun::pageCount(*m_kind, gridOf(m_form, *m_kind).MaxRows());
    } else {
        lblSyori->clear();
    }
    txtPage[1]->setText(QString::number(m_MaxPage));
}

// Scanning is turned on before the dialog appears, and focus lands on the print button, so Enter
// or a "P" scan prints the suggested range straight away.
void frmPriCheck_List::showEvent(QShowEvent* event) {
    setScanning(true);
    QDialog::showEvent(event);
    CmdOK->setFocus();
}

// repairRange may rewrite both texts against m_MaxPage. The repaired texts are written back so
// that the user sees the range that actually prints. A text that still isn't a number parses as 0.
void frmPriCheck_List::repairPages() {
    QString first = txtPage[0]->text(), last = txtPage[1]->text();
    PrintRun::repairRange(first, last, m_MaxPage);
    txtPage[0]->setText(first);
    txtPage[1]->setText(last);
    m_StartPage = first.trimmed().toInt();
    m_EndPage = last.trimmed().toInt();
}

// Every pushed override cursor is popped, because each setOverrideCursor stacks. The form is
// enabled again, focus returns to the control FormFocus::Keep remembered, and scanning and clicks
// are accepted once more.
void frmPriCheck_List::restore() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    setEnabled(true);
    FormFocus::GiveBack(this);
    setScanning(true);
    m_running = false;
}

void frmPriCheck_List::CmdOK_Click() {
    if (m_running) return;  // a scan or a click while a run is under way
    m_running = true;
    // Remembers the focused control so that restore can hand focus back after a cancel or a
    // failure.
    FormFocus::Keep(this);
    try {
        repairPages();
        // Paper and orientation are set before the printer dialog opens, so that it opens on A4
        // landscape.
        PrintDevice& device = CurrentPrinter();
        device.setPageSize(QPageSize(QPageSize::A4));
        device.setOrientation(PrintDevice::Landscape);
        // A nonzero result means the printer choice was cancelled; the dialog stays open with its
        // range.
        if (PrinterSelect(this) != 0) {
            restore();
            return;
        }
        // While printing runs, the form takes no input and no scans.
        setEnabled(false);
        setScanning(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_kind) printList(*m_kind);
    } catch (const std::exception& e) {
        qWarning("list print dialog: %s", e.what());
        restore();
        PrintRun::showPrintError(PrintRun::failureCause(e));
        return;
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    // Only a run that reached its end closes the dialog with accept.
    setEnabled(true);
    m_running = false;
    accept();
}

// OffSetIchran in the [FileName] section of OrvPrint.ini holds the offsets that correctOffsets
// applies to the list layout. When the key is absent, the empty default is passed on.
void frmPriCheck_List::printList(ListPrintRun::Kind kind) {
    const QString ini =
        WinPaths::nativePath(g_IniFileIO->OrvPath() + QStringLiteral("\\Ini\\OrvPrint.ini"));
    const QString zero = IniFile(ini).getIniString(QStringLiteral("FileName"),
                                                   QStringLiteral("OffSetIchran"), QString());
    std::unique_ptr<ListLayout> layout = ListPrintRun::layoutFor(kind);
    ListPrintRun::correctOffsets(*layout, zero);

    // The stock list prints its search time and the normal-view option; the receiving and shipping
    // lists print the search conditions their page holds.
    ListPrintRun::Header header;
    if (kind == ListPrintRun::Kind::Stock) {
        header.searchTime = m_form.Zai->g_Z_Search_Now;
        header.normalView = m_form.Zai->optZNormal->isChecked();
    } else {
        header.search = (kind == ListPrintRun::Kind::In ? m_form.NL : m_form.SL)->SearchSnapshot();
    }
    ListPrintRun::print(*layout, kind, {m_MaxPage, m_StartPage, m_EndPage}, header,
                        ListGridSource::of(gridOf(m_form, kind)));
}

// Scanning is stopped before reject, so no scan arrives while the dialog is closing.
void frmPriCheck_List::CmdEnd_Click() {
    setScanning(false);
    reject();
}

// Scans "P" and "T" press print and back through clicked(), so they run exactly what a mouse click
// runs. Any other data is ignored.
void frmPriCheck_List::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

// Only key presses in the two page boxes are handled here; every other event goes on to QDialog.
bool frmPriCheck_List::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress:
            // A typed character is dropped once the box already holds 4 characters and none of
            // them is selected. Backspace, keys without text, keys with no character code, and
            // typing over a selection still get through.
            if (box) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // Enter in the start box goes to the end box, and Enter in the end box goes to the
                // print button.
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // Enter moves on; it never prints from a page box.
                    (box == txtPage[0] ? static_cast<QWidget*>(txtPage[1]) : CmdOK)->setFocus();
                    return true;
                }
                // Tab and Esc (no character to the filters) move on or close, full box or not.
                if (!key->text().isEmpty() && KeyAsciiOf(key) != 0 &&
                    key->key() != Qt::Key_Backspace && !box->hasSelectedText() &&
                    box->text().size() >= 4)
                    return true;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}
