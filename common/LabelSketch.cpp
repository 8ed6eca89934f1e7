/*
 * Paints a fixed picture of one label for the dialog: a pale rounded box, two grey bars standing
 * for the name line above the symbol and the code line below it, and black bars inside the symbol
 * rectangle. DrawSymbol is static, so any painter can draw the same bar pattern into any
 * rectangle.
 */
#include "common/LabelSketch.h"

#include <QPainter>
#include <algorithm>
#include <iterator>

LabelSketch::LabelSketch(const QRect& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol) {
    // The sketch takes no mouse input, so clicks fall through to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The label.
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(255, 255, 232));
    p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);

    // The name above the symbol and the code under it, as grey lines of text.
    const int line = std::max(3, m_symbol.height() / 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 176, 176));
    // Line height is an eighth of the symbol's height, at least 3 px: a 40 px symbol gives 5 px
    // lines, and the name bar starts 15 px above the symbol.
    p.drawRect(m_symbol.left(), m_symbol.top() - 3 * line, m_symbol.width() * 3 / 4, line);
    p.drawRect(m_symbol.left(), m_symbol.bottom() + 2 * line, m_symbol.width() / 2, line);

    DrawSymbol(p, m_symbol);
}

void LabelSketch::DrawSymbol(QPainter& p, const QRect& where, int module) {
    static const int widths[] = {2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2};
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    int x = where.left();
    bool bar = true;
    // The widths repeat, alternating bar and gap from a bar; the last piece is clipped so the
    // pattern ends exactly at where.right(). Example: 10 px wide, module 2: bar 4, gap 2, bar 2,
    // gap 2, then x passes the right edge.
    for (int i = 0; x <= where.right(); i = (i + 1) % int(std::size(widths))) {
        const int w = std::min(widths[i] * module, where.right() + 1 - x);
        if (bar) p.drawRect(x, where.top(), w, where.height());
        x += w;
        bar = !bar;
    }
    p.restore();
}
