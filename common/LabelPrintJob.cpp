/*
 * Prints pages first..last of a LabelPlan as one document on the label control. Run draws each
 * label's symbol and its optional code and name texts at LabelLayout positions. Run also draws the
 * key strips on every page and collects symbols the control calls unencodable. Any other failure
 * aborts the document and keeps the control's error text. Rows finish only if all their labels
 * printed.
 */
#include "common/LabelPrintJob.h"

#include "labeljet/CLabeljetCtrl.h"

namespace {

class Run {
public:
    Run(CLabeljetCtrl& ctl, const LabelLayout& layout, const LabelPrintJob::Extras& extras)
        : m_ctl(ctl), m_layout(layout), m_x(extras) {}

    bool label(QPoint at, const QString& code, const QString& name) {
        // The symbol and the printed code text both carry the mark on each side; the name is cut
        // to 15 characters.
        const QString text = m_x.mark + code + m_x.mark;
        if (!symbol(at, text)) return false;
        if (m_x.code && !this->text(m_layout.offset(at, m_x.codeX, m_x.codeY), text)) return false;
        if (m_x.name &&
            !this->text(m_layout.offset(at, m_x.nameX, m_x.nameY), LabelLayout::left(name, 15)))
            return false;
        return true;
    }

    bool strips() {
        for (int s = 0; s < 2; ++s) {
            if (!m_x.strip[s]) continue;
            const auto symbols =
                m_layout.strip(s, m_x.stripX[s], m_x.stripY[s], m_x.stripCaptions[s]);
            for (const auto& sym : symbols) {
                if (!symbol(QPoint(sym.x, sym.y), sym.code)) return false;
                for (const auto& caption : sym.captions)
                    if (!text(QPoint(sym.x, caption.y), caption.text)) return false;
            }
        }
        return true;
    }

    QStringList unencodable;

private:
    bool symbol(QPoint at, const QString& text) {
        m_ctl.setXpos(at.x());
        m_ctl.setYpos(at.y());
        const long rc = m_ctl.Labeljet(text);
        // An unencodable symbol is listed once and does not stop the run. kNoData also counts as
        // success.
        if (rc == CLabeljetCtrl::kUnencodable) {
            if (!unencodable.contains(text)) unencodable.append(text);
            return true;
        }
        return rc == 0 || rc == CLabeljetCtrl::kNoData;
    }
    bool text(QPoint at, const QString& text) {
        if (text.isEmpty()) return true;
        m_ctl.setXpos(at.x());
        m_ctl.setYpos(at.y());
        return m_ctl.TextPrt(text) > 0;
    }

    CLabeljetCtrl& m_ctl;
    const LabelLayout& m_layout;
    const LabelPrintJob::Extras& m_x;
};

}  // namespace

LabelPrintJob::Result LabelPrintJob::run(CLabeljetCtrl& ctl, const LabelPlan& plan,
                                         const LabelLayout::Sheet& sheet, const Extras& extras,
                                         int64_t first, int64_t last) {
    Result result;
    const auto printer = LabelLayout::Printer::of(
        static_cast<int>(ctl.Orientation()), static_cast<int>(ctl.PrintQuality()),
        static_cast<int>(ctl.YResolution()), static_cast<int>(ctl.OffsetX()),
        static_cast<int>(ctl.OffsetY()));
    const LabelLayout layout(printer, sheet);
    ctl.setBarheight(layout.barHeight(extras.barHeight));
    Run run(ctl, layout, extras);

    // Aborts the document after reading the error text, so the text still describes the failure.
    auto failed = [&] {
        result.error = ctl.errorText();
        ctl.AbortDoc();
        return result;
    };
    if (ctl.StartDoc() != 1) return failed();
    const QList<LabelPlan::Label> labels = plan.labelsOfPages(first, last);
    qsizetype next = 0;
    for (int64_t page = first; page <= last; ++page) {
        if (ctl.StartPage() != 1) return failed();
        // labelsOfPages lists labels in page order, so one cursor walks them once across all
        // pages. A page without labels still gets its strips.
        for (; next < labels.size() && labels[next].page == page; ++next) {
            const LabelPlan::Row& row = plan.rows()[labels[next].row];
            if (!run.label(layout.labelAt(labels[next].place), row.code.trimmed(), row.name))
                return failed();
        }
        if (!run.strips() || ctl.EndPage() != 1) return failed();
    }
    // Once EndDoc has failed, the document is not aborted; only the error is returned.
    if (ctl.EndDoc() != 1) {
        result.error = ctl.errorText();
        return result;
    }
    result.ok = true;
    result.unencodable = run.unencodable;
    // A row is done only if its marked, trimmed code, built exactly as label() builds it, never
    // proved unencodable.
    for (const int row : plan.rowsDoneBy(last)) {
        const QString code = extras.mark + plan.rows()[row].code.trimmed() + extras.mark;
        if (!run.unencodable.contains(code)) result.doneRows.append(row);
    }
    return result;
}
