/*
 * Turns millimetre positions into printer dots. Printer holds resolution and offsets, Sheet the
 * label grid, and every position is mm * dpi / 25.4 minus the offset, rounded by R.
 */
#include "common/LabelLayout.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>

LabelLayout::Printer LabelLayout::Printer::of(int orientation, int dpiX, int dpiY, int offsetX,
                                              int offsetY) {
    if (orientation == 1) return {dpiX, dpiY, offsetX, offsetY};
    return {dpiX, dpiY, offsetY, offsetX};
}

int LabelLayout::R(double t) {
    // Relies on the default round-to-nearest-even mode. R(2.0) = nearbyint(2.5) = 2, R(1.0) =
    // nearbyint(1.5) = 2. NaN fails the first test and gives the int minimum.
    const double r = std::nearbyint(t + 0.5);
    if (!(r >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

QString LabelLayout::left(const QString& text, int n) {
    if (text.size() <= n) return text;
    // Count whole characters (a surrogate pair is one).
    qsizetype end = 0;
    for (int count = 0; count < n && end < text.size(); ++count)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

LabelLayout::LabelLayout(const Printer& printer, const Sheet& sheet) : m_p(printer), m_s(sheet) {
    // Keeps labelAt from dividing by zero.
    if (m_s.across < 1) m_s.across = 1;
}

QPoint LabelLayout::labelAt(int place) const {
    const int column = place % m_s.across;
    const int line = (place - column) / m_s.across;
    return {R((m_s.x + m_s.w * column) * m_p.dpiX / 25.4 - m_p.offX),
            R((m_s.y + m_s.h * line) * m_p.dpiY / 25.4 - m_p.offY)};
}

QPoint LabelLayout::offset(QPoint from, double mmX, double mmY) const {
    return {R(from.x() + mmX * m_p.dpiX / 25.4), R(from.y() + mmY * m_p.dpiY / 25.4)};
}

QList<LabelLayout::StripSymbol> LabelLayout::strip(int which, double mmX, double mmY,
                                                   const QStringList& captions) const {
    static const double across1[] = {0, 38, 76, 105, 134};
    static const double across2[] = {0, 27, 54, 100, 136};
    static const char* const codes1[] = {"[0]", "[1]", "[2]", "[3]", "[4]"};
    static const char* const codes2[] = {"[A]", "[B]", "[C]", "[D]", "[E]"};
    const int sx = R((mmX + m_s.x) * m_p.dpiX / 25.4 - m_p.offX);
    const int sy = R((mmY + m_s.y) * m_p.dpiY / 25.4 - m_p.offY);
    QList<StripSymbol> out;
    for (int i = 0; i < 5; ++i) {
        const double dx = which == 0 ? across1[i] : across2[i];
        // The first symbol sits exactly at sx. The others add a separately rounded mm offset from
        // a fixed table.
        StripSymbol s{QString::fromLatin1(which == 0 ? codes1[i] : codes2[i]),
                      dx == 0 ? sx : sx + R(dx * m_p.dpiX / 25.4),
                      sy,
                      {}};
        // A missing caption entry gives one empty line, which the print job skips. Lines past the
        // second are ignored.
        const QStringList lines = captions.value(i).split(u'\n');
        if (lines.size() == 1) {
            s.captions.append({lines[0], sy + R(-5 * m_p.dpiY / 25.4)});
        } else {
            s.captions.append({lines[0], sy + R(-7 * m_p.dpiY / 25.4)});
            s.captions.append({lines[1], sy + R(-3.5 * m_p.dpiY / 25.4)});
        }
        out.append(s);
    }
    return out;
}
