#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <memory>

#include "common/DialogScanConsumer.h"

class CLabeljetCtrl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpreadGrid;
class c_ListIniFileIO;
class LabelPlan;

// The label-printing dialog shared by the three programs: turns rows of the caller's grid
// into Code 128 labels on one of five label papers, with the saved layout of the caller's
// label context. The entry points show it modally and return when it has closed.
class frm_PriCheck : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    // Master's products (0), partners (1), staff users (2); the bottom grid row is its entry row.
    static void MstBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol);
    // Main's receiving (3) and shipping (4) pages; p_NCol 0 = one label per row.
    static void MainBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol, short p_NCol);
    // Invoxa's voucher lines (5).
    static void RptBarCodePrintOut(short p_No, SpreadGrid* P_Sprd, short p_PCol, short p_NCol);

    inline static QString g_PrtCode;  // mark before and after each code
    inline static short g_PriCheck = 0;

    // The list-layout settings to use; when none is set, OrvList.ini under the installation.
    static void setListIni(c_ListIniFileIO* ini);
    // Whether a scan reaches the dialog at all (not in a program without a reader).
    static void setReaderScans(bool on) { s_readerScans = on; }
    // The dialog while it is shown (tests drive it through this).
    static frm_PriCheck* current() { return s_current; }

    void BarEtc(const QString& P_Data) override;
    void CmdOK_Click();
    void CmdEnd_Click();

    // Dialog state, kept between calls.
    inline static short PrtNo = 0;
    inline static SpreadGrid* PrtSprd = nullptr;
    inline static short PrtPCol = 0;
    inline static short PrtNCol = 0;
    inline static QString PrtStartLine;
    inline static QString PrtEndLine;
    inline static int PrtStartPage = 0;
    inline static int PrtEndPage = 0;
    inline static int PrtPageCnt = 0;

    QLabel* lblTitle = nullptr;
    QLabel* lblSyori = nullptr;
    QGroupBox* fraPrint = nullptr;
    std::array<QRadioButton*, 2> optPrint{};
    std::array<QLineEdit*, 2> txtLine{};
    std::array<QLabel*, 2> lblLine{};
    QGroupBox* fraPage = nullptr;
    std::array<QLineEdit*, 2> txtPage{};
    std::array<QLabel*, 2> lblpage{};
    std::array<QRadioButton*, 5> optYousi{};
    QLabel* lblYosiName = nullptr;
    std::array<QGroupBox*, 5> frame_yousi{};
    std::array<QList<QRadioButton*>, 4> optStart;  // opt0 .. opt3
    std::array<QLabel*, 2> lblPrtNum{};
    QLineEdit* txtPrtNum = nullptr;
    QLabel* lblStart = nullptr;
    QComboBox* cmbStart = nullptr;
    std::array<QLabel*, 2> lblA4{};
    std::array<QLineEdit*, 2> txtXYpoint{};
    std::array<QLabel*, 2> lblbar{};
    QLineEdit* txtBarHeight = nullptr;
    QComboBox* cmbBarPich = nullptr;
    std::array<QLabel*, 4> lblWHPich{};
    std::array<QLineEdit*, 2> txtWHPich{};
    std::array<QLabel*, 2> lblOnePageNum{};
    std::array<QLineEdit*, 2> txtOnePageNum{};
    QLabel* lblPoint = nullptr;
    QGroupBox* fraOption = nullptr;
    QCheckBox* chkName = nullptr;
    std::array<QLineEdit*, 2> txtNameXYpoint{};
    std::array<QLabel*, 4> lblNameXY{};
    QCheckBox* chkCode = nullptr;
    std::array<QLineEdit*, 2> txtCodeXYpoint{};
    std::array<QLabel*, 4> lblCodeXY{};
    std::array<QCheckBox*, 2> chkKinou{};
    std::array<QLineEdit*, 4> txtKinouXYpoint{};
    std::array<QLabel*, 8> lblKinouXY{};
    std::array<QLabel*, 2> lblKinouSetumei{};
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;
    std::unique_ptr<CLabeljetCtrl> Labeljet1;

    ~frm_PriCheck() override;

    int paperKind() const;  // the selected optYousi, -1 when none

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frm_PriCheck(QWidget* parent);
    static void open(short p_No, SpreadGrid* grid, short pCol, short nCol, bool master, int kind);

    void buildForm();
    void buildPaperFrames();
    void followFocus();
    void Form_Load();
    void applyStored();
    void chooseKind(int k);
    void columnsAndRowsRule();
    void stripRule(int s);
    void printRowsRule(int i);
    void lineRangeRule();
    void startChosen(int index);
    void LabelPageCount();
    LabelPlan planOf(bool tickedRows, int first, int last, bool withNames) const;
    bool checkFields();
    bool refuse(int check, QLineEdit* focus, const QString& title, const QString& text);
    void printJob();
    void saveSettings();
    void enterFrom(QObject* watched);
    QStringList stripCaptions(int strip) const;

    c_ListIniFileIO& ini() const;
    bool m_settingsLoaded = false;

    inline static c_ListIniFileIO* s_ini = nullptr;
    inline static bool s_readerScans = true;
    inline static frm_PriCheck* s_current = nullptr;
    std::unique_ptr<c_ListIniFileIO> m_ownIni;
};
