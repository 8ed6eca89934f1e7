#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmVoucher;

// The voucher print dialog: what will be printed, the page range and, on plain A4 paper, the
// printed titles; its confirm button runs the print job.
class frmPriCheck_Voucher : public QDialog {
    Q_OBJECT
public:
    explicit frmPriCheck_Voucher(frmVoucher* voucher);
    ~frmPriCheck_Voucher() override;

    // Set by the print button before the dialog is shown.
    QString g_Print;
    QString g_連続複写;
    QString g_請求書;
    QString g_納品書;

    void Form_Load();
    void CmdOK_Click();
    int pageCount() const { return m_pageCount; }

    QLabel *lblYousi, *lbSize, *lblDenpyou[2], *lblFont;
    QGroupBox *fraSeikyu, *fraNouhin, *fraPage, *fraPrinter;
    QLineEdit *txtSeikyu_Title[2], *txtNouhin_Title[2], *txtPage[2];
    QPushButton *CmdOK, *CmdEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmVoucher* m_voucher;
    int m_pageCount = 0;
};
