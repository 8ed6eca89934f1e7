#include "master/MasterScanInterpreter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "master/MasterMain.h"
#include "master/MasterPage.h"
#include "master/frmMaster.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

void MasterScanInterpreter::SwitchPage(int page) { m_form.SSTab_mas->setCurrentIndex(page); }

void MasterScanInterpreter::PartnerScan(const QString& code) {
    if (m_form.CurrentPage() == frmMaster::Partners) CodeInput(frmMaster::Partners, code);
}

void MasterScanInterpreter::StaffScan(const QString& code) {
    if (m_form.CurrentPage() == frmMaster::Staff) CodeInput(frmMaster::Staff, code);
}

void MasterScanInterpreter::ItemScan(const QString& code) {
    const int page = m_form.CurrentPage();
    if (page == frmMaster::Products || page == frmMaster::Han) CodeInput(page, code);
}

void MasterScanInterpreter::NotACodeScan(const QString& scan) {
    // Told on the pages that take item codes; the others take none, short or long.
    const int page = m_form.CurrentPage();
    if (page == frmMaster::Products || page == frmMaster::Han)
        TellNotACode(g_ListIniFileIO->MasTab(0), scan);
}

void MasterScanInterpreter::KinouSyori(const QString& letter) {
    if (letter.size() != 1) return;
    const QChar c = letter[0];
    QPushButton* shellButton = c == u'B'   ? m_form.CmdVer
                               : c == u'O' ? m_form.cmdMirk
                               : c == u'S' ? m_form.CmdBkUp
                               : c == u'U' ? m_form.CmdEnd
                                           : nullptr;
    if (shellButton) {
        FormStyle::Press(shellButton);
        return;
    }
    const int page = m_form.CurrentPage();
    if (page >= 0 && page < frmMaster::PageCount) m_form.page(page)->Kinou(c);
}

void MasterScanInterpreter::CodeInput(int page, const QString& code) {
    MasterPage* p = m_form.page(page);
    QLineEdit* box = p->CodeBox();
    if (!box) return;
    // The whole code goes in as if typed, past the key filters of the box; one that does not
    // fit the box is cut there and refused by its length; an item code is then named.
    box->setText(code);
    short key = 13;
    p->CodeBoxKeyPress(key);
    if ((page == frmMaster::Products || page == frmMaster::Han) &&
        code.size() > MasterPage::MaxTypedCode)
        TellNotACode(g_ListIniFileIO->MasTab(0), code, MasterPage::MaxTypedCode);
}
