#pragma once

#include <QMap>
#include <QWidget>
#include <functional>

#include "invoxa/HandoffIdentity.h"
#include "invoxa/PrintIniBatch.h"
#include "invoxa/VoucherHandoff.h"
#include "invoxa/VoucherSnapshot.h"
#include "invoxa/VoucherTax.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpreadGrid;

// The voucher screen, Invoxa's only window: issue date, sender and customer blocks, tax rate
// and rule, the item grid with its total, remarks, label printing and the print button.
class frmVoucher : public QWidget {
    Q_OBJECT
public:
    explicit frmVoucher(QWidget* parent = nullptr);
    ~frmVoucher() override;

    // The load event; false when the hand-off file is missing (the box has been shown and
    // the program ends without showing the window).
    bool Form_Load();
    // Fills the grid and the saved entry values from what the start read of the hand-off pair
    // (never from a later state of the files, which may be another station's); false, with
    // its box, when the file was missing or refused.
    bool Set_CsvData();
    void Set_MaxLength();
    void Cal_TaxGoukei();
    void Cal_TotalGoukei();

    void cmdCalTaxGoukei_Click();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmbFont_Click();
    void cmdBarCodePrint_Click();
    void cmdPrint_Click();
    void optPrint_Click(int index);

    // The values the layouts print (titles and voucher number are the dialog's and run's).
    VoucherSnapshot snapshot() const;
    // The entry values and options a completed run stores, in their order (23; the rate
    // only when the box holds one).
    PrintIniBatch entryValues() const;
    // The customer code read with the hand-off.
    QString youCode() const { return m_youCode; }
    // The hand-off the voucher was read from, as found under the lock at its read.
    const HandoffIdentity& handoffRead() const { return m_read.identity; }
    int selectedTaxRule() const;

    // Controls, named as on the screen.
    QLabel* lblTitle;
    QLineEdit *txtYYYY, *txtMM, *txtDD;
    QLineEdit *txtOnes_Name, *txtOnes_Usr, *txtOnes_Tel, *txtOnes_Zip, *txtOnes_Address,
        *txtOnes_Fax, *txtOnes_Account1, *txtOnes_Account2;
    QComboBox* cmbAccount[3] = {};  // (1) and (2)
    QLineEdit *txtKyk_Name, *txtKyk_Usr, *txtKyk_Title, *txtKyk_Tel, *txtKyk_Zip, *txtKyk_Address,
        *txtKyk_Fax;
    QLineEdit* txtTax_Rate;
    QRadioButton* optTax_Cal[3];
    SpreadGrid* Spr_Print;
    QLabel *lblSprMaxLength, *lblSumTax[2], *lblTotal_T, *lblTotal;
    QPushButton *cmdInsert, *cmdDelete, *cmdCalTaxGoukei;
    QCheckBox* chkPriCheck[3];
    QRadioButton* optPrint[2];
    QComboBox* cmbFont;
    QLabel* lblFontComment;
    QPushButton* cmdPrint;
    QLineEdit* txtRemarks;
    QRadioButton *optBarCodePrint1, *optBarCodePrint2;
    QPushButton* cmdBarCodePrint;
    QPushButton* CmdEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static void tellDateNotStored(const QString& today);
    void buildControls();
    void setTabChain();
    bool focusCheckedOption(QWidget* w, Qt::FocusReason reason);
    QWidget* comboOf(QWidget* w) const;
    void buildGrid();
    void wireEvents();
    void setCellLimits(int row);
    void paintRow(int row, const QColor& colour);
    void gridChange(int col, int row);
    void gridLeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    int discountRow() const;
    bool isBig() const;
    void handoffError(const QString& detail);
    QString faultText(const VoucherHandoff& handoff) const;
    static QString unreadCause(int readError);
    // Reads the hand-off pair and the print options, and stamps the issue date when the pair
    // can be shown, holding the Ini folder's lock (the one Main handed over, or one of its own).
    // False, with its box once the lock is let go, when the lock could not be had.
    bool readAtStart(const QString& today);
    void readPair();
    static void lockBusy(const QString& cause);
    void fillGrid(const VoucherHandoff& handoff);
    void addDiscountRow(const DecimalQty& discountSum);
    void fillSavedValues();
    void setNumberCell(int col, int row, const QString& value);
    void setAmountCell(int row, const QString& text);
    void showTotal(const VoucherTax::Total& total);

    QList<QLineEdit*> m_fullWidth;
    QMap<QWidget*, std::function<QWidget*()>> m_enterNext;
    QList<QWidget*> m_boxes;    // white / cyan
    QList<QWidget*> m_buttons;  // window colour / cyan
    // What the start read, under the lock: the screen is filled from it at the load and at
    // a reload.
    struct StartRead {
        std::optional<VoucherHandoff> handoff;  // nullopt: the file could not be read
        QString unreadCause;
        QString parTax, mathTax, printerOpt, sheet1Opt, sheet2Opt, outLine, fontPich;
        QList<QString> saved;  // the sender, customer and remarks boxes, in fillSavedValues' order
        QString youCode;
        HandoffIdentity identity;
        bool dateStored = true;  // the print ini took this start's date
        // Whether the screen can be filled from the file: it was read and holds no fault.
        bool takeable() const { return handoff && !handoff->bad; }
    };
    StartRead m_read;
    QString m_youCode;
    bool m_loading = false;
    bool m_rateAwaited = false;  // a refused stored rate: the box waits for the user's rate
};
