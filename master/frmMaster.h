#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "common/MainWindowShell.h"

class MasterPage;
class MasterScanInterpreter;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SerialPortDevice;
class SpreadGrid;
class WindowCaptionLock;

// The main window of Master: the tab control SSTab_mas of five pages (0 products, 1 bill of
// materials, 2 partners, 3 staff users, 4 reader port) and four buttons of its own (version,
// hand-over to Main, file management, exit). The window itself only loads the captions,
// switches pages, asks about unsaved edits (UpdateChk), checks empty cells (CellInputChk),
// exits and hands over; each page is a MasterPage of its own.
class frmMaster : public MainWindowShell {
    Q_OBJECT
public:
    static constexpr int PageCount = 5;
    enum Page { Products = 0, Han = 1, Partners = 2, Staff = 3, Port = 4 };

    explicit frmMaster(QWidget* parent = nullptr);
    ~frmMaster() override;

    // ----- loading and page switching -----
    void Form_Load();
    void SSTab_Click(int PreviousTab);
    // Unsaved edits of `page`: 6 saved (Yes), 7 discarded (No), 2 stay there (Cancel), 0 nothing
    // asked.
    short UpdateChk(int page) override;
    // True (after its box, with the cell made active) when the cell is empty.
    bool CellInputChk(int col, int row, SpreadGrid* grid);
    // The focus rule of the page switch for a page's code box.
    void FocusRule(QLineEdit* box);

    // ----- the window's buttons -----
    void CmdVer_Click();
    void cmdMirk_Click();
    void CmdBkUp_Click();
    void CmdEnd_Click();
    // A button's colour when it does not have the focus.
    void ButtonLostFocus(QWidget* button);
    // The normal button face, held by the hidden reference label.
    QColor ReferenceColour() const override;

    int CurrentPage() const;
    MasterPage* page(int index) const { return m_pages[static_cast<size_t>(index)]; }
    MasterScanInterpreter& Interpreter() { return *m_interpreter; }

    // ----- form-level state shared with the pages -----
    bool m_InChk = false;    // UpdateChk runs: the pages' updates ask nothing of their own
    bool m_HanInit = false;  // the bill-of-materials page is set up
    QString m_MotoCode;      // source product of the bill-of-materials page

    // ----- controls -----
    QTabWidget* SSTab_mas = nullptr;
    std::array<QLabel*, PageCount> imgTitle{};
    std::array<QLabel*, PageCount> lbltlfram{};
    std::array<QLabel*, PageCount> lblTitle{};
    std::array<QFrame*, PageCount> tabfram{};
    QLabel* lblTabComment = nullptr;
    QLabel* lblHan = nullptr;
    QPushButton* CmdVer = nullptr;
    QPushButton* cmdMirk = nullptr;
    QPushButton* CmdBkUp = nullptr;
    QLabel* lblBkUp_Msg = nullptr;
    QPushButton* CmdEnd = nullptr;
    QLabel* lblBCReference = nullptr;
    SerialPortDevice* MSComm1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildTop();
    void buildTabs();
    void buildBottom();
    void onTabChanged(int index);
    void showPageTitle(int current);

    std::array<MasterPage*, PageCount> m_pages{};
    std::unique_ptr<MasterScanInterpreter> m_interpreter;
    WindowCaptionLock* m_captionLock = nullptr;
    int m_lastTab = 0;
    // The grid a Cancel at the unsaved-edit question leaves the user on: it takes the focus
    // once the window takes input again.
    QPointer<QWidget> m_stayOn;
    bool m_endPressed = false;  // the quit under way was asked by the exit button

protected:
    int CurrentTab() const override;
    QWidget* EndButton() const override;
    bool& HandingOver() override;
    void FocusAfterCancel(int page, bool exiting) override;
    // Closes the reader and ends the loop.
    void EndProgram() override;
};
