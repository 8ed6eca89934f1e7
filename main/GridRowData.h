#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "common/DecimalQty.h"

// One grid row built in memory before the grid is written: what each cell shows, the exact
// number behind a number cell, its ink and the row's back colour. The stock and list pages
// build, sum and sort these rows and write their grid from them in one pass, so sums and sorts
// work on exact numbers, never on the rounded text a cell shows. Columns count from 1.
class GridRowData {
public:
    // Red and purple are drawn bold; Black resets a cell to black, not bold.
    enum class Ink : quint8 { Default, Black, Red, Purple };

    GridRowData() = default;
    explicit GridRowData(int cols);

    int cols() const { return static_cast<int>(m_text.size()) - 1; }
    const QString& text(int col) const { return m_text[static_cast<size_t>(col)]; }
    void setText(int col, const QString& text);
    // The number of a number cell, shown as the grids show amounts (rounded, grouped).
    void setNumber(int col, const DecimalQty& value, Ink ink = Ink::Default);
    // A number that is red and bold below zero, black otherwise.
    void setSignedNumber(int col, const DecimalQty& value);
    const std::optional<DecimalQty>& number(int col) const {
        return m_number[static_cast<size_t>(col)];
    }
    Ink ink(int col) const { return m_ink[static_cast<size_t>(col)]; }
    void setInk(int col, Ink ink) { m_ink[static_cast<size_t>(col)] = ink; }

    QColor back;  // invalid: the grid's default

    // Orders two rows by a column: numbers by value (an empty number cell first), texts as
    // texts. Negative, zero or positive.
    static int compare(const GridRowData& a, const GridRowData& b, int col);
    // The largest magnitude a number cell of the grids holds: 99999999999999.
    static const DecimalQty& numberLimit();

private:
    std::vector<QString> m_text;
    std::vector<std::optional<DecimalQty>> m_number;
    std::vector<Ink> m_ink;
};

// A number text as stored ("0000120", "-0000003.5"); a text that holds no number counts 0.
DecimalQty storedNumber(const QString& text);
