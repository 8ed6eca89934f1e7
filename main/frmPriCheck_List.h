#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "common/DialogScanConsumer.h"
#include "main/ListPrintRun.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

// " 一覧印刷": prints the list a page of the main window shows (stock, receiving or shipping
// list, named by g_Print) on A4 landscape: shows the list and its page count, takes a page
// range, lets the user choose the printer and runs the print. Closes once a run has ended;
// stays open when the printer dialog is cancelled.
class frmPriCheck_List : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    explicit frmPriCheck_List(frmMain& form);
    ~frmPriCheck_List() override;

    QString g_Print;  // set by the print button before Form_Load

    void Form_Load();
    void CmdOK_Click();
    void CmdEnd_Click();
    void BarEtc(const QString& P_Data) override;

    int MaxPage() const { return m_MaxPage; }
    int StartPage() const { return m_StartPage; }
    int EndPage() const { return m_EndPage; }

    QFrame* fraForm = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblSyori = nullptr;
    QLabel* lblListName = nullptr;
    QGroupBox* fraPage = nullptr;
    std::array<QLineEdit*, 2> txtPage{};
    std::array<QLabel*, 8> lblpage{};
    QGroupBox* fraPrinter = nullptr;
    std::array<QLabel*, 2> lblPrinter{};
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void repairPages();
    // The run after the printer was chosen; false when nothing could be printed.
    void printList(ListPrintRun::Kind kind);
    void restore();

    frmMain& m_form;
    std::optional<ListPrintRun::Kind> m_kind;
    int m_MaxPage = 0;
    int m_StartPage = 0;
    int m_EndPage = 0;
    bool m_running = false;
};
