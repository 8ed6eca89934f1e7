#pragma once

#include <QString>
#include <array>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// What the two dialogs of the history save show alike: the magenta title band, the four
// lines that explain the save, the picture of a history file's name and the two buttons.
namespace RirekiFormParts {

QLabel* Label(QWidget* form, const QString& name, const QString& text);
QLabel* TitleBand(QWidget* form, QBoxLayout* lay, const QString& text);
// lblRirekiSetumei(0) to (3).
void Explanation(QWidget* form, QBoxLayout* lay, std::array<QLabel*, 4>& labels);
// lblFileName(0) to (count - 1) ("履歴ファイル名 ： ", "RRK 開始年月日 - 終了年月日 ．", then
// the hints "YYYYMMDD" under the two dates and "拡張子" under the extension), then
// lblFileNameExt beside the name, returned.
QLabel* FileNamePicture(QWidget* form, QBoxLayout* lay, QLabel** parts, int count);
// CmdOK ("決定", tool tip `okTip`) and CmdEnd ("戻る") at the bottom right.
void Buttons(QWidget* form, QBoxLayout* lay, const QString& okTip, QPushButton** ok,
             QPushButton** end);

}  // namespace RirekiFormParts
