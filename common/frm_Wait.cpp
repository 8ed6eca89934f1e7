#include "common/frm_Wait.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include "common/WaitBoxLook.h"

QString g_WaitSyori;

namespace {

QPointer<frm_Wait>& defaultBox() {
    static QPointer<frm_Wait> box;
    return box;
}

frm_Wait::MaxResolver& maxResolver() {
    static frm_Wait::MaxResolver resolver;
    return resolver;
}

std::optional<int> maximumFor(const QString& word) {
    if (word == QStringLiteral("履歴保存")) return 14;
    if (word == QStringLiteral("履歴読込")) return 11;
    if (maxResolver()) return maxResolver()(word);
    return std::nullopt;
}

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

void frm_Wait::setMaxResolver(MaxResolver resolver) { maxResolver() = std::move(resolver); }

frm_Wait::frm_Wait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Wait"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(360, 170);
    WaitBoxLook::apply(this, lblTitle, ImgBar);
    GWaiteEndFlg = false;

    lblWait = new QLabel(QStringLiteral("只今、処理を行っています"), this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setGeometry(24, 84, 320, 20);
    setTextColour(lblWait, kBlack);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(24, 104, 320, 20);

    PrgBar = new QProgressBar(this);
    PrgBar->setObjectName(QStringLiteral("PrgBar"));
    PrgBar->setGeometry(24, 130, 312, 20);
    PrgBar->setTextVisible(false);
    PrgBar->setMinimum(0);
    if (const auto max = maximumFor(g_WaitSyori)) PrgBar->setMaximum(*max);
    PrgBar->setValue(0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer1->setTimerType(Qt::PreciseTimer);  // "within 300 ms" holds to the millisecond
    connect(Timer1, &QTimer::timeout, this, &frm_Wait::onTick);
    Timer1->start();
}

frm_Wait* frm_Wait::Show() {
    if (!defaultBox()) defaultBox() = new frm_Wait();
    defaultBox()->show();
    defaultBox()->raise();
    return defaultBox();
}

frm_Wait* frm_Wait::Loaded() { return defaultBox(); }

void frm_Wait::Unload() {
    if (defaultBox()) defaultBox()->unloadBox();
}

void frm_Wait::SetWaiteEnd() {
    if (defaultBox()) defaultBox()->GWaiteEndFlg = true;
}

void frm_Wait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WaitBoxLook::centre(this);
}

void frm_Wait::onTick() {
    if (GWaiteEndFlg) {
        unloadBox();
        return;
    }
    const bool black = lblWait->palette().color(QPalette::WindowText) == kBlack;
    setTextColour(lblWait, black ? kBlue : kBlack);
}

void frm_Wait::unloadBox() {
    if (m_unloading) return;
    m_unloading = true;
    QCoreApplication::processEvents();
    Timer1->stop();
    unsetCursor();
    g_WaitSyori.clear();
    if (defaultBox() == this) defaultBox() = nullptr;
    close();
}

void frm_Wait::closeEvent(QCloseEvent* event) {
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}
