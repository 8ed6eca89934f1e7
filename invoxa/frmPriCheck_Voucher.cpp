/*
 * Asks for the voucher print's page range and copy titles, then runs the print. The constructor
 * only builds the widgets. Form_Load must run before the print button is used, since it fills the
 * default titles, the paper and font labels, and m_pageCount from g_Print and the voucher screen.
 * CmdOK_Click repairs the page boxes with that count, gathers a VoucherPrintRun::Choice and a
 * snapshot of the voucher, and hands them to VoucherPrintRun::run while the dialog is disabled.
 * eventFilter, installed on the six line edits, moves focus on Enter and drops keys the boxes must
 * not take.
 */
#include "invoxa/frmPriCheck_Voucher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/Check_Csv.h"
#include "common/FocusColours.h"
#include "common/FormFocus.h"
#include "common/FormFonts.h"
#include "common/KeyFilter.h"
#include "common/ScreenPlace.h"
#include "invoxa/FormParts.h"
#include "invoxa/PrintMain.h"
#include "invoxa/VoucherPrintRun.h"
#include "invoxa/frmVoucher.h"
#include "platform/LockedInput.h"
#include "platform/SpreadGrid.h"

using FormParts::place;
using FormParts::tw;

frmPriCheck_Voucher::frmPriCheck_Voucher(frmVoucher* voucher)
    : QDialog(voucher, Qt::Dialog), m_voucher(voucher) {
    setObjectName(QStringLiteral("frmPriCheck_Voucher"));
    setWindowTitle(QStringLiteral(" 伝票印刷"));
    setModal(true);
    // The dialog is a fixed 480 by 360, and every child below is placed by geometry.
    setFixedSize(7200 / 15, 5400 / 15);
    setFont(FormFonts::Default());  // the form names no font of its own
    auto* heading = new QLabel(QStringLiteral("伝票印刷の条件を指定します。"), this);
    heading->setGeometry(tw(120, 60, 5000, 300));
    lblYousi = place<QLabel>(this, QStringLiteral("lblYousi"), tw(120, 420, 3300, 300));
    (new QLabel(QStringLiteral("用紙サイズ"), this))->setGeometry(tw(120, 780, 1200, 300));
    lbSize = place<QLabel>(this, QStringLiteral("lbSize"), tw(1400, 780, 2200, 300));
    (new QLabel(QStringLiteral("印刷の向き"), this))->setGeometry(tw(120, 1110, 1200, 300));
    (new QLabel(QStringLiteral("縦"), this))->setGeometry(tw(1400, 1110, 500, 300));
    lblDenpyou[0] = place<QLabel>(this, QStringLiteral("lblDenpyou_0"), tw(120, 1440, 3300, 300));
    lblDenpyou[1] = place<QLabel>(this, QStringLiteral("lblDenpyou_1"), tw(120, 1770, 3300, 300));
    lblFont = place<QLabel>(this, QStringLiteral("lblFont"), tw(120, 2150, 3300, 540));

    fraSeikyu = place<QGroupBox>(this, QStringLiteral("fraSeikyu"), tw(3600, 360, 3450, 1200));
    fraSeikyu->setTitle(QStringLiteral(" 伝票の名称 ： 請求書 "));
    fraNouhin = place<QGroupBox>(this, QStringLiteral("fraNouhin"), tw(3600, 1620, 3450, 1200));
    fraNouhin->setTitle(QStringLiteral(" 伝票の名称 ： 納品書 "));
    // Each frame gets the same two title boxes, the upper copy at k 0 and the lower at k 1, at the
    // same offsets inside their frame.
    for (int k = 0; k < 2; ++k) {
        txtSeikyu_Title[k] =
            place<QLineEdit>(fraSeikyu, QStringLiteral("txtSeikyu_Title_%1").arg(k),
                             tw(150, 300 + 420 * k, 3150, 360));
        txtNouhin_Title[k] =
            place<QLineEdit>(fraNouhin, QStringLiteral("txtNouhin_Title_%1").arg(k),
                             tw(150, 300 + 420 * k, 3150, 360));
        for (QLineEdit* t : {txtSeikyu_Title[k], txtNouhin_Title[k]}) {
            t->setMaxLength(10);
            t->setToolTip(QStringLiteral("最大：全角１０文字"));
            // The full-width check runs on every change, including the setText calls in Form_Load.
            connect(t, &QLineEdit::textChanged, this, [t] { FormParts::KeepFullWidth(t); });
        }
    }

    fraPage = place<QGroupBox>(this, QStringLiteral("fraPage"), tw(120, 2880, 6930, 750));
    fraPage->setTitle(QStringLiteral(" ページ指定 "));
    txtPage[0] = place<QLineEdit>(fraPage, QStringLiteral("txtPage_0"), tw(300, 300, 900, 360));
    (new QLabel(QStringLiteral("ページ ～"), fraPage))->setGeometry(tw(1250, 330, 1200, 300));
    txtPage[1] = place<QLineEdit>(fraPage, QStringLiteral("txtPage_1"), tw(2500, 300, 900, 360));
    (new QLabel(QStringLiteral("ページまで"), fraPage))->setGeometry(tw(3450, 330, 1200, 300));
    txtPage[0]->setToolTip(QStringLiteral("印刷開始ページ"));
    txtPage[1]->setToolTip(QStringLiteral("印刷最終ページ"));
    // The max length is 4 here, but eventFilter stops typing once a page box holds three
    // characters, so a typed page has at most three digits unless text is selected.
    for (QLineEdit* p : txtPage) {
        p->setMaxLength(4);
        KeyFilter::install(p, KeyChkNum);
    }
    fraPrinter = place<QGroupBox>(this, QStringLiteral("fraPrinter"), tw(120, 3700, 6930, 650));
    fraPrinter->setTitle(QStringLiteral(" プリンタの設定 "));
    (new QLabel(QStringLiteral("上記の内容で 設定して下さい。"), fraPrinter))
        ->setGeometry(tw(300, 270, 4000, 300));

    CmdOK = place<QPushButton>(this, QStringLiteral("CmdOK"), tw(3000, 4550, 1900, 600));
    CmdOK->setText(QStringLiteral("印刷"));
    CmdOK->setToolTip(QStringLiteral("指定された条件で印刷します"));
    CmdEnd = place<QPushButton>(this, QStringLiteral("CmdEnd"), tw(5100, 4550, 1900, 600));
    CmdEnd->setText(QStringLiteral("戻る"));
    CmdEnd->setToolTip(QStringLiteral("印刷せずに元の画面に戻ります"));
    connect(CmdOK, &QPushButton::clicked, this, &frmPriCheck_Voucher::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &QDialog::reject);

    // Only these six line edits go through eventFilter; the buttons get the focus colours but no
    // key handling.
    for (QWidget* w : {txtSeikyu_Title[0], txtSeikyu_Title[1], txtNouhin_Title[0],
                       txtNouhin_Title[1], txtPage[0], txtPage[1]})
        w->installEventFilter(this);
    FocusColours::Follow(this,
                         {txtSeikyu_Title[0], txtSeikyu_Title[1], txtNouhin_Title[0],
                          txtNouhin_Title[1], txtPage[0], txtPage[1], CmdOK, CmdEnd},
                         true);
    ScreenPlace::Centre(this);
}

