/*
 * Builds the shared wait box and drives its life: a 300 ms timer calls whileWaiting, or unloads
 * the box once GWaiteEndFlg is set, which stops the timer, runs onUnload, leaves the slot and
 * closes. The static helpers act through the slot, a QPointer the caller owns, so they do nothing
 * once the box is gone. stepAside is registered with MsgBox to hide visible boxes while a message
 * box is open.
 */
#include "common/WaitBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include "common/FormFonts.h"
#include "common/ScreenPlace.h"
#include "platform/MsgBox.h"

WaitBox::WaitBox(const QString& name, int height, QPointer<WaitBox>& loaded)
    : QDialog(nullptr), m_loaded(loaded) {
    // A function-local static makes the registration happen with the first box only, whatever its
    // kind.
    static const bool asideSet = (MsgBoxSetAside(&WaitBox::stepAside), true);
    (void)asideSet;
    setObjectName(name);
    // Deleted once closed, so the slot's QPointer turns null after close() in unloadBox.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(360, height);
    setWindowTitle(QStringLiteral(" しばらくお待ち下さい . . ."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    // Shown without the focus: what the user types meanwhile stays the locked window's and acts
    // on it after the lock, as the clicks do.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::WaitCursor);
    setFont(FormFonts::Default());

    ImgBar = new QLabel(this);
    ImgBar->setObjectName(QStringLiteral("ImgBar"));
    ImgBar->setGeometry(0, 0, 360, 8);
    ImgBar->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 128);"));

    lblTitle = new QLabel(QStringLiteral("しばらくお待ち下さい..."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    FormFonts::Set(lblTitle, FormFonts::PGothic, 14, true);
    lblTitle->setGeometry(24, 20, 320, 60);
    lblTitle->setText(QStringLiteral("しばらく\r\n　　お待ち下さい..."));
    GWaiteEndFlg = false;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer1->setTimerType(Qt::PreciseTimer);  // "within 300 ms" holds to the millisecond
    connect(Timer1, &QTimer::timeout, this, &WaitBox::onTick);
    Timer1->start();
    ScreenPlace::Centre(this);
}

std::function<void()> WaitBox::stepAside() {
    QList<QPointer<WaitBox>> hidden;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<WaitBox*>(w);
        if (!box || !box->isVisible()) continue;
        box->hide();
        hidden << box;
    }
    // Held as QPointers, so a box deleted while the message box was open is skipped.
    return [hidden] {
        for (const QPointer<WaitBox>& box : hidden)
            if (box && box->stillWaiting()) box->show();  // without the focus, as ever
    };
}

bool WaitBox::stillWaiting() const {
    // A box comes back only while it is still the one in its slot and is neither unloading nor
    // flagged to end.
    return m_loaded.data() == this && !m_unloading && !GWaiteEndFlg;
}

void WaitBox::unloadLoaded(QPointer<WaitBox>& loaded) {
    if (loaded) loaded->unloadBox();
}

void WaitBox::setWaiteEndOf(QPointer<WaitBox>& loaded) {
    if (loaded) loaded->GWaiteEndFlg = true;
}

void WaitBox::onTick() {
    if (GWaiteEndFlg)
        unloadBox();
    else
        whileWaiting();
}

void WaitBox::unloadBox() {
    if (m_unloading) return;
    m_unloading = true;
    // Pending events run before the timer stops and onUnload; m_unloading, set first, keeps a
    // re-entered tick or call from unloading twice.
    QCoreApplication::processEvents();
    Timer1->stop();
    unsetCursor();
    onUnload();
    if (m_loaded == this) m_loaded = nullptr;
    close();
}

void WaitBox::closeEvent(QCloseEvent* event) {
    if (m_unloading)
        event->accept();
    else
        event->ignore();  // the user cannot close it
}
