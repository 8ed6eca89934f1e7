#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "platform/SpreadGridConst.h"

// The kind of a cell: what it accepts and how it shows what it holds.
struct SpreadGridCellFormat {
    int type = CellTypeEdit;
    int maxEditLen = 0;             // 0: no limit
    bool lenInBytes = false;        // maxEditLen counts code-page-932 bytes, not characters
    bool limitsTypingOnly = false;  // maxEditLen binds what is typed; a written text is kept
    double numberMin = -99999999999999.0;
    double numberMax = 99999999999999.0;
    int decPlaces = 0;
    bool showSep = false;
    QDate dateMin = QDate(1900, 1, 1);
    QDate dateMax = QDate(2099, 12, 31);

    bool operator==(const SpreadGridCellFormat&) const = default;
    bool showsSameAs(const SpreadGridCellFormat& o) const {
        return type == o.type && decPlaces == o.decPlaces && showSep == o.showSep;
    }
};

// Conversions between what is written into a cell, what it keeps (its value) and what it
// shows (its text). Values: text cells their text; numbers plain ("-1234.5", "" when empty);
// dates "YYYYMMDD"; times "HHMMSS"; check boxes "1" or "0".
class SpreadGridCell {
public:
    // The value kept when the program writes `input`. Text longer than the limit is cut,
    // unless the limit binds only typing; what is no number, date or time leaves a number,
    // date or time cell empty.
    static QString valueOf(const SpreadGridCellFormat& f, const QString& input);

    // The value kept for what the user typed, or nothing when the cell must refuse it
    // (not a number, date or time, or outside the cell's range). Empty input empties the cell.
    static std::optional<QString> userValueOf(const SpreadGridCellFormat& f, const QString& input);

    // The text a cell shows for its value; a number of more than kMaxWholeDigits whole digits
    // reads beyondDigitsText().
    static QString textOf(const SpreadGridCellFormat& f, const QString& value);

    // What an editor starts with: numbers without separators, dates and times as shown.
    static QString editTextOf(const SpreadGridCellFormat& f, const QString& value);

    // The character `text` holds when it holds exactly one (a surrogate pair is one), else 0.
    static char32_t characterOf(const QString& text);

    // Whether a typed character may go into an editor of this kind at all.
    static bool acceptsChar(const SpreadGridCellFormat& f, char32_t c);

    // Whether `text` may stand in a number cell's editor as typed so far: a sign only where
    // the range has negatives, no more decimals than the cell keeps, digits within the range.
    // A typed key that would break this is refused, so Enter and Tab always leave the cell.
    static bool typedNumberFits(const SpreadGridCellFormat& f, const QString& text);

    // The box text for input the cell refuses: what the cell takes, for numbers its range;
    // decimals in a cell of whole numbers are named as the fault.
    static QString refusalText(const SpreadGridCellFormat& f, const QString& input = QString());

    // Count of decimals `number` writes, trailing zeros not counted ("2.50": 1).
    static int decimalsOf(const QString& number);

    // The most whole digits a number cell draws; a value with more reads beyondDigitsText().
    static constexpr int kMaxWholeDigits = 14;
    static bool beyondDigits(const QString& value);
    static QString beyondDigitsText() { return QStringLiteral("（桁落ち）"); }

    // Whether a cell of this kind can hold `value`, a value it keeps: a number within its
    // range. A figure stored beyond it is shown whole, and read only.
    static bool holds(const SpreadGridCellFormat& f, const QString& value);

    // A number as a double, for comparing and range checks; the cell keeps its exact digits.
    static std::optional<double> parseNumber(const QString& text);

    // Length as the limit counts it (characters, a surrogate pair counting once, or
    // code-page-932 bytes), and the longest start of `text` within `max`; a cut never falls
    // inside a character.
    static int lengthOf(const QString& text, bool inBytes);
    static QString leftOf(const QString& text, int max, bool inBytes);

    // Whether a text cell's limit lets it hold `text`: within its length, and for a limit in
    // bytes every character one that code page 932 has, which alone can be counted in bytes.
    static bool withinLength(const SpreadGridCellFormat& f, const QString& text);

private:
    static QString dateValue(const QDate& d);
    static QString checkValue(const QString& input);
    static std::optional<QDate> parseDate(const QString& text);
    static std::optional<QString> parseTime(const QString& text);
};
