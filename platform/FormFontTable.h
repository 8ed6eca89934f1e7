#pragma once

#include <QFont>
#include <QString>

// The fonts the forms name, and the installed Japanese font behind each: the one table the
// forms, the grid and the layouts take their fonts from.
namespace FormFontTable {

inline constexpr char PGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char Gothic[] = "ＭＳ ゴシック";
inline constexpr char PMincho[] = "ＭＳ Ｐ明朝";
inline constexpr char Mincho[] = "ＭＳ 明朝";

// The installed font a form's name is aliased to (install/fonts.conf), or empty: taken where
// the aliases are not loaded, instead of the desktop's Latin default.
QString installedFor(const QString& family);

// `family` at `points`, with its installed font behind it and then the font that draws what
// that one lacks; weight and slant set outright.
QFont font(const char* family, double points, bool bold = false);

// What a form that names no font uses: the desktop default the forms were drawn for.
QFont defaultFont();

}  // namespace FormFontTable
