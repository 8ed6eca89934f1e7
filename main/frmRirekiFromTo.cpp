/*
 * Dialog for choosing the period of a history save. The constructor builds the controls, then
 * Form_Load lists the saved periods and fills the period boxes with ProposedPeriod. CmdOK_Click
 * checks the dates. It refuses a period with neither receipts nor shipments, or one already saved
 * with the same start and end, and asks before taking a period that overlaps saved ones. Only
 * after all of that does it set g_DateFrom / g_DateTo and accept. Every refusal ends in resume,
 * which undoes what CmdOK_Click switched off. BarEtc lets the scanned codes "P" and "T" press the
 * two buttons.
 */
#include "main/frmRirekiFromTo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/ScreenPlace.h"
#include "main/PeriodBoxes.h"
#include "main/RirekiDB.h"
#include "main/RirekiFormParts.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"

namespace {

// Line break used to build the message box texts.
const QString CrLf = QStringLiteral("\r\n");

// "2003年01月01日" of "20030101".
QString shownDate(const QString& d) {
    return d.left(4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) +
           QStringLiteral("日");
}

// Layout of a refusal box: lead line, blank, two lines, blank, the period indented in brackets,
// blank, two closing lines. With an empty close2 the text ends in a line break, which the caller
// chops off.
QString periodBox(const QString& lead, const QString& line1, const QString& line2,
                  const QString& period, const QString& close1, const QString& close2) {
    return lead + CrLf + CrLf + line1 + CrLf + line2 + CrLf + CrLf + QStringLiteral("　　( ") +
           period + QStringLiteral(" )") + CrLf + CrLf + close1 + CrLf + close2;
}

}  // namespace

// Form_Load needs the list, the period boxes and the extension label that buildControls creates,
// so the order is fixed. Centring comes last, after the size is set.
frmRirekiFromTo::frmRirekiFromTo(DBCtl& live, QWidget* parent) : QDialog(parent), m_live(live) {
    buildControls();
    Form_Load();
    ScreenPlace::Centre(this);
}

void frmRirekiFromTo::buildControls() {
    setObjectName(QStringLiteral("frmRirekiFromTo"));
    setWindowTitle(QStringLiteral(" 履歴の保存期間"));
    setFont(FormFonts::Default());
    // Only a title and a close box: no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(573, 450);  // 8595 x 6750 twips

    auto* lay = new QVBoxLayout(this);
    lblTitle = RirekiFormParts::TitleBand(
        this, lay, QStringLiteral("履歴に保存する情報の 「期間」 を指定します。"));
    FormFonts::Set(lblTitle, FormFonts::PGothic, 12, true);  // the title stands out on its band
    RirekiFormParts::Explanation(this, lay, lblRirekiSetumei);
    lblRirekiList = RirekiFormParts::Label(this, QStringLiteral("lblRirekiList"),
                                           QStringLiteral("過去の保存期間"));
    lay->addWidget(lblRirekiList);
    lstRirekiList = new QListWidget(this);
    lstRirekiList->setObjectName(QStringLiteral("lstRirekiList"));
    lstRirekiList->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(lstRirekiList);
    lblSetumei = RirekiFormParts::Label(
        this, QStringLiteral("lblSetumei"),
        QStringLiteral("履歴に保存する 入荷日／出荷日 の 「期間」 を指定して下さい。"));
    lay->addWidget(lblSetumei);

    Period = new PeriodBoxes(QString(), this);
    lay->addWidget(Period->block());
    for (QLineEdit* box : {Period->yyyy_F, Period->mm_F, Period->dd_F})
        box->setToolTip(QStringLiteral("保存期間 ： 開始年月日"));
    for (QLineEdit* box : {Period->yyyy_T, Period->mm_T, Period->dd_T})
        box->setToolTip(QStringLiteral("保存期間 ： 終了年月日"));

    // Fills the five lblFileName labels and returns the label that shows the extension.
    lblFileNameExt = RirekiFormParts::FileNamePicture(this, lay, lblFileName.data(), 5);
    RirekiFormParts::Buttons(this, lay, QStringLiteral("指定された期間で決定します"), &CmdOK,
                             &CmdEnd);
    Period->setSuccessor(CmdOK);

    QWidget* order[] = {Period->yyyy_F, Period->mm_F, Period->dd_F, Period->yyyy_T,
                        Period->mm_T,   Period->dd_T, CmdOK,        CmdEnd};
    // Chains the eight widgets in pairs, giving seven links. The bound must match the array's
    // size.
    for (int i = 0; i + 1 < 8; ++i) setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* box :
         {Period->yyyy_F, Period->mm_F, Period->dd_F, Period->yyyy_T, Period->mm_T, Period->dd_T})
        box->setAlignment(Qt::AlignRight);
    FocusColours::Follow(this,
                         {Period->yyyy_F, Period->mm_F, Period->dd_F, Period->yyyy_T, Period->mm_T,
                          Period->dd_T, CmdOK, CmdEnd},
                         true);
    connect(CmdOK, &QPushButton::clicked, this, &frmRirekiFromTo::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmRirekiFromTo::CmdEnd_Click);
}

