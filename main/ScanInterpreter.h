#pragma once

#include <QString>
#include <vector>

#include "common/ScanRouter.h"

class frmMain;
class QComboBox;
class QWidget;

// Hands every scan the main window takes to what it asks for (ScanGrammar): keystrokes, a
// page switch, a function letter, a partner or staff pick, or an item code for the current
// page. It acts only on frmMain; the modal dialogs read their scans themselves.
class ScanInterpreter : public ScanRouter {
public:
    // What a function letter does to its control.
    enum class Act {
        Press,       // press the button (runs whatever its clicked() runs)
        Choose,      // select the option button (clicked(true))
        Toggle,      // tick or untick the box; no click handling
        ToggleShow,  // tick or untick the box, run its click handling, then show its state
        SelectAll,   // select the entry "（すべて）" of the combo
        CaptionAll,  // set the label's caption to "（すべて）"
    };

    // A letter is bound to the control itself (not to its name), through the makers below,
    // which take only a control of the kind its act needs.
    struct Letter {
        QChar letter;
        int page;  // 0-4, or -1 on every page
        Act act;
        QWidget* control;
    };

    // The function letters of the main window, per page (built in the .cpp from the controls
    // themselves, so a renamed control fails to build):
    //   every page  O hand-over to Master, U quit (with the quit dialog); Q, S press the
    //               history buttons
    //   pages 0, 1  E search, I update, J cancel the current row, N labels; L, M choose the
    //               label-count option
    //   page 2      A, B choose the view option; C, D tick or untick a filter box and show its
    //               state; E search, F list printing
    //   pages 3, 4  A, B, C reset the product, partner and staff filters to "（すべて）"; D
    //               ticks or unticks the summary box; E search, F list printing and (page 4)
    //               G voucher hand-off
    // A pressed button runs what its page connects to its clicked(). K, P, R and T are
    // recognised and do nothing here (P and T confirm and go back in the dialogs); every
    // other text, lower case included, does nothing.
    const std::vector<Letter>& letterTable() const { return m_letters; }

    explicit ScanInterpreter(frmMain& form);

    void KinouSyori(const QString& letter) override;
    void BarCodeInput(const QString& code);
    void TantouSelect(const QString& code);
    void SakiSelect(const QString& code);

    static const QString& All();  // "（すべて）"

protected:
    void SwitchPage(int page) override;
    void PartnerScan(const QString& code) override { SakiSelect(code); }
    void StaffScan(const QString& code) override { TantouSelect(code); }
    void ItemScan(const QString& code) override { BarCodeInput(code); }
    void NotACodeScan(const QString& scan) override;

private:
    void buildLetters();
    void run(const Letter& entry);
    int currentPage() const;
    // Selects the combo entry whose code (same position in `codes`) equals `code` exactly.
    static bool selectByCode(QComboBox* combo, const QStringList& codes, const QString& code);
    void focusSearchOfListPage(int page);

    frmMain& m_form;
    std::vector<Letter> m_letters;
};
