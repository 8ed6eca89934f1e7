#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "common/FormFonts.h"
#include "platform/SpreadGrid.h"

// Small helpers for building the main window's controls: every control carries its name as
// objectName, which the UI script and the screen tests find it by.
namespace FormParts {

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QPushButton* button(const char* name, const QString& caption) {
    return named(new QPushButton(caption), name);
}

// A check box shows its state in 12 or 11 pt once it loses the focus (11 as drawn): it has the
// size of the larger from the start, so neither its neighbours nor the window ever move.
inline QCheckBox* checkBox(const char* name, const QString& caption) {
    auto* box = named(new QCheckBox(caption), name);
    FormFonts::Set(box, FormFonts::PGothic, 12);
    box->setFixedSize(box->sizeHint());
    FormFonts::Set(box, FormFonts::PGothic, 11);
    return box;
}

// A label whose text comes and goes with the data: a long text is cut at the label's edge
// rather than widening the page.
inline QLabel* dataLabel(const char* name, const QString& text = QString()) {
    auto* label = named(new QLabel(text), name);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A page's grid, in the form's font before its columns are measured in it.
inline SpreadGrid* grid(const char* name) {
    auto* g = named(new SpreadGrid, name);
    FormFonts::Set(g, FormFonts::PGothic, 9);
    return g;
}

}  // namespace FormParts
