#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Which labels a label run makes and where they fall: one plan serves the page count the
// dialog shows and the print job, so the two never disagree. Widgetless: it works on a
// snapshot of the caller's grid rows.
class LabelPlan {
public:
    struct Row {
        int line = 0;  // grid row, 1-based
        QString code;  // column 1
        QString name;  // column 2
        bool ticked = false;
        QString quantity;  // the quantity column's text ("" without one)
    };
    struct Settings {
        bool tickedRows = true;  // else the line range first..last
        int first = 1;
        int last = 0;
        bool perQuantity = false;  // labels per row from the quantity column, else `copies`
        int64_t copies = 1;
        int across = 1;
        int down = 1;
        int start = 1;  // place of the first label on the first sheet, 1-based
    };
    struct Label {
        int row;       // index into rows()
        int64_t page;  // 1-based
        int place;     // 0-based place on its page, across then down
    };

    // A lenient number: blanks around, a sign, a decimal point and thousands separators.
    static std::optional<double> number(const QString& text);
    // The whole number nearest to a number text, a half going to the even neighbour.
    static std::optional<int64_t> whole(const QString& text);

    LabelPlan(QList<Row> rows, const Settings& settings);

    // Labels of one row: none for a blank code (blanks trimmed) or a quantity that is blank,
    // no number, zero or negative.
    int64_t labelsOf(const Row& row) const;
    int64_t total() const { return m_total; }
    int64_t pages() const;  // sheets the labels fill from the start place; 0 for no labels
    static int64_t pagesFor(int64_t labels, int perPage, int start);

    const QList<Row>& rows() const { return m_rows; }
    // The rows that take part (ticked rows, or every row of the range), in grid order.
    const QList<int>& taken() const { return m_taken; }
    int perPage() const { return m_settings.across * m_settings.down; }

    // The labels of pages first..last (the rows' labels in order, continuing on the next
    // sheet when a sheet is full), and the rows all of whose labels lie on pages up to `last`.
    QList<Label> labelsOfPages(int64_t first, int64_t last) const;
    QList<int> rowsDoneBy(int64_t last) const;

private:
    QList<Row> m_rows;
    Settings m_settings;
    QList<int> m_taken;
    QList<int64_t> m_counts;  // per taken row
    int64_t m_total = 0;
};
