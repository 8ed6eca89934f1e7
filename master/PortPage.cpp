#include "master/PortPage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "master/MasterMain.h"
#include "master/MasterPrint.h"
#include "master/frmMaster.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {

QWidget* guidePage(const QStringList& lines) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(new QLabel(QStringLiteral("Windows XP の 通信ポート(COM) の 設定方法")));
    for (const QString& line : lines) lay->addWidget(new QLabel(line));
    lay->addStretch();
    return page;
}

}  // namespace

PortPage::PortPage(frmMaster& shell) : MasterPage(shell, frmMaster::Port) {
    setObjectName(QStringLiteral("PortPage"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    Frame_title4 = new QGroupBox(QStringLiteral(" ポート設定 "));
    Frame_title4->setObjectName(QStringLiteral("Frame_title"));
    Frame_title4->setProperty("Index", 4);
    auto* form = new QFormLayout(Frame_title4);
    ComboCom = new QComboBox;
    ComboCom->setObjectName(QStringLiteral("ComboCom"));
    ComboCom->setEditable(false);
    ComboCom->addItems({QStringLiteral("ＣＯＭ１"), QStringLiteral("ＣＯＭ２"),
                        QStringLiteral("ＣＯＭ３"), QStringLiteral("ＣＯＭ４")});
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
    SSTab_com->addTab(
        guidePage({QStringLiteral(
            "① スタートメニューからコントロール パネルを開き、「システム」を選択して下さい。")}),
        QStringLiteral(" Windows XP の設定 ①"));
    SSTab_com->addTab(
        guidePage({QStringLiteral("② ハードウエアから、「デバイス マネージャ」を選択します。")}),
        QStringLiteral(" Windows XP の設定 ②"));
    SSTab_com->addTab(guidePage({QStringLiteral("③ 今バーコードを接続している通信ポート番号"
                                                "（ＣＯＭ番号）を選択します。")}),
                      QStringLiteral(" Windows XP の設定 ③"));
    SSTab_com->addTab(
        guidePage({QStringLiteral("④ 「ポートの設定」の情報を"),
                   QStringLiteral("左の内容にあわせ、「ＯＫ」ボタンを押下して下さい。"),
                   QStringLiteral("これで、通信ポート(COM) の設定は完了です。")}),
        QStringLiteral(" Windows XP の設定 ④"));
    lay->addWidget(SSTab_com, 1);

    connect(ComboCom, &QComboBox::currentIndexChanged, this, &PortPage::ComboCom_Click);
    connect(cmdKinouPrint, &QPushButton::clicked, this, &PortPage::cmdKinouPrint_Click);
}

void PortPage::Shown() {
    ShowStoredPort();
    shell().setEnabled(true);
}

void PortPage::ShowStoredPort() {
    bool ok = false;
    const int port = g_IniFileIO->CommPortNo().trimmed().toInt(&ok);
    if (ok && port >= 1 && port <= 4) {
        ComboCom->setCurrentIndex(port - 1);
        return;
    }
    // Nothing to show: no entry is chosen, and nothing is written until the user chooses.
    const QSignalBlocker quiet(ComboCom);
    ComboCom->setCurrentIndex(-1);
}

void PortPage::ComboCom_Click() {
    const int i = ComboCom->currentIndex();
    if (i < 0 || i > 3) return;
    g_IniFileIO->setCommPortNo(QString::number(i + 1));
}

void PortPage::cmdKinouPrint_Click() {
    shell().ButtonLostFocus(cmdKinouPrint);
    shell().setEnabled(false);
    MasterPrint::KinouSheet(&shell());
    shell().setEnabled(true);
    cmdKinouPrint->setFocus();
}

bool PortPage::Kinou(QChar letter) {
    if (letter != u'N') return false;
    FormStyle::Press(cmdKinouPrint);
    return true;
}
