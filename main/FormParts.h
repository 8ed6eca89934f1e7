#pragma once

#include <QPushButton>
#include <QString>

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

}  // namespace FormParts
