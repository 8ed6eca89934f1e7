/*
 * Runs Form_Unload until it is not cancelled, then hides; a window close is accepted only once
 * unloaded.
 */
#include "common/UnloadableForm.h"

#include <QCloseEvent>

bool UnloadableForm::Unload() {
    if (m_unloaded) return true;
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel) return false;
    m_unloaded = true;
    hide();
    return true;
}

void UnloadableForm::closeEvent(QCloseEvent* event) {
    if (m_unloaded || Unload())
        event->accept();
    else
        event->ignore();
}
