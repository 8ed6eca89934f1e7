#pragma once

#include <initializer_list>

class QWidget;

// The focus look of a dialog's controls (FocusColours::Follow): cyan while one has the focus;
// on leaving, a box turns white again and the others take the dialog's background colour.
// Boxes can also select their whole text on getting the focus.
class DialogFocus {
public:
    static void install(QWidget* dialog, std::initializer_list<QWidget*> widgets,
                        bool selectText = false);
};
