/*
 * Builds the port page: a form with the port choice and the fixed line settings, a button for the
 * function-barcode sheet, and four guide tabs built from GuideSteps. Shown calls ShowStoredPort to
 * put the stored port into the combo. A user choice fires ComboCom_Click, which stores the choice
 * through PortChoice and, when that fails, puts the stored port back and explains why. The
 * reader's letter N presses the print button, which disables the shell while the sheet dialog
 * runs.
 */
#include "master/PortPage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "master/MasterMain.h"
#include "master/MasterPrint.h"
#include "master/PortChoice.h"
#include "master/frmMaster.h"
#include "platform/MsgBox.h"

namespace {

// One guide tab: a heading, one wrapping label per line, and a stretch below so the lines stay at
// the top.
QWidget* guidePage(const QStringList& lines) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(new QLabel(QStringLiteral("Linux の 通信ポート(COM) の 設定方法")));
    for (const QString& line : lines) {
        auto* label = new QLabel(line);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);  // paths to copy
        lay->addWidget(label);
    }
    lay->addStretch();
    return page;
}

// The guide to this platform's port settings: which device each port number opens, the
// group that may open it, a USB reader, and the line settings.
const char16_t* const GuideSteps[4][4] = {
    {u"① ＣＯＭ１～ＣＯＭ４ は、Orvsys.ini の [Comm] の CommDevice1～CommDevice4 に"
     u"書かれたデバイスを開きます。書かれていない時は、次のデバイスです。",
     u"ＣＯＭ１ ： /dev/ttyS0　　ＣＯＭ２ ： /dev/ttyS1",
     u"ＣＯＭ３ ： /dev/ttyS2　　ＣＯＭ４ ： /dev/ttyS3", nullptr},
    {u"② デバイスを開くには、利用者が デバイスを持つグループ（通常は dialout）に"
     u"入っている必要があります。",
     u"グループは 「ls -l /dev/ttyS0」 で確かめられます。",
     u"グループに加えた後は、ログインし直して下さい。", nullptr},
    {u"③ USB のバーコードリーダは /dev/ttyUSB0 などになります。",
     u"/dev/serial/by-id/… の名前は、差し直しても変わりません。",
     u"その名前を、選んだ番号の CommDevice （ＣＯＭ１ なら CommDevice1）に書いて下さい。", nullptr},
    {u"④ 「バーコードリーダ」 の通信設定を、左の内容にあわせて下さい。",
     u"（9600 ビット/秒、データビット 8、パリティ なし、ストップビット 1、フロー制御 なし）",
     u"この設定で通信します。", u"これで、通信ポート(COM) の設定は完了です。"},
};

}  // namespace

