/*
 * Selects the grid rows that take part, counts their labels, and maps each label to a page and a
 * place by one running slot number that starts at the start place. Page counts, label lists and
 * finished rows all come from the same counts, so they agree.
 */
#include "common/LabelPlan.h"

#include <cmath>
#include <limits>

std::optional<double> LabelPlan::number(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QString plain;
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A sign is allowed only first. Commas are dropped only after a digit and before the
        // point: "1,234.5" reads as 1234.5, while ",5" and "1.2,3" are rejected.
        if ((c == u'+' || c == u'-') && i == 0) {
            plain += c;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            plain += c;
            digits = true;
        } else if (c == u',' && digits && !point) {
            continue;  // thousands separator
        } else if (c == u'.' && !point) {
            plain += c;
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int64_t> LabelPlan::whole(const QString& text) {
    const auto v = number(text);
    // Values beyond 9e15 are rejected. Rounding is half to even: "2.5" gives 2, "3.5" gives 4.
    if (!v || std::fabs(*v) > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(std::nearbyint(*v));
}

LabelPlan::LabelPlan(QList<Row> rows, const Settings& settings)
    : m_rows(std::move(rows)), m_settings(settings) {
    if (m_settings.across < 1) m_settings.across = 1;
    if (m_settings.down < 1) m_settings.down = 1;
    // A start place outside 1..perPage falls back to 1.
    if (m_settings.start < 1 || m_settings.start > perPage()) m_settings.start = 1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // The line range applies in both modes; tickedRows only adds the tick test.
        if (row.line < m_settings.first || row.line > m_settings.last) continue;
        if (m_settings.tickedRows && !row.ticked) continue;
        m_taken.append(i);
        m_counts.append(labelsOf(row));
        m_total += m_counts.last();
    }
}

int64_t LabelPlan::labelsOf(const Row& row) const {
    if (row.code.trimmed().isEmpty()) return 0;
    int64_t n = m_settings.copies;
    if (m_settings.perQuantity) {
        if (row.quantity.trimmed().isEmpty()) return 0;
        n = whole(row.quantity).value_or(0);
    }
    return n > 0 ? n : 0;
}

int64_t LabelPlan::pagesFor(int64_t labels, int perPage, int start) {
    if (labels <= 0 || perPage < 1) return 0;
    const int64_t before = start >= 1 && start <= perPage ? start - 1 : 0;
    // Empty places before the start place count as used. For 10 labels, 4 per page and start 3: (2
    // + 10 + 3) / 4 = 3 pages.
    return (before + labels + perPage - 1) / perPage;
}

int64_t LabelPlan::pages() const { return pagesFor(m_total, perPage(), m_settings.start); }

QList<LabelPlan::Label> LabelPlan::labelsOfPages(int64_t first, int64_t last) const {
    QList<Label> out;
    const int per = perPage();
    // With 4 per page, start 3 and counts [3, 5], row 0 takes slots 2 to 4 and row 1 takes slots 5
    // to 9. Pages 2..2 give row 0 slot 4 at place 0 and row 1 slots 5 to 7 at places 1 to 3.
    int64_t slot = m_settings.start - 1;  // global place of the next label
    for (qsizetype t = 0; t < m_taken.size(); ++t) {
        const int64_t count = m_counts[t];
        const int64_t firstPage = slot / per + 1;
        if (firstPage > last) break;
        const int64_t endSlot = slot + count;
        if ((endSlot - 1) / per + 1 >= first) {
            // Only the labels on the wanted pages are listed.
            const int64_t from = std::max(slot, (first - 1) * per);
            const int64_t to = std::min(endSlot, last * per);
            for (int64_t s = from; s < to; ++s)
                out.append({m_taken[t], s / per + 1, static_cast<int>(s % per)});
        }
        slot = endSlot;
    }
    return out;
}

QList<int> LabelPlan::rowsDoneBy(int64_t last) const {
    QList<int> out;
    const int per = perPage();
    int64_t slot = m_settings.start - 1;
    for (qsizetype t = 0; t < m_taken.size(); ++t) {
        const int64_t endSlot = slot + m_counts[t];
        // A row without labels is done once the run reaches it.
        const int64_t lastPage = m_counts[t] > 0 ? (endSlot - 1) / per + 1 : slot / per + 1;
        if (lastPage > last) break;
        out.append(m_taken[t]);
        slot = endSlot;
    }
    return out;
}
