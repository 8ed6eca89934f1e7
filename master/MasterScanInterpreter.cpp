#include "master/MasterScanInterpreter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "common/ScanGrammar.h"
#include "master/MasterPage.h"
#include "master/frmMaster.h"
#include "platform/SendKeys.h"

void MasterScanInterpreter::BarCodeSyori(const QString& scan) {
    const ScanGrammar::Command cmd = ScanGrammar::parse(scan);
    const int page = m_form.CurrentPage();
    switch (cmd.kind) {
        case ScanGrammar::Kind::Nothing:
            break;
        case ScanGrammar::Kind::Keys:
            SendKeys(cmd.text);  // a text the brace notation refuses is not sent
            break;
        case ScanGrammar::Kind::Page:
            m_form.SSTab_mas->setCurrentIndex(cmd.page);
            break;
        case ScanGrammar::Kind::Letter:
            KinouSyori(cmd.text);
            break;
        case ScanGrammar::Kind::Partner:
            if (page == frmMaster::Partners) CodeInput(page, cmd.text);
            break;
        case ScanGrammar::Kind::Staff:
            if (page == frmMaster::Staff) CodeInput(page, cmd.text);
            break;
        case ScanGrammar::Kind::Item:
            if (page == frmMaster::Products || page == frmMaster::Han) CodeInput(page, cmd.text);
            break;
    }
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
    // fit the box is cut there and then refused by its length.
    box->setText(code);
    short key = 13;
    p->CodeBoxKeyPress(key);
}
