#pragma once

#include "master/MasterPage.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

// Page 4: the serial port of the reader (COM1 to COM4, stored as CommPortNo "1".."4" in the
// system ini and used from the next start), the fixed line settings, a guide to the port
// settings of this platform, and the button that prints the function-barcode sheet.
class PortPage : public MasterPage {
    Q_OBJECT
public:
    explicit PortPage(frmMaster& shell);

    void Shown() override;
    bool Kinou(QChar letter) override;

    // Selects the stored port; a stored value that is not 1 to 4 selects nothing.
    void ShowStoredPort();
    void ComboCom_Click();
    void cmdKinouPrint_Click();

    QGroupBox* Frame_title4 = nullptr;
    QGroupBox* Frame_title5 = nullptr;
    QComboBox* ComboCom = nullptr;
    QPushButton* cmdKinouPrint = nullptr;
    QTabWidget* SSTab_com = nullptr;
};
