#include "main/ScanInterpreter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "main/MainModule.h"
#include "common/ScanGrammar.h"
#include "main/frmMain.h"
#include "platform/SendKeys.h"
#include "platform/SpreadGrid.h"

namespace {

using Act = ScanInterpreter::Act;

constexpr int AnyPage = -1;

}  // namespace

const std::vector<ScanInterpreter::Letter>& ScanInterpreter::letterTable() {
    // clang-format off
    static const std::vector<Letter> table = {
        // page 0 receiving / page 1 shipping
        {u'E', 0, Act::Press, "cmdNKensaku"},   {u'E', 1, Act::Press, "cmdSKensaku"},
        {u'I', 0, Act::Press, "cmdNKousin"},    {u'I', 1, Act::Press, "cmdSKousin"},
        {u'J', 0, Act::Press, "cmdNDelete"},    {u'J', 1, Act::Press, "cmdSDelete"},
        {u'L', 0, Act::Choose, "optNPrint1"},   {u'L', 1, Act::Choose, "optSPrint1"},
        {u'M', 0, Act::Choose, "optNPrintS"},   {u'M', 1, Act::Choose, "optSPrintS"},
        {u'N', 0, Act::Press, "cmdNPrint"},     {u'N', 1, Act::Press, "cmdSPrint"},
        // page 2 stock
        {u'A', 2, Act::Choose, "optZNormal"},
        {u'B', 2, Act::Choose, "optZDetail"},
        {u'C', 2, Act::ToggleShow, "chkStock_Low"},
        {u'D', 2, Act::ToggleShow, "chkStock_Zero"},
        {u'E', 2, Act::Press, "cmdZKensaku"},
        {u'F', 2, Act::Press, "cmdRptZList"},
        // page 3 receiving list / page 4 shipping list
        {u'A', 3, Act::CaptionAll, "lblNLSyouhin"}, {u'A', 4, Act::CaptionAll, "lblSLSyouhin"},
        {u'B', 3, Act::SelectAll, "cmbNLSaki"},     {u'B', 4, Act::SelectAll, "cmbSLSaki"},
        {u'C', 3, Act::SelectAll, "cmbNLTantou"},   {u'C', 4, Act::SelectAll, "cmbSLTantou"},
        {u'D', 3, Act::Toggle, "chkNLSum"},         {u'D', 4, Act::Toggle, "chkSLSum"},
        {u'E', 3, Act::Press, "cmdNLKensaku"},      {u'E', 4, Act::Press, "cmdSLKensaku"},
        {u'F', 3, Act::Press, "cmdRptNList"},       {u'F', 4, Act::Press, "cmdRptSList"},
        {u'G', 4, Act::Press, "cmdInvoxaExe"},
        // every page
        {u'O', AnyPage, Act::Press, "cmdMaster"},
        {u'Q', AnyPage, Act::Press, "cmdRirekiOut"},
        {u'S', AnyPage, Act::Press, "cmdRirekiIn"},
        {u'U', AnyPage, Act::Press, "CmdEnd"},
    };
    // clang-format on
    return table;
}

const QString& ScanInterpreter::All() {
    static const QString all = QStringLiteral("（すべて）");
    return all;
}

ScanInterpreter::ScanInterpreter(frmMain& form) : m_form(form) {}

int ScanInterpreter::currentPage() const { return m_form.SSTab->currentIndex(); }

void ScanInterpreter::BarCodeSyori(const QString& scan) {
    const ScanGrammar::Command cmd = ScanGrammar::parse(scan);
    switch (cmd.kind) {
        case ScanGrammar::Kind::Nothing:
            break;
        case ScanGrammar::Kind::Keys:
            SendKeys(cmd.text);  // a text the brace notation refuses is not sent
            break;
        case ScanGrammar::Kind::Page:
            m_form.SSTab->setCurrentIndex(cmd.page);
            break;
        case ScanGrammar::Kind::Letter:
            KinouSyori(cmd.text);
            break;
        case ScanGrammar::Kind::Partner:
            SakiSelect(cmd.text);
            break;
        case ScanGrammar::Kind::Staff:
            TantouSelect(cmd.text);
            break;
        case ScanGrammar::Kind::Item:
            BarCodeInput(cmd.text);
            break;
    }
}

void ScanInterpreter::KinouSyori(const QString& letter) {
    if (letter.size() != 1) return;
    const int page = currentPage();
    for (const Letter& entry : letterTable()) {
        if (entry.letter == letter[0] && (entry.page == AnyPage || entry.page == page)) {
            run(entry);
            return;
        }
    }
}

void ScanInterpreter::run(const Letter& entry) {
    QWidget* control = m_form.findChild<QWidget*>(QString::fromLatin1(entry.control));
    if (!control) return;
    switch (entry.act) {
        case Act::Press:
            if (auto* button = qobject_cast<QAbstractButton*>(control)) frmMain::Press(button);
            break;
        case Act::Choose:
            if (auto* option = qobject_cast<QRadioButton*>(control)) frmMain::Press(option);
            break;
        case Act::Toggle:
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
    short key = 13;
    m_form.CodeBoxKeyPress(page, key);
    if (page == 0) m_form.Sprd_Inp->setFocus();
    if (page == 1) m_form.Sprd_Out->setFocus();
}

bool ScanInterpreter::selectByCode(QComboBox* combo, const QStringList& codes,
                                   const QString& code) {
    // By position: two partners may share a name, so their texts cannot tell them apart.
    const int n = std::min<int>(combo->count(), codes.size());
    for (int i = 0; i < n; ++i) {
        if (codes[i] == code) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void ScanInterpreter::focusSearchOfListPage(int page) {
    if (page == 3) m_form.cmdNLKensaku->setFocus();
    if (page == 4) m_form.cmdSLKensaku->setFocus();
}

void ScanInterpreter::TantouSelect(const QString& code) {
    const int page = currentPage();
    QComboBox* combo = page == 3   ? m_form.cmbNLTantou
                       : page == 4 ? m_form.cmbSLTantou
                                   : m_form.cmbTantou;
    if (selectByCode(combo, g_TanCD, code)) focusSearchOfListPage(page);
}

void ScanInterpreter::SakiSelect(const QString& code) {
    const int page = currentPage();
    QComboBox* combo = nullptr;
    const QStringList* codes = nullptr;
    switch (page) {
        case 0:
            combo = m_form.cmbNSaki, codes = &g_NyuSakiCD;
            break;
        case 1:
            combo = m_form.cmbSSaki, codes = &g_SyuSakiCD;
            break;
        case 3:
            combo = m_form.cmbNLSaki, codes = &g_NyuSakiCD;
            break;
        case 4:
            combo = m_form.cmbSLSaki, codes = &g_SyuSakiCD;
            break;
        default:
            return;
    }
    if (selectByCode(combo, *codes, code)) focusSearchOfListPage(page);
}
