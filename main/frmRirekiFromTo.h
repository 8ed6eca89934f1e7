#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <array>
#include <utility>

#include "common/DialogScanConsumer.h"

class DBCtl;
class PeriodBoxes;
class QLabel;
class QListWidget;
class QPushButton;

// The period of a history save: lists the periods saved so far (newest first), proposes the
// one after the newest, and refuses an impossible date, a start after the end, a period
// without receipts and shipments and a period saved already; a period overlapping saved ones
// is taken only after a question. The chosen period is in g_DateFrom / g_DateTo
// ("YYYYMMDD"), both "" when the user went back. Reads the live database, changes nothing.
class frmRirekiFromTo : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    explicit frmRirekiFromTo(DBCtl& live, QWidget* parent = nullptr);

    inline static QString g_DateFrom;
    inline static QString g_DateTo;

    // The period proposed after the newest saved period ending `newestTo` ("YYYYMMDD"): its
    // next day to one month after its end; with none (or no date), today to one month later
    // less a day. A month later keeps the day, or takes the month's last day.
    static std::pair<QString, QString> ProposedPeriod(const QString& newestTo, const QDate& today);

    void BarEtc(const QString& P_Data) override;

    QLabel* lblTitle = nullptr;
    std::array<QLabel*, 4> lblRirekiSetumei{};
    QLabel* lblRirekiList = nullptr;
    QListWidget* lstRirekiList = nullptr;
    QLabel* lblSetumei = nullptr;
    PeriodBoxes* Period = nullptr;  // txtyyyy_F ... txtdd_T
    std::array<QLabel*, 5> lblFileName{};
    QLabel* lblFileNameExt = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void CmdOK_Click();
    void CmdEnd_Click();
    // Gives the form back to the user after a refusal.
    void resume(QWidget* focus);
    // A count that failed: its box, then resume. Returns false.
    bool countFailed(const QString& line);

    DBCtl& m_live;
};