std::pair<QString, QString> frmRirekiFromTo::ProposedPeriod(const QString& newestTo,
                                                            const QDate& today) {
    const QString f = QStringLiteral("yyyyMMdd");
    const QDate end = QDate::fromString(newestTo, f);
    // The length check keeps other lengths out; "" is refused as well. Example: newestTo
    // "20030131" gives "20030201" to "20030228", because a month after 31 January is 28 February.
    // With no newest period and today 31 January 2003, the result is "20030131" to "20030227".
    if (newestTo.size() == 8 && end.isValid())
        return {end.addDays(1).toString(f), end.addMonths(1).toString(f)};
    return {today.toString(f), today.addMonths(1).addDays(-1).toString(f)};
}

void frmRirekiFromTo::Form_Load() {
    // Starts empty so values left from an earlier run are not mistaken for a choice.
    g_DateFrom.clear();
    g_DateTo.clear();
    // The extension already chosen, stored in g_RrkKakuTyo.
    lblFileNameExt->setText(g_RrkKakuTyo);

    TBRireki& rrk = m_live.TblRrk_w();
    // Skips rows marked 'Orv' or 'Sys' and rows with a zero file size or update stamp. Sorting by
    // DateFrom descending puts the newest period in record 1.
    const int found = rrk.SelectTB(
        QStringLiteral("Where DateFrom <> 'Orv' And DateTo <> 'Sys' ") +
        QStringLiteral("  And FileSize <> '00000000' AND FileUpdate <> '00000000000000' ") +
        QStringLiteral(" ORDER BY DateFrom DESC"));
    QString newestTo;
    lstRirekiList->clear();
    // A failed selection (negative) is treated like none found: the list shows "（なし）", newestTo
    // stays "", and the proposal starts today.
    if (found < 1 || rrk.Kensu() < 1) {
        lstRirekiList->addItem(QStringLiteral("（なし）"));
    } else {
        // Records are numbered from 1.
        newestTo = rrk.rec_DateTo(1);
        for (int i = 1; i <= rrk.Kensu(); ++i)
            lstRirekiList->addItem(shownDate(rrk.rec_DateFrom(i)) + QStringLiteral(" ～ ") +
                                   shownDate(rrk.rec_DateTo(i)));
    }
    // Empties the table buffer before CmdOK_Click uses the same table for its counts.
    rrk.DataClear();
    const auto [from, to] = ProposedPeriod(newestTo, Clock::now().date());
    Period->setDates(from, to);
}

void frmRirekiFromTo::showEvent(QShowEvent* event) {
    // Scanning is on before the form shows, and the focus goes to the start year.
    setScanning(true);
    QDialog::showEvent(event);
    Period->yyyy_F->setFocus();
}

// Undoes what CmdOK_Click switched off. The loop pops every stacked override cursor, not just one.
void frmRirekiFromTo::resume(QWidget* focus) {
    setEnabled(true);
    setScanning(true);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (focus) focus->setFocus();
}

// Callers ignore the return value; each returns right after the call.
bool frmRirekiFromTo::countFailed(const QString& line) {
    MsgBox(line + CrLf + CrLf + QStringLiteral("　　　再度、決定して下さい。"),
           vbOKOnly | vbCritical, QStringLiteral("データーベース エラー"));
    resume(nullptr);
    return false;
}

