/*
 * Holds a list's print layout as named labels and lines, and prints pages from a grid through it.
 * Subclasses build the element table with addLabel and addLine, then record head steps, columns,
 * bands and rules, all of which point into the two maps. Each page is a FillPage, a PageOut and a
 * Clear, in that order: copy grid text into the row labels, print, then restore captions and
 * visibility.
 */
#include "main/ListLayout.h"

#include "common/Printer_Properties.h"
#include "platform/OrvError.h"
#include "platform/SpreadGrid.h"

ListGridSource ListGridSource::of(const SpreadGrid& grid) {
    // The text function captures the grid by reference, so the source must not be used after the
    // grid is gone.
    return {grid.MaxRows(), [&grid](int col, int row) { return grid.GetText(col, row); }};
}

QString ListLayout::key(const QString& name, int index) {
    // A negative index gives the bare name; index 3 of "LbCode" gives "LbCode(3)".
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

namespace {

template <class Map>
auto& find(Map& map, const QString& key) {
    const auto it = map.find(key);
    // A missing key throws instead of inserting, unlike the operator[] that the add methods use.
    if (it == map.end()) throw OrvError(OrvErr::SubscriptOutOfRange, QStringLiteral("no ") + key);
    return it->second;
}

}  // namespace

LayoutLabel& ListLayout::label(const QString& name, int index) {
    return find(m_labels, key(name, index));
}
const LayoutLabel& ListLayout::label(const QString& name, int index) const {
    return find(m_labels, key(name, index));
}
LayoutLine& ListLayout::line(const QString& name, int index) {
    return find(m_lines, key(name, index));
}
const LayoutLine& ListLayout::line(const QString& name, int index) const {
    return find(m_lines, key(name, index));
}

LayoutLabel& ListLayout::addLabel(const QString& name, int index, int left, int top, int width,
                                  int height, const QString& caption, int alignment) {
    // operator[] creates the entry, or reuses one with the same key and overwrites only the fields
    // set below.
    LayoutLabel& l = m_labels[key(name, index)];
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.caption = caption;
    l.alignment = alignment;
    return l;
}

LayoutLine& ListLayout::addLine(const QString& name, int index, int x1, int y1, int x2, int y2,
                                int borderWidth) {
    LayoutLine& l = m_lines[key(name, index)];
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    l.borderWidth = borderWidth;
    return l;
}

void ListLayout::drawLine(const QString& name, int index) {
    m_head.push_back({Op::Line, &line(name, index)});
}
void ListLayout::drawBox(const QString& name, int index) {
    m_head.push_back({Op::Box, &label(name, index)});
}
void ListLayout::drawCaption(const QString& name, int index, bool transparent) {
    m_head.push_back({transparent ? Op::Caption : Op::OpaqueCaption, &label(name, index)});
}

bool ListLayout::printsWhole(const char* rowName) {
    const QLatin1String name(rowName);
    return name == QLatin1String("LbCode") || name == QLatin1String("LbUnit");
}

void ListLayout::addColumn(const QString& name, int gridCol, bool whole) {
    Column c{gridCol, whole, {}};
    // The label array must already hold indices 0 to Rows() - 1, or label() throws partway
    // through.
    for (int i = 0; i < m_rows; ++i) c.cells.push_back(&label(name, i));
    m_columns.push_back(std::move(c));
}

void ListLayout::setBands(const QString& name, bool perRow) {
    m_bandPerRow = perRow;
    // Alternating bands: 25 rows need (25 + 1) / 2 = 13 bands, behind rows 0, 2, ..., 24.
    const int count = perRow ? m_rows : (m_rows + 1) / 2;
    for (int i = 0; i < count; ++i) m_bands.push_back(&label(name, i));
}

void ListLayout::setRules(const QString& name) {
    for (int i = 0; i < m_rows; ++i) m_rules.push_back(&line(name, i));
}

LayoutLabel* ListLayout::band(int row) const {
    if (m_bandPerRow) return m_bands[row];
    // Even rows map to band row / 2 (row 4 to band 2); odd rows have none.
    return row % 2 == 0 ? m_bands[row / 2] : nullptr;
}

void ListLayout::FillPage(int page, const ListGridSource& grid) {
    for (int i = 0; i < m_rows; ++i) {
        // Grid row for layout row i: with 20 rows a page, page 3 and i = 0 give row 41.
        const int r = (page - 1) * m_rows + i + 1;
        // Past the grid's end no text is written, so these captions stay as Clear left them; the
        // rule and band are hidden.
        if (r > grid.rows) {
            m_rules[i]->visible = false;
            if (LayoutLabel* b = band(i)) b->visible = false;
            continue;
        }
        for (Column& c : m_columns) c.cells[i]->caption = grid.text(c.gridCol, r);
    }
}

void ListLayout::PageOut() const {
    static const bool transparent = true, opaque = false;
    for (const Step& s : m_head) {
        switch (s.op) {
            case Op::Line:
                PrintLine(*static_cast<const LayoutLine*>(s.element));
                break;
            case Op::Box:
                PrintLabelBox(*static_cast<const LayoutLabel*>(s.element));
                break;
            case Op::Caption:
                PrintLabelCaption(*static_cast<const LayoutLabel*>(s.element), transparent);
                break;
            case Op::OpaqueCaption:
                PrintLabelCaption(*static_cast<const LayoutLabel*>(s.element), opaque);
                break;
        }
    }
    // Alternating bands are all printed before the rows, so row captions and rules are drawn over
    // them.
    if (!m_bandPerRow)
        for (const LayoutLabel* b : m_bands) PrintLabelBox(*b);
    for (int i = 0; i < m_rows; ++i) {
        if (m_bandPerRow) PrintLabelBox(*m_bands[i]);
        for (const Column& c : m_columns)
            PrintLabelCaption(c.whole ? FitLabelWhole(*c.cells[i]) : *c.cells[i], transparent);
        PrintLine(*m_rules[i]);
    }
}

void ListLayout::Clear() {
    for (int i = 0; i < m_rows; ++i) {
        for (Column& c : m_columns) c.cells[i]->caption.clear();
        // FillPage only ever hides rules and bands, so they are shown again here for the next
        // page.
        m_rules[i]->visible = true;
        if (LayoutLabel* b = band(i)) b->visible = true;
    }
}
