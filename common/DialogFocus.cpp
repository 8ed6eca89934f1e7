/*
 * Passes the dialog and its listed controls on to FocusColours::Follow, which keeps their focus
 * look.
 */
#include "common/DialogFocus.h"

#include <QList>

#include "common/FocusColours.h"

void DialogFocus::install(QWidget* dialog, std::initializer_list<QWidget*> widgets,
                          bool selectText) {
    FocusColours::Follow(dialog, QList<QWidget*>(widgets), selectText);
}
