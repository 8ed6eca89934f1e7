/*
 * Key filtering, date checking and CSV joining for the entry forms. KeyAsciiOf turns a Qt key
 * press into the character code that the KeyChk filters judge, and a filter clears a rejected code
 * in place. DateChk pads the three date boxes with padNumber, checks month and day as text and the
 * whole date with QDate, and sends every fault through dateFault.
 */
#include "common/Check_Csv.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include "platform/MsgBox.h"
#include "platform/OrvError.h"

namespace {

bool isLetter(short c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(short c) { return c >= '0' && c <= '9'; }
bool isEditControl(short c) { return c == 3 || c == 8 || c == 13 || c == 22 || c == 24; }

// Zeroes the caller's code on rejection and returns it, so a return of 0 means the key is dropped.
short filtered(short& KeyAscii, bool accepted) {
    if (!accepted) KeyAscii = 0;
    return KeyAscii;
}

// The text with at least `width` digits when it reads as a number; otherwise as it stands.
QString padNumber(const QString& text, int width) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)([0-9]*)(?:\\.([0-9]*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    // Blank text, "." or text with letters comes back unchanged, to be judged later.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return text;
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // Only the first fraction digit decides, on the digit text: "12.5" gives "13", "99.7" gives
    // "100", "3.49" gives "3".
    if (!fraction.isEmpty() && fraction.front() >= u'5') {
        // round half away from zero on the digit text, which may be longer than any integer
        int i = whole.size() - 1;
        while (i >= 0 && whole[i] == u'9') whole[i--] = u'0';
        if (i < 0)
            whole.prepend(u'1');
        else
            whole[i] = QChar(whole[i].unicode() + 1);
    }
    while (whole.size() > 1 && whole.front() == u'0') whole.remove(0, 1);
    // Zero loses its sign: "-.4" at width 2 gives "00".
    const bool zero = whole.isEmpty() || whole == u"0";
    // rightJustified only pads, so "12345" at width 4 stays five digits.
    whole = whole.rightJustified(width, u'0');
    return (m.captured(1) == u"-" && !zero) ? u'-' + whole : whole;
}

// Years 1 to 9999 of the Gregorian calendar, written with digits only.
bool isCalendarDate(const QString& year, const QString& month, const QString& day) {
    // Signs, blanks or over-long parts fail here, so "+3" as a month or "00001" as a year is no
    // date.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(year).hasMatch() || !digits.match(month).hasMatch() ||
        !digits.match(day).hasMatch() || year.size() > 4 || month.size() > 2 || day.size() > 2)
        return false;
    const int y = year.toInt();
    // QDate judges month lengths and leap years: 2023/02/29 fails, 2024/02/29 passes; year 0 is
    // refused.
    return y >= 1 && QDate::isValid(y, month.toInt(), day.toInt());
}

// Always returns false, so DateChk can return the result directly; every override cursor is
// popped, however deeply nested.
bool dateFault(const QString& text, QLineEdit* box, QWidget* form) {
    MsgBox(text, vbOKOnly | vbCritical, QStringLiteral("日付エラー"));
    if (form) form->setEnabled(true);
    if (box) box->setFocus();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    return false;
}

}  // namespace

short KeyChkBarCode(short& KeyAscii) {
    const short c = KeyAscii;
    return filtered(KeyAscii, isLetter(c) || isDigit(c) || c == '*' || c == '-' || c == '?' ||
                                  isEditControl(c));
}

short KeyChkCode(short& KeyAscii) {
    const short c = KeyAscii;
    return filtered(KeyAscii, isLetter(c) || isDigit(c) || c == '-' || isEditControl(c));
}

short KeyChkNum(short& KeyAscii) {
    const short c = KeyAscii;
    return filtered(KeyAscii, isDigit(c) || c == 3 || c == 8 || c == 13);
}

short KeyAsciiOf(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace) return 8;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    // Tab, Shift+Tab and Esc move the focus or close the window: no filter judges them.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) return 0;
    // Ctrl+letter counts from A as 1: Ctrl+C gives 3, Ctrl+V 22 and Ctrl+X 24, the codes the
    // filters let through as copy, paste and cut.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<short>(key - Qt::Key_A + 1);
    const QString text = event->text();
    if (text.isEmpty()) return 0;
    return static_cast<short>(text.at(0).unicode());  // above 0x7FFF reads negative
}

bool DateChk(QLineEdit* txtYear, QLineEdit* txtMonth, QLineEdit* txtDay, QWidget* form) {
    // Empty boxes are checked year, month, day, and only the first one found is reported.
    if (txtYear->text().isEmpty())
        return dateFault(QStringLiteral("「年」 を入力して下さい。　　　"), txtYear, form);
    if (txtMonth->text().isEmpty())
        return dateFault(QStringLiteral("「月」 を入力して下さい。　　　"), txtMonth, form);
    if (txtDay->text().isEmpty())
        return dateFault(QStringLiteral("「日」 を入力して下さい。　　　"), txtDay, form);

    // Padding comes first and is written back even when a later check fails, so the comparisons
    // below see fixed widths: "5" becomes "05", which lies between "01" and "12".
    txtYear->setText(padNumber(txtYear->text(), 4));
    txtMonth->setText(padNumber(txtMonth->text(), 2));
    txtDay->setText(padNumber(txtDay->text(), 2));
    const QString year = txtYear->text();
    const QString month = txtMonth->text();
    const QString day = txtDay->text();

    // A text comparison: "13" and "00" fail, and so does text padNumber left alone, such as "ab",
    // since 'a' sorts above '1'.
    if (month > QStringLiteral("12") || month < QStringLiteral("01"))
        return dateFault(QStringLiteral("「月」 が 正しく入力されていません。　　　"), txtMonth,
                         form);
    if (day > QStringLiteral("31") || day < QStringLiteral("01"))
        return dateFault(QStringLiteral("「日」 が 正しく入力されていません。　　　"), txtDay,
                         form);
    // Text that passes the ranges but is no date, such as 02/31 or a year with letters, fails
    // here.
    if (isCalendarDate(year, month, day)) return true;
    return dateFault(QStringLiteral("存在しない 「日付」 です。　( %1/%2/%3 )　　　\r\n\r\n"
                                    "正しい 「日付」 を入力して下さい。")
                         .arg(year, month, day),
                     txtDay, form);
}

void CsvLineJoin(QString& line, const QStringList& fields, short& count) {
    // The count is checked before the line is cleared.
    if (count > fields.size()) raiseSubscriptError();
    line.clear();
    // Each field, the last too, is followed by a comma: ["a","b"] with count 2 gives "a,b,"; a
    // count of 0 or less gives "".
    for (int i = 0; i < count; ++i) {
        line += fields.at(i);
        line += u',';
    }
}
