#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QAbstractButton;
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

// The main window of Main: a tab control of five pages (0 receiving, 1 shipping, 2 stock,
// 3 receiving list, 4 shipping list), the staff box of the recording pages and the buttons
// below. Its loading fills the partner and staff lists and sets captions and grid headers
// from OrvList.ini; its page switch refreshes a page whose view may be stale.
//
// Controls keep their names as members and objectNames. Buttons run their commands from
// clicked(); the function letters of the reader press them the same way (Press below).
class frmMain : public QWidget {
    Q_OBJECT
public:
    static const QString& Caption();  // by which Master finds this window
    static constexpr int PageCount = 5;
    static constexpr int MaxTypedCode = 13;  // characters a user may type into a code box

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ----- loading and page switching -----
    void Form_Load();
    bool g_MasterNoData = false;  // loading found base data missing: hand over to Master

    void SSTab_Click(int PreviousTab);
    // Unsaved grid edits of `page`: 2 Cancel, 7 discarded, 6 saved, 0 nothing asked. Only the
    // receiving and shipping grids hold edits, and only grid editing raises their flags.
    short UpdateChk(int page);

    // ----- exit and hand-over -----
    void cmdMaster_Click();
    void CmdEnd_Click();
    // The window's unload: asks, records the business date, ends the polling loop. Returns
    // false when the user kept the program running.
    bool Unload();
    void Form_Unload(bool& Cancel);

    // ----- code boxes -----
    QLineEdit* CodeBox(int page) const;
    // Runs the key handler of the page's code box with the character code `KeyAscii` (set to
    // 0 to drop the key). The handlers:
    //   page 0 txtNBarCode, page 1 txtSBarCode: typing limits, and Enter records a receipt or
    //     a shipment (ScanRecorder);
    //   pages 2-4 txtZBarCode, txtNLBarCode, txtSLBarCode: none yet; Enter will run the stock
    //     and list searches once those pages are built.
    void CodeBoxKeyPress(int page, short& KeyAscii);
    void txtNBarCode_KeyPress(short& KeyAscii);
    void txtSBarCode_KeyPress(short& KeyAscii);

    // Pressing a button (or choosing an option, ticking a box) from code: what a click runs.
    static void Press(QAbstractButton* button);
    // Shows a check box's state: ticked yellow with red text, else the normal colours.
    void ShowCheckState(QCheckBox* box);
    void chkStock_Low_LostFocus();
    void chkStock_Zero_LostFocus();

    // Focus colours of the two fixed buttons.
    void CmdEnd_GotFocus();
    void CmdEnd_LostFocus();
    void cmdMaster_GotFocus();
    void cmdMaster_LostFocus();

    ScanInterpreter& Interpreter() { return *m_interpreter; }
    ScanRecorder* Recorder() { return m_recorder; }

    // ----- page-current and edit flags -----
    bool m_ChgInp = false;
    bool m_ChgOut = false;
    bool m_NInit = false;
    bool m_SInit = false;
    bool m_ZInit = false;
    bool m_NLInit = true;
    bool m_SLInit = true;
    bool m_SprdEnter = false;

    // ----- controls -----
    QTabWidget* SSTab = nullptr;
    std::array<QLabel*, PageCount> imgTitle{};
    std::array<QLabel*, PageCount> lbltlfram{};
    std::array<QLabel*, PageCount> lblTitle{};
    std::array<QFrame*, PageCount> tabfram{};

    // page 0 receiving
    QGroupBox* fraNSaki = nullptr;
    QComboBox* cmbNSaki = nullptr;
    QGroupBox* fraInpData = nullptr;
    QLineEdit* txtNBarCode = nullptr;
    SpreadGrid* Sprd_Inp = nullptr;
    QLineEdit *txtNyyyy_F = nullptr, *txtNmm_F = nullptr, *txtNdd_F = nullptr;
    QLineEdit *txtNyyyy_T = nullptr, *txtNmm_T = nullptr, *txtNdd_T = nullptr;
    QLabel* lblNToday = nullptr;
    QPushButton* cmdNKensaku = nullptr;
    QPushButton* cmdNKousin = nullptr;
    QPushButton* cmdNDelete = nullptr;
    QRadioButton* optNPrint1 = nullptr;
    QRadioButton* optNPrintS = nullptr;
    QPushButton* cmdNPrint = nullptr;

