#include "common/frm_ShortWait.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "common/WaitBoxLook.h"

namespace {
QPointer<frm_ShortWait>& defaultBox() {
    static QPointer<frm_ShortWait> box;
    return box;
}
}  // namespace

frm_ShortWait::frm_ShortWait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_ShortWait"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(360, 100);
    WaitBoxLook::apply(this, lblTitle, ImgBar);
    GWaiteEndFlg = false;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer1->setTimerType(Qt::PreciseTimer);  // "within 300 ms" holds to the millisecond
    connect(Timer1, &QTimer::timeout, this, &frm_ShortWait::onTick);
    Timer1->start();
}

frm_ShortWait* frm_ShortWait::Show() {
    if (!defaultBox()) defaultBox() = new frm_ShortWait();
    defaultBox()->show();
    defaultBox()->raise();
    return defaultBox();
}

frm_ShortWait* frm_ShortWait::Loaded() { return defaultBox(); }

void frm_ShortWait::Unload() {
    if (defaultBox()) defaultBox()->unloadBox();
}

void frm_ShortWait::SetWaiteEnd() {
    if (defaultBox()) defaultBox()->GWaiteEndFlg = true;
}

void frm_ShortWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WaitBoxLook::centre(this);
}

void frm_ShortWait::onTick() {
    if (GWaiteEndFlg) unloadBox();
}

void frm_ShortWait::unloadBox() {
    if (m_unloading) return;
    m_unloading = true;
    QCoreApplication::processEvents();
    Timer1->stop();
    unsetCursor();
    if (defaultBox() == this) defaultBox() = nullptr;
    close();
}

void frm_ShortWait::closeEvent(QCloseEvent* event) {
    if (m_unloading)
        event->accept();
    else
        event->ignore();  // the user cannot close it
}
