/*
 * Builds and runs the modal version dialog: a white window of fixed size holding a pink frame with
 * the product line, the version string from the build and two centred notices, with one back
 * button below the frame. Showing the dialog switches scanning on and gives the back button the
 * focus. The back button can be pressed by a click or by the reader's "T" through BarEtc; it
 * switches scanning off before rejecting the dialog. An event filter on the back button repaints
 * it as the focus enters and leaves.
 */
#include "master/frmVer.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "common/ScreenPlace.h"

namespace {

const QColor White(255, 255, 255);
const QColor Pink(0xFF, 0xC0, 0xFF);

// Makes a centred, word-wrapped bold label at 11.25 points; the layout it is added to takes
// ownership of it.
QLabel* notice(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    FormFonts::Set(label, FormFonts::PGothic, 11.25, true);
    return label;
}

}  // namespace

// ORV_VERSION must be defined at build time as a string literal, or QStringLiteral does not
// compile here.
QString frmVer::Version() { return QStringLiteral(ORV_VERSION); }

frmVer::frmVer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVer"));
    setWindowTitle(QStringLiteral(" ミルカＱＺ　●入出荷／在庫管理ソフト　のバージョン情報"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    FormStyle::Paint(this, QPalette::Window, White);
    setFont(FormFonts::Default());
    setFixedSize(533, 358);  // 7995 x 5370 twips

    auto* lay = new QVBoxLayout(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("fraVer"));
    frame->setAutoFillBackground(true);
    FormStyle::Paint(frame, QPalette::Window, Pink);
    auto* inner = new QVBoxLayout(frame);
    auto* product = new QLabel(QStringLiteral("ミルカＱＺ　入出荷／在庫管理ソフト"));
    product->setAlignment(Qt::AlignCenter);
    FormFonts::Set(product, FormFonts::PGothic, 16, true);
    lblVersion = new QLabel(QStringLiteral("Version ") + Version());
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    FormFonts::Set(lblVersion, FormFonts::PGothic, 12, true);
    inner->addWidget(product);
    inner->addWidget(lblVersion);
    inner->addStretch();
    inner->addWidget(notice(
        QStringLiteral("このソフトウェアは、著作権法および国際条約により保護されています。")));
    inner->addWidget(
        notice(QStringLiteral("Copyright (C) Orvane System Co.,Ltd. All rights reserved.")));
    lay->addWidget(frame, 1);

    CmdEnd = new QPushButton(QStringLiteral("戻る"));
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setToolTip(QStringLiteral("元の画面に戻ります"));
    CmdEnd->setAutoFillBackground(true);
    FormStyle::Paint(CmdEnd, QPalette::Button, White);
    CmdEnd->installEventFilter(this);
    lay->addWidget(CmdEnd, 0, Qt::AlignHCenter);
    connect(CmdEnd, &QPushButton::clicked, this, &frmVer::CmdEnd_Click);
    ScreenPlace::Centre(this);
}

void frmVer::ShowModal(QWidget* parent) {
    // The dialog lives on the stack: exec blocks until CmdEnd_Click rejects it or the window is
    // closed, and the dialog is destroyed on return.
    frmVer dialog(parent);
    dialog.exec();
}

void frmVer::showEvent(QShowEvent* event) {
    // Scanning is switched on before the base show runs, and only CmdEnd_Click switches it off
    // again.
    setScanning(true);
    QDialog::showEvent(event);
    CmdEnd->setFocus();
}

void frmVer::CmdEnd_Click() {
    setScanning(false);
    reject();
}

void frmVer::BarEtc(const QString& P_Data) {
    if (P_Data == u"T") CmdEnd->click();  // no confirm button: "P" does nothing
}

bool frmVer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CmdEnd && event->type() == QEvent::FocusIn) FocusColours::Enter(CmdEnd);
    // Leave gets White because the constructor painted the button's face White.
    if (watched == CmdEnd && event->type() == QEvent::FocusOut) FocusColours::Leave(CmdEnd, White);
    // The event is never swallowed, so the button keeps Qt's normal focus handling.
    return QDialog::eventFilter(watched, event);
}
