#pragma once

#include <QString>
#include <vector>

#include "platform/ScanConsumer.h"

class frmMain;
class QComboBox;

// Hands every scan the main window takes to what it asks for (ScanGrammar): keystrokes, a
// page switch, a function letter, a partner or staff pick, or an item code for the current
// page. It acts only on frmMain; the modal dialogs read their scans themselves.
class ScanInterpreter : public ScanConsumer {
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

    struct Letter {
        QChar letter;
        int page;  // 0-4, or -1 on every page
        Act act;
        const char* control;  // objectName in frmMain
    };

    // The function letters of the main window, per page. A pressed button does what its own
    // page connects to its clicked(); until a page's command is built the press changes
    // nothing. K, P, R and T are recognised and do nothing here (P and T confirm and go back
    // in the dialogs); every other text, lower case included, does nothing.
    static const std::vector<Letter>& letterTable();

    explicit ScanInterpreter(frmMain& form);

    void BarCodeChk(const QString& P_Data) override { BarCodeSyori(P_Data); }

    void BarCodeSyori(const QString& scan);
    void KinouSyori(const QString& letter);
    void BarCodeInput(const QString& code);
    void TantouSelect(const QString& code);
    void SakiSelect(const QString& code);

    static const QString& All();  // "（すべて）"

private:
    void run(const Letter& entry);
    int currentPage() const;
    // Selects the combo entry whose code (same position in `codes`) equals `code` exactly.
    static bool selectByCode(QComboBox* combo, const QStringList& codes, const QString& code);
    void focusSearchOfListPage(int page);

    frmMain& m_form;
};
