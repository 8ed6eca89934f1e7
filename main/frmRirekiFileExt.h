#pragma once

#include <QDialog>
#include <array>

#include "common/DialogScanConsumer.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks once, at the first history save, for the extension of all history files. Sets
// g_RrkKakuTyo to the confirmed extension, or to "" when the user goes back.
class frmRirekiFileExt : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    explicit frmRirekiFileExt(QWidget* parent = nullptr);

    void BarEtc(const QString& P_Data) override;
    // Esc, the close box and 戻る: no extension.
    void reject() override;

    QLabel* lblTitle = nullptr;
    std::array<QLabel*, 4> lblSetumei{};
    std::array<QLabel*, 4> lblRirekiSetumei{};
    std::array<QLabel*, 4> lblFileName{};
    QLabel* lblFileNameExt = nullptr;
    QLabel* lblFileExt = nullptr;
    QLineEdit* txtFileExt = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CmdOK_Click();
    void CmdEnd_Click();
    void refuse(const QString& text, const QString& title);
};
