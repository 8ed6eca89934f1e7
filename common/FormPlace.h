#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// Placing a form's controls where its design puts them: positions in twips (15 to a pixel),
// each control named as in the design.
namespace FormPlace {

inline QRect tw(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }

template <class T>
T* place(QWidget* parent, const QString& name, const QRect& where) {
    auto* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(where);
    return w;
}

}  // namespace FormPlace
