/*
 * Asks for the extension of the history file to save and leaves the accepted text in g_RrkKakuTyo.
 * The constructor clears that value and lays out the explanation, the file-name picture and the
 * edit box, which defaults to "履歴" with at most 5 characters. CmdOK_Click checks the text; on a
 * refusal it shows a message and puts focus back in the box. Every way of closing without
 * acceptance, through reject, leaves g_RrkKakuTyo empty.
 */
#include "main/frmRirekiFileExt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/ScreenPlace.h"
#include "common/frm_DirFile.h"
#include "main/RirekiDB.h"
#include "main/RirekiFormParts.h"
#include "platform/MsgBox.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

}  // namespace

frmRirekiFileExt::frmRirekiFileExt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRirekiFileExt"));
    setFont(FormFonts::Default());  // before the parts that measure their texts in it
    setWindowTitle(QStringLiteral(" 履歴ファイルの拡張子"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The value is cleared from the start, so a caller reading it after the dialog finds text only
    // when OK was accepted.
    g_RrkKakuTyo.clear();

    auto* lay = new QVBoxLayout(this);
    lblTitle = RirekiFormParts::TitleBand(
        this, lay, QStringLiteral("保存する履歴ファイルの 「拡張子」 を指定します。"));
    RirekiFormParts::Explanation(this, lay, lblRirekiSetumei);
    lblFileNameExt = RirekiFormParts::FileNamePicture(this, lay, lblFileName.data(), 4);

    lblSetumei[0] = RirekiFormParts::Label(
        this, QStringLiteral("lblSetumei_0"),
        QStringLiteral("保存する履歴ファイルの 「拡張子」 を指定して下さい。"));
    lay->addWidget(lblSetumei[0]);
    auto* ext = new QHBoxLayout;
    lblFileExt =
        RirekiFormParts::Label(this, QStringLiteral("lblFileExt"), QStringLiteral("拡張子"));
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
    // The notes take lblSetumei[1..3], below the extension row; lblSetumei[0] is the line above
    // it.
    for (int i = 1; i < 4; ++i) {
        lblSetumei[i] =
            RirekiFormParts::Label(this, QStringLiteral("lblSetumei_%1").arg(i), notes[i - 1]);
        lay->addWidget(lblSetumei[i]);
    }

    RirekiFormParts::Buttons(this, lay, QStringLiteral("指定された内容で決定します"), &CmdOK,
                             &CmdEnd);
    setTabOrder(txtFileExt, CmdOK);
    setTabOrder(CmdOK, CmdEnd);

    FocusColours::Follow(this, {txtFileExt, CmdOK, CmdEnd}, true);
    txtFileExt->installEventFilter(this);  // Enter moves on
    connect(CmdOK, &QPushButton::clicked, this, &frmRirekiFileExt::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmRirekiFileExt::CmdEnd_Click);
    ScreenPlace::Centre(this);
}

void frmRirekiFileExt::showEvent(QShowEvent* event) {
    setScanning(true);
    QDialog::showEvent(event);
    txtFileExt->setFocus();
}

// Shows the error, then gives the box the focus and turns scanning back on, both of which
// CmdOK_Click had taken away, so the user can correct the text.
void frmRirekiFileExt::refuse(const QString& text, const QString& title) {
    MsgBox(text, vbOKOnly | vbCritical, title);
    txtFileExt->setFocus();
    setScanning(true);
}

void frmRirekiFileExt::CmdOK_Click() {
    // Scanning is off while the text is checked, so no scan can press a button while a message box
    // is open.
    setScanning(false);
    // Blanks are trimmed first, so an entry of only spaces counts as empty and is refused.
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

void frmRirekiFileExt::CmdEnd_Click() { reject(); }

// QDialog sends Esc and the window's close button through the virtual reject as well, so each of
// them also clears the extension.
void frmRirekiFileExt::reject() {
    g_RrkKakuTyo.clear();
    setScanning(false);
    QDialog::reject();
}

// Scan "P" confirms and "T" goes back, through the buttons' clicked(); any other data is ignored.
void frmRirekiFileExt::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

bool frmRirekiFileExt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFileExt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the extension box only moves focus to OK; it never confirms on its own.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmdOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