// Cuts each child's connections to this dialog and removes its filter before the children are
// destroyed, so nothing they send on the way out reaches this dialog's slots or eventFilter once
// its own members are gone.
frmPriCheck_Voucher::~frmPriCheck_Voucher() {
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

bool frmPriCheck_Voucher::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress && edit) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves focus on and is swallowed. The start page goes to the end page and an upper
        // title to its lower one. The invoice's lower title goes to the delivery note's upper one
        // only while that frame is enabled, and every other box goes to the print button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* next = CmdOK;
            if (edit == txtPage[0]) next = txtPage[1];
            if (edit == txtSeikyu_Title[0]) next = txtSeikyu_Title[1];
            if (edit == txtSeikyu_Title[1] && txtNouhin_Title[0]->isEnabled())
                next = txtNouhin_Title[0];
            if (edit == txtNouhin_Title[0]) next = txtNouhin_Title[1];
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        // A backslash is dropped in the four title boxes; the page boxes are not checked for it
        // here.
        if (key->text() == QLatin1String("\\") && edit != txtPage[0] && edit != txtPage[1])
            return true;
        // Example: with "123" in a page box and nothing selected, typing 4 is dropped; with "123"
        // selected, it replaces them, and Backspace always gets through.
        const bool page = edit == txtPage[0] || edit == txtPage[1];
        // Tab and Esc (no character to the filters) move on or close, full box or not.
        if (page && edit->text().size() >= 3 && !edit->hasSelectedText() &&
            key->key() != Qt::Key_Backspace && !key->text().isEmpty() && KeyAsciiOf(key) != 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPriCheck_Voucher::Form_Load() {
    txtSeikyu_Title[0]->setText(QStringLiteral("請　求　書"));
    txtSeikyu_Title[1]->setText(QStringLiteral("納品書（控）"));
    txtNouhin_Title[0]->setText(QStringLiteral("納　品　書"));
    txtNouhin_Title[1]->setText(QStringLiteral("物品受領書"));
    // Both title frames start disabled, and only the A4 branch below can enable them.
    for (QWidget* w : {static_cast<QWidget*>(fraSeikyu), static_cast<QWidget*>(fraNouhin)})
        w->setEnabled(false);
    txtPage[0]->setText(QStringLiteral("1"));
    // m_pageCount stays 0 when g_Print names neither paper, so the end page box then reads 0.
    m_pageCount = 0;
    lblYousi->setText(QStringLiteral("【 ") + g_Print + QStringLiteral(" 】"));
    lblFont->setText(QStringLiteral("文字の大きさ\r\n「 ") + m_voucher->cmbFont->currentText() +
                     QStringLiteral(" 」"));
    const int rows = m_voucher->Spr_Print->MaxRows();
    if (g_Print == QStringLiteral("連続複写用紙")) {
        lbSize->setText(QStringLiteral("9(1/2)×4(1/2)ｲﾝﾁ"));
        lblDenpyou[0]->setText(QStringLiteral("（ドットプリンタ）"));
        lblDenpyou[1]->setText(QStringLiteral("請求書 / 納品書控え"));
        m_pageCount = VoucherPrintRun::pageCount(rows, true);
    } else if (g_Print == QStringLiteral("単票用紙")) {
        const bool plain = m_voucher->chkPriCheck[2]->isChecked();
        lbSize->setText(plain ? QStringLiteral("Ａ４ （無地）")
                              : QStringLiteral("Ａ４ （専用用紙）"));
        const bool seikyu = m_voucher->chkPriCheck[0]->isChecked();
        const bool nouhin = m_voucher->chkPriCheck[1]->isChecked();
        lblDenpyou[0]->setText(seikyu ? QStringLiteral("請求書 / 納品書控え") : QString());
        lblDenpyou[1]->setText(nouhin ? QStringLiteral("納品書 / 物品受領書") : QString());
        // Titles are editable only on plain A4, and only for a set checked on the voucher screen.
        fraSeikyu->setEnabled(seikyu && plain);
        fraNouhin->setEnabled(nouhin && plain);
        m_pageCount = VoucherPrintRun::pageCount(rows, false);
    } else {
        lbSize->clear();
    }
    txtPage[1]->setText(QString::number(m_pageCount));
}

void frmPriCheck_Voucher::CmdOK_Click() {
    QString first = txtPage[0]->text(), last = txtPage[1]->text();
    // The repaired texts are written back before the run, so the boxes show the range that is
    // printed, and toInt below reads only repaired text.
    VoucherPrintRun::repairRange(first, last, m_pageCount);
    txtPage[0]->setText(first);
    txtPage[1]->setText(last);

    VoucherPrintRun::Choice choice;
    choice.continuous = g_Print == QStringLiteral("連続複写用紙");
    choice.continuousLayout = g_連続複写;
    choice.seikyuLayout = g_請求書;
    choice.nouhinLayout = g_納品書;
    choice.seikyu = m_voucher->chkPriCheck[0]->isChecked();
    choice.nouhin = m_voucher->chkPriCheck[1]->isChecked();
    choice.plain = m_voucher->chkPriCheck[2]->isChecked();
    choice.pageCount = m_pageCount;
    choice.first = first.toInt();
    choice.last = last.toInt();

    // Takes the voucher's own values, with the four titles as this dialog holds them at the click.
    VoucherSnapshot snapshot = m_voucher->snapshot();
    for (int k = 0; k < 2; ++k) {
        snapshot.seikyuTitle[k] = txtSeikyu_Title[k]->text();
        snapshot.nouhinTitle[k] = txtNouhin_Title[k]->text();
    }
    // Focus is kept before the dialog is disabled, so GiveBack can return it after a cancelled or
    // failed run.
    FormFocus::Keep(this);
    // The dialog stays disabled for the whole run, which shows the printer dialog and waits for
    // the folder lock.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    const auto outcome =
        VoucherPrintRun::run(this, choice, snapshot, g_RptIniFileIO(), PrintIniFile(),
                             m_voucher->entryValues(), m_voucher->handoffRead());
    if (outcome == VoucherPrintRun::Outcome::Done) {
        // A click on the voucher made while the print waited, and the keys typed after it,
        // act there once the dialog has gone: read them before it is enabled again.
        hide();
        if (LockedInput* held = LockedInput::existing()) held->takeArrived();
    }
    unsetCursor();
    setEnabled(true);
    // Only a completed run closes the dialog; by then run has already stored the entry values or
    // reported their loss.
    if (outcome == VoucherPrintRun::Outcome::Done)
        accept();
    else
        FormFocus::GiveBack(this);  // cancelled or failed: the user goes on from where they were
}
