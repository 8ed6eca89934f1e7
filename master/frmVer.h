#pragma once

#include <QDialog>

#include "common/DialogScanConsumer.h"

class QLabel;
class QPushButton;

// The version dialog: the program's version from the build, the legal notice and a back
// button. Shown modally; "[T]" from the reader presses the back button.
class frmVer : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    explicit frmVer(QWidget* parent = nullptr);

    static void ShowModal(QWidget* parent = nullptr);
    // The version text shown, as the build states it.
    static QString Version();

    void BarEtc(const QString& P_Data) override;

    QLabel* lblVersion = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CmdEnd_Click();
};
