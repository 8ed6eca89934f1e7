#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "common/DialogScanConsumer.h"
#include "common/KinouSheet.h"

class CLabeljetCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class c_ListIniFileIO;

// The sheet of function barcodes: one A4 landscape page per ticked group, with the start
// point and module width kept as label context 6.
class frmPriCheck_Kinou : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    // `ini` is the program's list settings; none: OrvList.ini under the installation.
    explicit frmPriCheck_Kinou(QWidget* parent = nullptr, c_ListIniFileIO* ini = nullptr);
    ~frmPriCheck_Kinou() override;

    inline static short g_PriCheck_Kinou = 0;
    static constexpr short PrtNo = 6;

    void BarEtc(const QString& P_Data) override;
    void CmdOK_Click();
    void CmdEnd_Click();

    KinouSheet::Table KinouTbl;
    std::array<QCheckBox*, 6> chkKinouCode{};
    std::array<QLineEdit*, 2> txtXYpoint{};
    QComboBox* cmbBarPich = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;
    std::unique_ptr<CLabeljetCtrl> Labeljet1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void Form_Load();
    void saveSettings();
    c_ListIniFileIO& ini();

    c_ListIniFileIO* m_ini;
    std::unique_ptr<c_ListIniFileIO> m_ownIni;
};
