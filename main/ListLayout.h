#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "common/LayoutElement.h"

class SpreadGrid;

// The grid a list prints from: its row count and the text a cell shows (columns and rows
// from 1, as the grid counts them).
struct ListGridSource {
    int rows = 0;
    std::function<QString(int col, int row)> text;

    static ListGridSource of(const SpreadGrid& grid);
};

// A list's print layout: its elements by name (index for arrays) in twips from the paper's
// corner, and the three steps of a printed page: fill the layout rows of one page from the
// grid, draw the page through the printer procedures, clear the rows back to the design.
// Rows past the grid's end print no text, no band and no rule.
class ListLayout {
public:
    virtual ~ListLayout() = default;
    ListLayout(const ListLayout&) = delete;
    ListLayout& operator=(const ListLayout&) = delete;

    int Rows() const { return m_rows; }  // grid rows a page

    // An element; throws OrvError (subscript error) for a name the layout lacks.
    LayoutLabel& label(const QString& name, int index = -1);
    const LayoutLabel& label(const QString& name, int index = -1) const;
    LayoutLine& line(const QString& name, int index = -1);
    const LayoutLine& line(const QString& name, int index = -1) const;

    // Copies grid rows (page - 1) x Rows() + 1 ... into the layout rows.
    void FillPage(int page, const ListGridSource& grid);
    // Draws the filled layout as one page (later output covers earlier output).
    void PageOut() const;
    // Empties the row labels and shows every rule and band again.
    void Clear();

protected:
    explicit ListLayout(int rows) : m_rows(rows) {}

    // Building the element table (names as the list's design has them).
    LayoutLabel& addLabel(const QString& name, int index, int left, int top, int width, int height,
                          const QString& caption = QString(), int alignment = 0);
    LayoutLine& addLine(const QString& name, int index, int x1, int y1, int x2, int y2,
                        int borderWidth);
    // What PageOut draws before the rows, in order.
    void drawLine(const QString& name, int index = -1);
    void drawBox(const QString& name, int index = -1);
    void drawCaption(const QString& name, int index = -1, bool transparent = true);
    // A row label array filled from grid column `gridCol`, drawn in the order added. A column
    // of codes or units prints each whole in its box, smaller where it must.
    void addColumn(const QString& name, int gridCol, bool whole = false);
    // Layout row i's band: `perRow` one band each, drawn with its row; otherwise one band
    // behind every second row, all drawn before the rows.
    void setBands(const QString& name, bool perRow);
    void setRules(const QString& name);

    static QString key(const QString& name, int index);
    // Whether a row label array of the lists' designs holds codes or units.
    static bool printsWhole(const char* rowName);

private:
    enum class Op { Line, Box, Caption, OpaqueCaption };
    struct Step {
        Op op;
        const void* element;
    };
    struct Column {
        int gridCol;
        bool whole;
        std::vector<LayoutLabel*> cells;
    };
    LayoutLabel* band(int row) const;

    const int m_rows;
    std::map<QString, LayoutLabel> m_labels;  // nodes stay put: the steps point into them
    std::map<QString, LayoutLine> m_lines;
    std::vector<Step> m_head;
    std::vector<Column> m_columns;
    std::vector<LayoutLabel*> m_bands;
    bool m_bandPerRow = true;
    std::vector<LayoutLine*> m_rules;
};
