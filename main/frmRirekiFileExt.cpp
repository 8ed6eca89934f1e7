#include "main/frmRirekiFileExt.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/FormStyle.h"
#include "common/frm_DirFile.h"
#include "main/RirekiDB.h"
#include "platform/MsgBox.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

frmRirekiFileExt::frmRirekiFileExt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRirekiFileExt"));
    setWindowTitle(QStringLiteral(" 履歴ファイルの拡張子"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    g_RrkKakuTyo.clear();

    auto* lay = new QVBoxLayout(this);
    lblTitle = label(this, QStringLiteral("lblTitle"),
                     QStringLiteral("保存する履歴ファイルの 「拡張子」 を指定します。"));
    lblTitle->setAutoFillBackground(true);
    FormStyle::Paint(lblTitle, QPalette::Window, QColor(255, 0, 255));
    lay->addWidget(lblTitle);
    const QString rireki[4] = {
        QStringLiteral("【 ミルカＱＺ 】　の 入荷／出荷 情報 から"),
        QStringLiteral("指定された期間の情報 を抜き出して、履歴ファイル に保存します。"),
        QStringLiteral("※ 履歴に保存した情報は、現在使用している情報 から"),
        QStringLiteral("　　削除されます。　　（入荷／出荷 情報 の 最適化）")};
    for (int i = 0; i < 4; ++i) {
        lblRirekiSetumei[i] = label(this, QStringLiteral("lblRirekiSetumei_%1").arg(i), rireki[i]);
        lay->addWidget(lblRirekiSetumei[i]);
    }
    auto* name = new QHBoxLayout;
    const QString parts[4] = {QStringLiteral("履歴ファイル名 ： "),
                              QStringLiteral("RRK 開始年月日 - 終了年月日 ．"),
                              QStringLiteral("YYYYMMDD"), QStringLiteral("YYYYMMDD")};
    auto* digits = new QHBoxLayout;  // the form of the two dates, under the name
    for (int i = 0; i < 4; ++i) {
        lblFileName[i] = label(this, QStringLiteral("lblFileName_%1").arg(i), parts[i]);
        (i < 2 ? name : digits)->addWidget(lblFileName[i]);
    }
    lblFileNameExt = label(this, QStringLiteral("lblFileNameExt"), QStringLiteral("拡張子"));
    name->addWidget(lblFileNameExt);
    name->addStretch();
    digits->insertStretch(0);
    digits->addStretch();
    lay->addLayout(name);
    lay->addLayout(digits);

    lblSetumei[0] = label(this, QStringLiteral("lblSetumei_0"),
                          QStringLiteral("保存する履歴ファイルの 「拡張子」 を指定して下さい。"));
    lay->addWidget(lblSetumei[0]);
    auto* ext = new QHBoxLayout;
    lblFileExt = label(this, QStringLiteral("lblFileExt"), QStringLiteral("拡張子"));
    txtFileExt = new QLineEdit(QStringLiteral("履歴"), this);
    txtFileExt->setObjectName(QStringLiteral("txtFileExt"));
    txtFileExt->setMaxLength(5);
    txtFileExt->setToolTip(QStringLiteral("最大：５文字"));
    ext->addWidget(lblFileExt);
    ext->addWidget(txtFileExt);
    ext->addStretch();
    lay->addLayout(ext);
    const QString notes[3] = {QStringLiteral("一度 指定すると、継続して使用しますので"),
                              QStringLiteral("「履歴の保存」 を連想しやすい内容で指定して下さい。"),
                              QStringLiteral("（特に変更する必要はありません）")};
    for (int i = 1; i < 4; ++i) {
        lblSetumei[i] = label(this, QStringLiteral("lblSetumei_%1").arg(i), notes[i - 1]);
        lay->addWidget(lblSetumei[i]);
    }

    auto* buttons = new QHBoxLayout;
    CmdOK = new QPushButton(QStringLiteral("決定"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setToolTip(QStringLiteral("指定された内容で決定します"));
    CmdEnd = new QPushButton(QStringLiteral("戻る"), this);
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setToolTip(QStringLiteral("決定せずに元の画面に戻ります"));
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdEnd);
    lay->addLayout(buttons);
    setTabOrder(txtFileExt, CmdOK);
    setTabOrder(CmdOK, CmdEnd);

    FormStyle::Paint(txtFileExt, QPalette::Base, Qt::white);
    for (QWidget* w : {static_cast<QWidget*>(txtFileExt), static_cast<QWidget*>(CmdOK),
                       static_cast<QWidget*>(CmdEnd)})
        w->installEventFilter(this);
    connect(CmdOK, &QPushButton::clicked, this, &frmRirekiFileExt::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmRirekiFileExt::CmdEnd_Click);
}

void frmRirekiFileExt::showEvent(QShowEvent* event) {
    setScanning(true);
    QDialog::showEvent(event);
    txtFileExt->setFocus();
}

void frmRirekiFileExt::refuse(const QString& text, const QString& title) {
    MsgBox(text, vbOKOnly | vbCritical, title);
    txtFileExt->setFocus();
    setScanning(true);
}

void frmRirekiFileExt::CmdOK_Click() {
    setScanning(false);
    const QString ext = frm_DirFile::TrimBlanks(txtFileExt->text());
    if (ext.isEmpty())
        return refuse(QStringLiteral("「拡張子」 が指定されていません。") + CrLf + CrLf +
                          QStringLiteral("拡張子を指定した後に、再度、決定して下さい。　　　"),
                      QStringLiteral("拡張子 未指定エラー"));
    if (frm_DirFile::HasRefusedChars(ext))
        return refuse(QStringLiteral("「拡張子」 には次の半角文字は使えません。") + CrLf + CrLf +
                          frm_DirFile::RefusedCharsLine() + CrLf + CrLf +
                          QStringLiteral("拡張子を修正した後に、再度、決定して下さい。　　　"),
                      QStringLiteral("拡張子 使用文字エラー"));
    g_RrkKakuTyo = ext;
    accept();
}

void frmRirekiFileExt::CmdEnd_Click() {
    g_RrkKakuTyo.clear();
    setScanning(false);
    reject();
}

void frmRirekiFileExt::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

bool frmRirekiFileExt::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (widget == txtFileExt && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmdOK->setFocus();
            return true;
        }
    }
    if (widget && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        const bool in = type == QEvent::FocusIn;
        if (widget == txtFileExt) {
            FormStyle::Paint(widget, QPalette::Base, in ? FormStyle::FocusColour() : Qt::white);
            if (in) txtFileExt->selectAll();
            if (in && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, txtFileExt, &QLineEdit::selectAll);
        } else {
            FormStyle::Paint(widget, QPalette::Button,
                             in ? FormStyle::FocusColour() : palette().color(QPalette::Window));
        }
    }
    return QDialog::eventFilter(watched, event);
}
