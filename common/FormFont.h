#pragma once

#include <QFont>
#include <QString>

// The fonts the forms name. A Windows family name resolves through the installation's font
// aliases; where those are not loaded, the installed font it stands for is taken instead of
// the desktop's Latin default.
namespace FormFont {

// `family` at `points`, bold or not.
QFont Named(const QString& family, double points, bool bold = false);

// What a form that names no font draws in: "ＭＳ Ｐゴシック" 9 pt.
QFont Default();

}  // namespace FormFont
