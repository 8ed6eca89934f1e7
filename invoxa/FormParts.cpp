/*
 * Cuts a line edit's text down to what MojiCheck_Zenkaku keeps and clamps the old caret to the
 * shorter text.
 */
#include "invoxa/FormParts.h"

#include <QLineEdit>

#include "invoxa/MojiCheck.h"

void FormParts::KeepFullWidth(QLineEdit* box) {
    const QString text = box->text();
    const QString kept = MojiCheck_Zenkaku(text);
    // Returning when nothing changed means a second call on the already filtered text does
    // nothing.
    if (kept == text) return;
    const int caret = box->cursorPosition();
    box->setText(kept);
    box->setCursorPosition(qMin(caret, static_cast<int>(kept.size())));
}
