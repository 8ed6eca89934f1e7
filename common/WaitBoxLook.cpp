/*
 * Gives a dialog the wait-box caption, flags, hourglass, blue bar and bold 14-point two-line
 * title, and hands the two new labels back through the reference arguments; centre moves the frame
 * to the middle of the primary screen's available area.
 */
#include "common/WaitBoxLook.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

void WaitBoxLook::apply(QDialog* box, QLabel*& lblTitle, QLabel*& ImgBar) {
    box->setWindowTitle(QStringLiteral(" しばらくお待ち下さい . . ."));
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->setCursor(Qt::WaitCursor);

    ImgBar = new QLabel(box);
    ImgBar->setObjectName(QStringLiteral("ImgBar"));
    ImgBar->setGeometry(0, 0, 360, 8);
    ImgBar->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 128);"));

    lblTitle = new QLabel(QStringLiteral("しばらくお待ち下さい..."), box);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Starts from the label's own font, so only size and weight differ from what the dialog gives
    // it.
    QFont font = lblTitle->font();
    font.setPointSize(14);
    font.setBold(true);
    lblTitle->setFont(font);
    lblTitle->setGeometry(24, 20, 320, 60);
    lblTitle->setText(QStringLiteral("しばらく\r\n　　お待ち下さい..."));
}

void WaitBoxLook::centre(QDialog* box) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = box->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box->move(frame.topLeft());
}
