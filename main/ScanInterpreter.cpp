/*
 * Builds, once at construction, a table that binds function letters to the main window's controls
 * per tab, and runs the first entry that matches a letter on the current tab. Item, partner and
 * staff scans go to the current tab's code box or combo. The staff and partner codes are matched
 * by their position against global code lists that run parallel to the combos' entries. All work
 * goes through the frmMain reference and the letter table built at start.
 */
#include "main/ScanInterpreter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "main/ListPage.h"
#include "main/MainModule.h"
#include "main/MovementPage.h"
#include "main/StockPage.h"
#include "main/frmMain.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

namespace {

using Act = ScanInterpreter::Act;

// The tab value that matches every index SSTab can report.
constexpr int AnyPage = -1;

}  // namespace

namespace {

// Each maker takes only the control kind its act needs, so the qobject_cast in run matches the
// control that was stored.
ScanInterpreter::Letter press(QChar c, int page, QAbstractButton* b) {
    return {c, page, Act::Press, b};
}
ScanInterpreter::Letter choose(QChar c, int page, QRadioButton* o) {
    return {c, page, Act::Choose, o};
}
ScanInterpreter::Letter toggle(QChar c, int page, QCheckBox* b) {
    return {c, page, Act::Toggle, b};
}
ScanInterpreter::Letter toggleShow(QChar c, int page, QCheckBox* b) {
    return {c, page, Act::ToggleShow, b};
}
ScanInterpreter::Letter selectAll(QChar c, int page, QComboBox* b) {
    return {c, page, Act::SelectAll, b};
}
ScanInterpreter::Letter captionAll(QChar c, int page, QLabel* l) {
    return {c, page, Act::CaptionAll, l};
}

}  // namespace

void ScanInterpreter::buildLetters() {
    const frmMain& f = m_form;
    // The receiving and shipping pages share one set of letters; their tab index comes from
    // PageNo(), not from a fixed number.
    for (const MovementPage* p : {f.Nyu, f.Syu}) {
        const int k = p->PageNo();
        m_letters.insert(m_letters.end(),
                         {press(u'E', k, p->cmdKensaku), press(u'I', k, p->cmdKousin),
                          press(u'J', k, p->cmdDelete), choose(u'L', k, p->optPrint1),
                          choose(u'M', k, p->optPrintS), press(u'N', k, p->cmdPrint)});
    }
    // The stock page's letters are bound to tab 2 directly.
    const StockPage* z = f.Zai;
    m_letters.insert(m_letters.end(),
                     {choose(u'A', 2, z->optZNormal), choose(u'B', 2, z->optZDetail),
                      toggleShow(u'C', 2, z->chkStock_Low), toggleShow(u'D', 2, z->chkStock_Zero),
                      press(u'E', 2, z->cmdZKensaku), press(u'F', 2, z->cmdRptZList)});
    for (const ListPage* p : {f.NL, f.SL}) {
        const int k = p->PageNo();
        m_letters.insert(m_letters.end(),
                         {captionAll(u'A', k, p->lblSyouhin), selectAll(u'B', k, p->cmbSaki),
                          selectAll(u'C', k, p->cmbTantou), toggle(u'D', k, p->chkSum),
                          press(u'E', k, p->cmdKensaku), press(u'F', k, p->cmdRptList)});
    }
    // KinouSyori searches in insertion order and takes the first match, so an earlier page entry
    // would hide an every-page entry with the same letter.
    m_letters.insert(m_letters.end(),
                     {press(u'G', 4, f.SL->cmdInvoxaExe), press(u'O', AnyPage, f.cmdMaster),
                      press(u'Q', AnyPage, f.cmdRirekiOut), press(u'S', AnyPage, f.cmdRirekiIn),
                      press(u'U', AnyPage, f.CmdEnd)});
}

// A function-local static, built on first use and shared by every caller.
const QString& ScanInterpreter::All() {
    static const QString all = QStringLiteral("（すべて）");
    return all;
}

// The control pointers are read here, so the pages and their controls must already exist when the
// interpreter is made.
ScanInterpreter::ScanInterpreter(frmMain& form) : m_form(form) { buildLetters(); }

int ScanInterpreter::currentPage() const { return m_form.SSTab->currentIndex(); }

void ScanInterpreter::SwitchPage(int page) { m_form.SSTab->setCurrentIndex(page); }

// Only a one-character text is looked up, and the match is exact: "e" finds nothing, and a letter
// with no entry for the current tab does nothing.
void ScanInterpreter::KinouSyori(const QString& letter) {
    if (letter.size() != 1) return;
    const int page = currentPage();
    for (const Letter& entry : m_letters) {
        if (entry.letter == letter[0] && (entry.page == AnyPage || entry.page == page)) {
            run(entry);
            return;
        }
    }
}

