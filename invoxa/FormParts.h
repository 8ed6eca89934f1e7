#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

// What the voucher screen and its print dialog build their controls with.
namespace FormParts {

// A rectangle given in twips, in pixels (15 twips to the pixel).
inline QRect tw(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }

// A control of kind T named `name`, placed in `parent`.
template <class T>
T* place(QWidget* parent, const QString& name, const QRect& where) {
    auto* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(where);
    return w;
}

// The change handler of a full-width box: a text holding other than double-byte characters
// keeps only those, and the caret stays where it was.
void KeepFullWidth(QLineEdit* box);

}  // namespace FormParts
