#pragma once

#include <QDialog>

#include "common/DialogScanConsumer.h"

class QLabel;
class QPushButton;

// The quit dialog. Shown modally; g_EndCheck is true afterwards only when 終了 closed it.
class frm_End : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    explicit frm_End(QWidget* parent = nullptr);

    // Shows the dialog modally and returns g_EndCheck.
    static bool ShowModal(QWidget* parent = nullptr);

    inline static bool g_EndCheck = false;  // kept after the dialog is gone, for the caller

    void BarEtc(const QString& P_Data) override;

    QLabel* lblMsg[2] = {nullptr, nullptr};
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CmdOK_Click();
    void CmdEnd_Click();
};
