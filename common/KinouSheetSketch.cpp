/*
 * Paints a small picture of the function-barcode sheet: the paper, a grid of sample barcodes with
 * caption bars starting at the start point, and two blue measuring arrows from the paper's left
 * and top edges to that point. Both rectangles are fixed at construction.
 */
#include "common/KinouSheetSketch.h"

#include <QPainter>
#include <QPolygon>

#include "common/LabelSketch.h"

namespace {

// A line with an arrowhead at each end.
void measure(QPainter& p, QPoint from, QPoint to) {
    p.drawLine(from, to);
    const bool across = from.y() == to.y();
    // Runs once per end: an arrowhead 4 px long and 6 px wide, opening toward the other end. A
    // line whose ends differ in y is drawn as vertical.
    for (const auto& [tip, back] : {std::pair{from, to}, std::pair{to, from}}) {
        const int d = (across ? back.x() - tip.x() : back.y() - tip.y()) > 0 ? 4 : -4;
        QPolygon head;
        if (across)
            head << tip << tip + QPoint(d, -3) << tip + QPoint(d, 3);
        else
            head << tip << tip + QPoint(-3, d) << tip + QPoint(3, d);
        p.drawPolygon(head);
    }
}

}  // namespace

KinouSheetSketch::KinouSheetSketch(const QRect& sheet, const QPoint& start, QWidget* parent)
    : QWidget(parent), m_sheet(sheet), m_start(start) {
    // Clicks pass through to whatever lies beneath the sketch.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KinouSheetSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(m_sheet);

    // The first cells of the sheet: a caption line over each barcode.
    p.save();
    // The clip excludes the border's top and left lines, so cells never paint over them.
    p.setClipRect(m_sheet.adjusted(1, 1, 0, 0));
    const QSize symbol(30, 14), pitch(40, 30);
    // A cell is drawn only while its symbol stays clear of the bottom and right edges. Each
    // caption bar sits 6 px above its symbol and is two thirds of its width.
    for (int y = m_start.y(); y + symbol.height() < m_sheet.bottom(); y += pitch.height()) {
        for (int x = m_start.x(); x + symbol.width() < m_sheet.right(); x += pitch.width()) {
            p.fillRect(x, y - 6, symbol.width() * 2 / 3, 3, QColor(176, 176, 176));
            LabelSketch::DrawSymbol(p, QRect(QPoint(x, y), symbol), 1);
        }
    }
    p.restore();

    // The two distances of the start point.
    p.setPen(QPen(Qt::blue, 1));
    p.setBrush(Qt::blue);
    measure(p, QPoint(m_sheet.left(), m_sheet.top() - 4), QPoint(m_start.x(), m_sheet.top() - 4));
    measure(p, QPoint(m_sheet.left() - 4, m_sheet.top()), QPoint(m_sheet.left() - 4, m_start.y()));
    p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
    p.drawLine(QPoint(m_start.x(), m_sheet.top() - 4), m_start);
    p.drawLine(QPoint(m_sheet.left() - 4, m_start.y()), m_start);
}