    // page 1 shipping
    QGroupBox* fraSSaki = nullptr;
    QComboBox* cmbSSaki = nullptr;
    QGroupBox* fraOutData = nullptr;
    QLineEdit* txtSBarCode = nullptr;
    SpreadGrid* Sprd_Out = nullptr;
    QLineEdit *txtSyyyy_F = nullptr, *txtSmm_F = nullptr, *txtSdd_F = nullptr;
    QLineEdit *txtSyyyy_T = nullptr, *txtSmm_T = nullptr, *txtSdd_T = nullptr;
    QLabel* lblSToday = nullptr;
    QPushButton* cmdSKensaku = nullptr;
    QPushButton* cmdSKousin = nullptr;
    QPushButton* cmdSDelete = nullptr;
    QRadioButton* optSPrint1 = nullptr;
    QRadioButton* optSPrintS = nullptr;
    QPushButton* cmdSPrint = nullptr;

    // page 2 stock
    QGroupBox* fraZWhere = nullptr;
    QGroupBox* fraStockData = nullptr;
    QLineEdit* txtZBarCode = nullptr;
    QPushButton* cmdZKensaku = nullptr;
    QCheckBox* chkStock_Low = nullptr;
    QCheckBox* chkStock_Zero = nullptr;
    QRadioButton* optZNormal = nullptr;
    QRadioButton* optZDetail = nullptr;
    QPushButton* cmdRptZList = nullptr;
    SpreadGrid* Sprd_Zai = nullptr;
    QLabel* lblZToday = nullptr;

    // page 3 receiving list
    QGroupBox* fraNLWhere = nullptr;
    QGroupBox* fraInpList = nullptr;
    QGroupBox* fraNLBarCode = nullptr;
    QLineEdit* txtNLBarCode = nullptr;
    QLabel* lblNLSyouhin_M = nullptr;
    QLabel* lblNLSyouhin = nullptr;
    QLabel* lblNLSaki = nullptr;
    QComboBox* cmbNLSaki = nullptr;
    QLabel* lblNLTantou = nullptr;
    QComboBox* cmbNLTantou = nullptr;
    QCheckBox* chkNLSum = nullptr;
    QLineEdit *txtNLyyyy_F = nullptr, *txtNLmm_F = nullptr, *txtNLdd_F = nullptr;
    QLineEdit *txtNLyyyy_T = nullptr, *txtNLmm_T = nullptr, *txtNLdd_T = nullptr;
    QPushButton* cmdNLKensaku = nullptr;
    QPushButton* cmdRptNList = nullptr;
    SpreadGrid* Sprd_InHyou = nullptr;

    // page 4 shipping list
    QGroupBox* fraSLWhere = nullptr;
    QGroupBox* fraOutList = nullptr;
    QGroupBox* fraSLBarCode = nullptr;
    QLineEdit* txtSLBarCode = nullptr;
    QLabel* lblSLSyouhin_M = nullptr;
    QLabel* lblSLSyouhin = nullptr;
    QLabel* lblSLSaki = nullptr;
    QComboBox* cmbSLSaki = nullptr;
    QLabel* lblSLTantou = nullptr;
    QComboBox* cmbSLTantou = nullptr;
    QCheckBox* chkSLSum = nullptr;
    QLineEdit *txtSLyyyy_F = nullptr, *txtSLmm_F = nullptr, *txtSLdd_F = nullptr;
    QLineEdit *txtSLyyyy_T = nullptr, *txtSLmm_T = nullptr, *txtSLdd_T = nullptr;
    QPushButton* cmdSLKensaku = nullptr;
    QPushButton* cmdRptSList = nullptr;
    QPushButton* cmdInvoxaExe = nullptr;
    QLabel* lblInvoxaExe = nullptr;
    QLabel* imgInvoxaExe = nullptr;
    SpreadGrid* Sprd_OutHyou = nullptr;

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
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // layout
    void buildTitles(QBoxLayout* outer);
    void buildTabs(QBoxLayout* outer);
    void buildBottom(QBoxLayout* outer);
    QWidget* buildRecordingPage(bool shipping);
    QWidget* buildStockPage();
    QWidget* buildListPage(bool shipping);
    void buildGrids();

    // loading
    bool loadPartners(bool suppliers);
    bool loadStaff();
    bool loadProducts();
    void DateInit();
    void setCaptions();
    void setPageTexts(int page);
    void setGridHeaders();
    static void noDataMessage(const QString& title, const QString& what, const QString& tail);

    // page switch
    void onTabChanged(int index);
    void refreshListOrStockPage(QLineEdit* box, int page, bool* flag, bool setFlagHere);

    // keys
    void Form_KeyPress(short& KeyAscii);
    int pageOfGrid(const QWidget* w) const;
    void recordingKey(bool shipping, short& KeyAscii);
    void recordScan(bool shipping);

    std::unique_ptr<ScanInterpreter> m_interpreter;
    ScanRecorder* m_recorder = nullptr;
    WindowCaptionLock* m_captionLock = nullptr;
    int m_lastTab = 0;
    bool m_unloaded = false;
};