void frmRirekiFromTo::CmdOK_Click() {
    // The form and scanning stay off while the counts run, so no second click or scan can start
    // another check. Every path out must go through resume, countFailed or accept.
    setEnabled(false);
    setScanning(false);
    if (!Period->DateFromToChk(this)) {
        resume(nullptr);  // the check has put the focus on the faulty box
        return;
    }
    const QString from = Period->from();
    const QString to = Period->to();
    // "20030101" becomes "2003/01/01".
    const auto slashed = [](const QString& d) {
        return d.left(4) + u'/' + d.mid(4, 2) + u'/' + d.mid(6, 2);
    };
    const QString period = slashed(from) + QStringLiteral(" ～ ") + slashed(to);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Dates are 8-digit "YYYYMMDD" strings, so string order is date order and the >= / <=
    // comparisons select the period.
    const QString f = SqlText::literal(from);
    const QString t = SqlText::literal(to);
    TBInput& inp = m_live.TblInp_w();
    // Receipts are counted first. Shipments are counted only when there are no receipts, since one
    // row of either is enough to go on.
    int moved = inp.GetNum(QStringLiteral("Where NyuDate >= ") + f +
                           QStringLiteral(" AND NyuDate <= ") + t);
    inp.DataClear();
    if (moved < 0) {
        countFailed(QStringLiteral("入荷情報の検索に失敗しました。　　　　　"));
        return;
    }
    if (moved == 0) {
        TBOutput& out = m_live.TblOutp_w();
        moved = out.GetNum(QStringLiteral("Where SyuDate >= ") + f +
                           QStringLiteral(" AND SyuDate <= ") + t);
        out.DataClear();
        if (moved < 0) {
            countFailed(QStringLiteral("出荷情報の検索に失敗しました。　　　　　"));
            return;
        }
    }
    if (moved == 0) {
        MsgBox(periodBox(QStringLiteral("入荷／出荷の情報が ありません。"),
                         QStringLiteral("　　指定された 「期間」 に"),
                         QStringLiteral("　　入荷／出荷の実績が ありません。　　　　　"), period,
                         QStringLiteral("　　「期間」 を 確認 ・ 変更した後に"),
                         QStringLiteral("　 　再度、決定して下さい。")),
               vbOKOnly | vbCritical, QStringLiteral(" 保存情報なし"));
        resume(Period->yyyy_F);
        return;
    }

    TBRireki& rrk = m_live.TblRrk_w();
    // A saved period with exactly the same start and end is refused. The focus goes to the back
    // button.
    const int same =
        rrk.GetNum(QStringLiteral("Where DateFrom = ") + f + QStringLiteral(" And DateTo = ") + t);
    rrk.DataClear();
    if (same < 0) {
        countFailed(QStringLiteral("履歴管理情報の検索に失敗しました。　　　"));
        return;
    }
    if (same > 0) {
        MsgBox(periodBox(QStringLiteral("既に 履歴が保存されています。"),
                         QStringLiteral("　　指定された 「期間」 と 同一の期間で"),
                         QStringLiteral("　　既に 入荷／出荷の実績が 保存されています。　　　　　"),
                         period, QStringLiteral("　　「履歴の読込」 を 行った後に"),
                         QStringLiteral("　 　再度、「履歴の保存」 を 実行して下さい。")),
               vbOKOnly | vbCritical, QStringLiteral(" 履歴の保存済"));
        resume(CmdEnd);
        return;
    }
    // The period overlaps a saved one when the saved start lies inside it, the saved end lies
    // inside it, or the saved period encloses it. Example: 20030201–20030228 against a saved
    // 20030115–20030210 matches on DateTo. An exact match was already refused above.
    const int overlapping =
        rrk.GetNum(QStringLiteral("Where (DateFrom >= ") + f + QStringLiteral(" And DateFrom <= ") +
                   t + QStringLiteral(")") + QStringLiteral("   Or (DateTo   >= ") + f +
                   QStringLiteral(" And DateTo   <= ") + t + QStringLiteral(") ") +
                   QStringLiteral("   Or (DateFrom <= ") + f + QStringLiteral(" And DateTo   >= ") +
                   t + QStringLiteral(")"));
    rrk.DataClear();
    if (overlapping < 0) {
        countFailed(QStringLiteral("履歴管理情報の検索に失敗しました。　　　"));
        return;
    }
    if (overlapping > 0) {
        // With vbDefaultButton2 the default answer is No.
        const int answer = MsgBox(
            periodBox(QStringLiteral("既に 一部の履歴が保存されています。"),
                      QStringLiteral("　　指定された 「期間」 の 一部の期間 で"),
                      QStringLiteral("　　既に 入荷／出荷の実績が 保存されています。　　　　　"),
                      period, QStringLiteral("　　「履歴の保存」 を 行いますか？"), QString())
                .chopped(2),  // the question ends the text
            vbYesNo | vbExclamation | vbDefaultButton2, QStringLiteral(" 保存の確認"));
        if (answer != vbYes) {
            resume(nullptr);
            return;
        }
    }
    // The only place the chosen period is stored. The cursor is restored here because resume is
    // not reached on this path.
    g_DateFrom = from;
    g_DateTo = to;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    accept();
}

void frmRirekiFromTo::CmdEnd_Click() {
    // Going back leaves both dates "".
    g_DateFrom.clear();
    g_DateTo.clear();
    setScanning(false);
    reject();
}

void frmRirekiFromTo::BarEtc(const QString& P_Data) {
    // A scan clicks the button, so it runs the same slot as the mouse. Any other code is ignored.
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}