// When the stored control is null or of another kind, the cast fails and the act does nothing.
void ScanInterpreter::run(const Letter& entry) {
    QWidget* control = entry.control;
    switch (entry.act) {
        case Act::Press:
            if (auto* button = qobject_cast<QAbstractButton*>(control)) frmMain::Press(button);
            break;
        case Act::Choose:
            if (auto* option = qobject_cast<QRadioButton*>(control)) frmMain::Press(option);
            break;
        case Act::Toggle:
            // setChecked emits no clicked(), so handlers connected to the click do not run.
            if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(!box->isChecked());
            break;
        case Act::ToggleShow:
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                frmMain::Press(box);
                m_form.ShowCheckState(box);
            }
            break;
        case Act::SelectAll:
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                // When the combo has no "（すべて）" entry, its selection stays as it was.
                const int i = combo->findText(All(), Qt::MatchExactly);
                if (i >= 0) combo->setCurrentIndex(i);
            }
            break;
        case Act::CaptionAll:
            if (auto* label = qobject_cast<QLabel*>(control)) label->setText(All());
            break;
    }
}

void ScanInterpreter::BarCodeInput(const QString& code) {
    const int page = currentPage();
    QLineEdit* box = m_form.CodeBox(page);
    if (!box) return;
    // The whole code goes in as if typed, past the key filters of the box.
    box->setText(code);
    // Carriage return, passed as a key press so that the box handles the text as if Enter had been
    // typed after it.
    short key = 13;
    m_form.CodeBoxKeyPress(page, key);
    // On the two movement pages, focus then moves to the grid.
    if (page == 0 || page == 1) m_form.Page(page)->Grid()->setFocus();
    // The stock and list pages search only what can be typed and pass a longer code over:
    // it is named, as on the movement pages, which look it up.
    if (page >= 2 && code.size() > StockPage::MaxTypedCode)
        TellNotACode(g_ListIniFileIO->MasTab(0), code, StockPage::MaxTypedCode);
}

// A tab without a code box ignores the scan.
void ScanInterpreter::NotACodeScan(const QString& scan) {
    // Every page takes item codes; the line is named, and the code box keeps what it held.
    if (!m_form.CodeBox(currentPage())) return;
    TellNotACode(g_ListIniFileIO->MasTab(0), scan);
}

bool ScanInterpreter::selectByCode(QComboBox* combo, const QStringList& codes,
                                   const QString& code) {
    // By position: two partners may share a name, so their texts cannot tell them apart.
    const int n = std::min<int>(combo->count(), codes.size());
    // Only positions that both lists hold are searched. With codes {"01","02"} and three combo
    // entries, n is 2, and "02" selects index 1. An empty list gives false.
    for (int i = 0; i < n; ++i) {
        if (codes[i] == code) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Only the two list pages have a search button to focus; other tabs are left as they are.
void ScanInterpreter::focusSearchOfListPage(int page) {
    if (page == 3) m_form.NL->cmdKensaku->setFocus();
    if (page == 4) m_form.SL->cmdKensaku->setFocus();
}

void ScanInterpreter::TantouSelect(const QString& code) {
    const int page = currentPage();
    // Every tab other than the list pages uses the main window's own staff combo.
    QComboBox* combo = page == 3   ? m_form.NL->cmbTantou
                       : page == 4 ? m_form.SL->cmbTantou
                                   : m_form.cmbTantou;
    if (selectByCode(combo, g_TanCD, code)) focusSearchOfListPage(page);
}

void ScanInterpreter::SakiSelect(const QString& code) {
    const int page = currentPage();
    QComboBox* combo = nullptr;
    const QStringList* codes = nullptr;
    // Receiving tabs (0, 3) read the receiving partner codes and shipping tabs (1, 4) the shipping
    // ones; the stock tab has no partner combo, so the scan is ignored there.
    switch (page) {
        case 0:
            combo = m_form.Nyu->cmbSaki, codes = &g_NyuSakiCD;
            break;
        case 1:
            combo = m_form.Syu->cmbSaki, codes = &g_SyuSakiCD;
            break;
        case 3:
            combo = m_form.NL->cmbSaki, codes = &g_NyuSakiCD;
            break;
        case 4:
            combo = m_form.SL->cmbSaki, codes = &g_SyuSakiCD;
            break;
        default:
            return;
    }
    if (selectByCode(combo, *codes, code)) focusSearchOfListPage(page);
}
