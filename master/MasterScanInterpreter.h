#pragma once

#include <QString>

#include "common/ScanRouter.h"

class frmMaster;

// The scan dispatch of Master's main window (ScanGrammar): keystrokes go to the focused
// control, "[0]".."[4]" switch pages, other bracketed texts are function letters, "#code#"
// reaches only the partners page, "@code@" only the staff page, and plain codes only the
// products and bill-of-materials pages. A code goes into the page's code box and acts as Enter
// there, whether or not the box has the focus.
class MasterScanInterpreter : public ScanRouter {
public:
    explicit MasterScanInterpreter(frmMaster& form) : m_form(form) {}

    // Function letters: B version, O hand-over to Main, S file management, U exit on every
    // page; the others (E search, I update, J delete, N labels, and the bill-of-materials
    // page's F, G, H, M) belong to the current page. Anything else does nothing.
    void KinouSyori(const QString& letter) override;

protected:
    void SwitchPage(int page) override;
    void PartnerScan(const QString& code) override;
    void StaffScan(const QString& code) override;
    void ItemScan(const QString& code) override;
    void NotACodeScan(const QString& scan) override;

private:
    void CodeInput(int page, const QString& code);

    frmMaster& m_form;
};
