/*
 * A modal quit confirmation with 終了 and 戻る buttons and a question inside a frame. The answer lives
 * in the static g_EndCheck, which showEvent resets and only CmdOK_Click sets to true, so closing
 * any other way reads as no. ShowModal wraps construction and exec for callers, and the scanner
 * codes "P" and "T" press the two buttons. Focus is shown by the event filter, which recolours the
 * button that gains or loses focus.
 */
#include "common/frm_End.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "common/FormFonts.h"
#include "common/ScreenPlace.h"

namespace {

// A style sheet sets the colour, used both to restore the window colour and to highlight focus in
// cyan.
void setBackground(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
}

}  // namespace

frm_End::frm_End(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_End"));
    setWindowTitle(QStringLiteral(" システムを終了します"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(360, 170);
    setFont(FormFonts::Default());
    g_EndCheck = false;

    auto* fraForm = new QFrame(this);
    fraForm->setObjectName(QStringLiteral("fraForm"));
    fraForm->setFrameShape(QFrame::StyledPanel);
    fraForm->setGeometry(12, 12, 336, 80);
    // The question stands in the middle of the frame; the empty lblMsg(0) above it.
    for (int i = 0; i < 2; ++i) {
        lblMsg[i] = new QLabel(fraForm);
        lblMsg[i]->setObjectName(QStringLiteral("lblMsg_%1").arg(i));
        lblMsg[i]->setGeometry(i == 0 ? QRect(12, 4, 312, 20) : QRect(12, 26, 312, 28));
        lblMsg[i]->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    }
    lblMsg[1]->setText(QStringLiteral(" ミルカＱＺ を終了しますか？ "));
    FormFonts::Set(lblMsg[1], FormFonts::PGothic, 12, true);

    CmdOK = new QPushButton(QStringLiteral("終了"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setGeometry(60, 110, 110, 40);
    CmdEnd = new QPushButton(QStringLiteral("戻る"), this);
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setGeometry(190, 110, 110, 40);
    setTabOrder(CmdOK, CmdEnd);
    // Each button starts in the window colour and is watched by eventFilter.
    for (QPushButton* button : {CmdOK, CmdEnd}) {
        setBackground(button, palette().color(QPalette::Window));
        button->installEventFilter(this);
    }
    connect(CmdOK, &QPushButton::clicked, this, &frm_End::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frm_End::CmdEnd_Click);
    ScreenPlace::Centre(this);
}

// The dialog lives on the stack and is gone on return; the answer survives because g_EndCheck is
// static. Esc or the close box reject it without touching g_EndCheck, which showEvent left false.
bool frm_End::ShowModal(QWidget* parent) {
    frm_End dialog(parent);
    dialog.exec();
    return g_EndCheck;
}

void frm_End::showEvent(QShowEvent* event) {
    // Each showing starts as a fresh load: no answer yet, reading the reader.
    g_EndCheck = false;
    setScanning(true);
    QDialog::showEvent(event);
}

void frm_End::CmdOK_Click() {
    g_EndCheck = true;
    setScanning(false);
    accept();
}

void frm_End::CmdEnd_Click() {
    g_EndCheck = false;
    setScanning(false);
    reject();
}

void frm_End::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

// Only the two watched buttons are recoloured; every event still goes on to QDialog, so none is
// consumed.
bool frm_End::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && event->type() == QEvent::FocusIn) setBackground(button, QColor(0, 255, 255));
    if (button && event->type() == QEvent::FocusOut)
        setBackground(button, palette().color(QPalette::Window));
    return QDialog::eventFilter(watched, event);
}
