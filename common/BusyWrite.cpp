#include "common/BusyWrite.h"

#include <QWidget>

BusyWrite::BusyWrite() {
    QWidget* form = MainForm();
    if (form == nullptr) return;
    if (form->isEnabled()) m_lock.emplace();
    // The lock pumps events once only: the window may still show the closed question.
    if (form->isVisible()) form->repaint();
}

void BusyWrite::release() {
    if (m_lock) m_lock->release();
}
