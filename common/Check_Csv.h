#pragma once

#include <QString>
#include <QStringList>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Key filters: given the character code of a typed key, return it when the box accepts it,
// else 0 (and set it to 0). Control codes: 3 copy, 8 backspace, 13 Enter, 22 paste, 24 cut.
short KeyChkBarCode(short& KeyAscii);  // letters, digits, * - ?, 3 8 13 22 24
short KeyChkCode(short& KeyAscii);     // letters, digits, -, 3 8 13 22 24
short KeyChkNum(short& KeyAscii);      // digits, 3 8 13

// The character code of a key press as the filters see it: the typed character's UTF-16 code
// as a 16-bit value, Ctrl+letter as 1..26, Backspace 8, Enter 13; 0 for keys that type nothing
// (arrows, Delete, function keys) and for Tab, Shift+Tab and Esc, which move the focus or close
// the window whatever box has the focus. Every key filter lets a 0 pass untouched.
short KeyAsciiOf(const QKeyEvent* event);

// Checks a date typed into three boxes. Writes the year back with four digits and month and
// day with two; on the first fault shows a "日付エラー" box, enables `form`, puts the focus on
// the faulty box, restores the pointer and returns false.
bool DateChk(QLineEdit* txtYear, QLineEdit* txtMonth, QLineEdit* txtDay, QWidget* form);

// line = fields[0] + "," + ... + fields[count-1] + ",". A count beyond the fields raises
// subscript error 9.
void CsvLineJoin(QString& line, const QStringList& fields, short& count);
