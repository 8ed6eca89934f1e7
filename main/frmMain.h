#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "common/MainWindowShell.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QAbstractButton;
class ListPage;
class MainPage;
class MovementPage;
class StockPage;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ScanInterpreter;
class ScanRecorder;
class SerialPortDevice;
class SpreadGrid;
class WindowCaptionLock;

// The main window of Main, its shell: a tab control of five pages (0 receiving, 1 shipping,
// 2 stock, 3 receiving list, 4 shipping list; each a class of its own that owns its controls
// and handlers), the staff box of the recording pages and the buttons below. Its loading
// fills the partner and staff lists and sets captions and grid headers from OrvList.ini; its
// page switch refreshes a page whose view may be stale; its exit asks about unsaved edits.
//
// Controls keep their names as objectNames (and as members where they are not twins). Buttons
// run their commands from clicked(); the reader's function letters press them the same way.
class frmMain : public MainWindowShell {
    Q_OBJECT
public:
    static const QString& Caption();  // by which Master finds this window
    static constexpr int PageCount = 5;
    static constexpr int FormWidth = 1024;  // the form's size, the least the window has
    static constexpr int FormHeight = 720;

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ----- loading and page switching -----
    // `beforeSearch` runs once the base data is found, before the pages' first searches (whose
    // questions may wait for the user): the start-up opens the reader there.
    void Form_Load(const std::function<void()>& beforeSearch = {});
    bool g_MasterNoData = false;  // loading found base data missing: hand over to Master

    void SSTab_Click(int PreviousTab);
    // Unsaved grid edits of `page`: 2 Cancel, 7 discarded, 6 saved, 0 nothing asked. Only the
    // receiving and shipping grids hold edits, and only grid editing raises their flags. A
    // discard reads the page again, so it shows and keeps its stored rows.
    short UpdateChk(int page) override;
    // Gives the page's grid the focus after Cancel at that question, once the window is
    // enabled again.
    void FocusGrid(int page);

    // ----- exit and hand-over -----
    void cmdMaster_Click();
    void CmdEnd_Click();

    // ----- pages -----
    MainPage* Page(int page) const;
    QLineEdit* CodeBox(int page) const;
    // Runs the key handler of the page's code box with the character code `KeyAscii` (set to
    // 0 to drop the key): on pages 0 and 1 typing limits, and Enter records a receipt or a
    // shipment; the stock and list pages' own.
    void CodeBoxKeyPress(int page, short& KeyAscii);

    // Pressing a button (or choosing an option, ticking a box) from code: what a click runs.
    static void Press(QAbstractButton* button);
    // Shows a check box's state: ticked yellow with red text, else the normal colours.
    void ShowCheckState(QCheckBox* box);
    // The normal button colour, which buttons get back on leaving.
    QColor ReferenceColour() const override;

    // Focus colours of the two fixed buttons.
    void CmdEnd_GotFocus();
    void CmdEnd_LostFocus();
    void cmdMaster_GotFocus();
    void cmdMaster_LostFocus();

    ScanInterpreter& Interpreter() { return *m_interpreter; }
    // One recorder for both recording pages, so that stamps stay unique across them.
    ScanRecorder& Recorder();

    // ----- page-current and edit flags -----
    bool m_ChgInp = false;
    bool m_ChgOut = false;
    bool m_NInit = false;
    bool m_SInit = false;
    bool m_ZInit = false;
    bool m_NLInit = true;
    bool m_SLInit = true;
    bool m_SprdEnter = false;
    bool m_InChk = false;  // UpdateChk is running: the update asks no confirmation

    // ----- controls -----
    QTabWidget* SSTab = nullptr;
    std::array<QLabel*, PageCount> imgTitle{};
    std::array<QLabel*, PageCount> lbltlfram{};
    std::array<QLabel*, PageCount> lblTitle{};
    std::array<QFrame*, PageCount> tabfram{};

    MovementPage* Nyu = nullptr;  // page 0 receiving
    MovementPage* Syu = nullptr;  // page 1 shipping
    StockPage* Zai = nullptr;     // page 2 stock
    ListPage* NL = nullptr;       // page 3 receiving list
    ListPage* SL = nullptr;       // page 4 shipping list

    // outside the pages
    QGroupBox* fraTantou = nullptr;
    QLabel* lblTantou = nullptr;
    QComboBox* cmbTantou = nullptr;
    QPushButton* cmdMaster = nullptr;
    QPushButton* cmdRirekiOut = nullptr;
    QPushButton* cmdRirekiIn = nullptr;
    QPushButton* CmdEnd = nullptr;
    QLabel* lblBCReference = nullptr;
    SerialPortDevice* MSComm1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // layout
    void buildTitles(QBoxLayout* outer);
    void buildTabs(QBoxLayout* outer);
    void buildBottom(QBoxLayout* outer);
    void keepOneSize();

    // loading
    bool loadPartners(bool suppliers);
    bool loadStaff();
    bool loadProducts();
    void DateInit();
    void setCaptions();
    void setGridHeaders();
    static void noDataMessage(const QString& title, const QString& what, const QString& tail);

    // page switch
    void onTabChanged(int index);
    void refreshListOrStockPage(int page, bool* flag, bool setFlagHere);

    // keys
    void Form_KeyPress(short& KeyAscii);
    int pageOfGrid(const QWidget* w) const;

    std::unique_ptr<ScanInterpreter> m_interpreter;
    ScanRecorder* m_recorder = nullptr;
    WindowCaptionLock* m_captionLock = nullptr;
    int m_lastTab = 0;

protected:
    int CurrentTab() const override;
    QWidget* EndButton() const override;
    bool& HandingOver() override;
    // The page's grid, after Cancel on the way out or over alike.
    void FocusAfterCancel(int page, bool exiting) override;
    // Records the business date, closes the reader and ends the loop.
    void EndProgram() override;
};