PortPage::PortPage(frmMaster& shell) : MasterPage(shell, frmMaster::Port) {
    setObjectName(QStringLiteral("PortPage"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    Frame_title4 = new QGroupBox(QStringLiteral(" ポート設定 "));
    Frame_title4->setObjectName(QStringLiteral("Frame_title"));
    // Both frames share the object name Frame_title and differ only in their Index property.
    Frame_title4->setProperty("Index", 4);
    auto* form = new QFormLayout(Frame_title4);
    ComboCom = new QComboBox;
    ComboCom->setObjectName(QStringLiteral("ComboCom"));
    ComboCom->setEditable(false);
    ComboCom->addItems({QStringLiteral("ＣＯＭ１"), QStringLiteral("ＣＯＭ２"),
                        QStringLiteral("ＣＯＭ３"), QStringLiteral("ＣＯＭ４")});
    // The combo starts with no entry; ShowStoredPort picks one when the page is shown.
    ComboCom->setCurrentIndex(-1);
    ComboCom->setToolTip(
        QStringLiteral(" 「バーコードリーダ」 を接続したポートの番号を選択して下さい"));
    form->addRow(QStringLiteral("ポート番号"), ComboCom);
    form->addRow(QStringLiteral("ボーレート"), new QLabel(QStringLiteral("9600 ビット/秒")));
    form->addRow(QStringLiteral("データビット"), new QLabel(QStringLiteral("8")));
    form->addRow(QStringLiteral("パリティ"), new QLabel(QStringLiteral("なし")));
    form->addRow(QStringLiteral("ストップビット"), new QLabel(QStringLiteral("1")));
    form->addRow(QStringLiteral("フロー制御"), new QLabel(QStringLiteral("なし")));
    left->addWidget(Frame_title4);

    Frame_title5 = new QGroupBox(QStringLiteral(" 機能 "));
    Frame_title5->setObjectName(QStringLiteral("Frame_title"));
    Frame_title5->setProperty("Index", 5);
    cmdKinouPrint = new QPushButton(QStringLiteral("機能ﾊﾞｰｺｰﾄﾞ 印刷"));
    cmdKinouPrint->setObjectName(QStringLiteral("cmdKinouPrint"));
    cmdKinouPrint->setToolTip(QStringLiteral("機能バーコードを印刷します"));
    cmdKinouPrint->setAutoFillBackground(true);
    (new QVBoxLayout(Frame_title5))->addWidget(cmdKinouPrint);
    left->addWidget(Frame_title5);
    left->addStretch();
    lay->addLayout(left);

    SSTab_com = new QTabWidget;
    SSTab_com->setObjectName(QStringLiteral("SSTab_com"));
    const QString marks[4] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                              QStringLiteral("④")};
    for (int i = 0; i < 4; ++i) {
        QStringList lines;
        // Steps shorter than four lines end in nullptr, which is skipped here; only step ④ fills
        // all four slots.
        for (const char16_t* line : GuideSteps[i])
            if (line) lines << QString::fromUtf16(line);
        SSTab_com->addTab(guidePage(lines), QStringLiteral(" Linux の設定 ") + marks[i]);
    }
    // All four tabs stand side by side, none behind scroll arrows.
    SSTab_com->tabBar()->setUsesScrollButtons(false);
    SSTab_com->tabBar()->setElideMode(Qt::ElideNone);
    lay->addWidget(SSTab_com, 1);

    // Connected only after the combo is filled and cleared. Filling an empty combo makes index 0
    // current and emits the signal, which would otherwise store port 1 while the page is being
    // built.
    connect(ComboCom, &QComboBox::currentIndexChanged, this, &PortPage::ComboCom_Click);
    connect(cmdKinouPrint, &QPushButton::clicked, this, &PortPage::cmdKinouPrint_Click);
}

void PortPage::Shown() {
    ShowStoredPort();
    shell().setEnabled(true);
    // The page's one choice takes the focus, as the other pages' code boxes do.
    if (shell().isVisible()) ComboCom->setFocus(Qt::OtherFocusReason);
}

void PortPage::ShowStoredPort() {
    bool ok = false;
    // Spaces around the stored text are ignored. An empty text or any non-number fails toInt and
    // leaves ok false. Example: " 3" selects index 2, ＣＯＭ３.
    const int port = PortChoice::Stored().trimmed().toInt(&ok);
    if (ok && port >= 1 && port <= 4) {
        // When the index changes and signals are not blocked, ComboCom_Click runs and stores the
        // same port back.
        ComboCom->setCurrentIndex(port - 1);
        return;
    }
    // Nothing to show: no entry is chosen, and nothing is written until the user chooses.
    const QSignalBlocker quiet(ComboCom);
    ComboCom->setCurrentIndex(-1);
}

void PortPage::ComboCom_Click() {
    const int i = ComboCom->currentIndex();
    // Only indexes 0 to 3 are stored; -1, no entry, stores nothing.
    if (i < 0 || i > 3) return;
    // Index i stores port i + 1, so index 2 stores port 3.
    const QString why = PortChoice::Store(i + 1);
    // An empty reason means the file now holds the choice.
    if (why.isEmpty()) return;
    // The choice shows what the next start will use: the port still stored.
    const QString chosen = ComboCom->currentText();
    {
        // Blocked so that reverting the combo does not fire this handler again and retry the
        // store.
        const QSignalBlocker quiet(ComboCom);
        ShowStoredPort();
    }
    // Read after the revert: -1 when no valid port is stored, else the entry of the stored port.
    const QString kept = ComboCom->currentIndex() < 0
                             ? QStringLiteral("　ポート番号 は 保存されていません。")
                             : QStringLiteral("　ポート番号 は 「") + ComboCom->currentText() +
                                   QStringLiteral("」 の まま です。");
    // The message names the rejected choice, the reason from PortChoice, and the port that stays
    // in effect.
    MsgBox(QStringLiteral("「") + chosen +
               QStringLiteral("」 を ポート番号 として 保存できませんでした。　　　\r\n\r\n　") +
               why + QStringLiteral("\r\n\r\n") + kept,
           vbOKOnly | vbExclamation, QStringLiteral("ポート番号 の 保存エラー"));
}

void PortPage::cmdKinouPrint_Click() {
    // The shell stays disabled while the modal sheet dialog runs, as MasterPrint asks of its
    // callers. Focus returns to the button afterwards.
    shell().ButtonLostFocus(cmdKinouPrint);
    shell().setEnabled(false);
    MasterPrint::KinouSheet(&shell());
    shell().setEnabled(true);
    cmdKinouPrint->setFocus();
}

bool PortPage::Kinou(QChar letter) {
    // Only N belongs to this page; false says the page has nothing for any other letter.
    if (letter != u'N') return false;
    // The scan goes through the same press the shell uses for its own buttons, so it acts like a
    // click.
    FormStyle::Press(cmdKinouPrint);
    return true;
}
