#include "common/Printer_Properties.h"

#include <QFont>
#include <QList>
#include <QTextBoundaryFinder>
#include <cmath>
#include <memory>

#include "platform/OrvError.h"
#include "platform/PrintDevice.h"

double g_DpiX = 0;
double g_DpiY = 0;
double g_OffsetX = 0;
double g_OffsetY = 0;

namespace {

std::unique_ptr<PrintDevice>& printer() {
    static std::unique_ptr<PrintDevice> device;
    return device;
}

int dots(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

PrintDevice& CurrentPrinter() {
    if (!printer()) printer() = PrintDevice::create();
    return *printer();
}

void CheckPrinter(bool ok) {
    if (!ok) throw OrvError(OrvErr::PrinterError, CurrentPrinter().errorText());
}

void ResetPrinter() {
    printer().reset();
    g_DpiX = g_DpiY = g_OffsetX = g_OffsetY = 0;
}

short PrinterSelect(QWidget* p_Form) {
    PrintDevice& device = CurrentPrinter();
    if (!device.setupDialog(p_Form)) return -1;
    g_DpiX = device.dpiX();
    g_DpiY = device.dpiY();
    g_OffsetX = device.offsetX();
    g_OffsetY = device.offsetY();
    return 0;
}

void PrintLine(const LayoutLine& p_Line) {
    if (!p_Line.visible) return;
    const double x = p_Line.X1() * g_DpiX - g_OffsetX;
    const double y = p_Line.Y1() * g_DpiY - g_OffsetY;
    // BorderWidth n stands for 2n - 1 tenths of a millimetre.
    const double t = 2.0 * p_Line.borderWidth - 1;
    double w = 0, h = 0;
    if (p_Line.y1 == p_Line.y2) {
        w = (p_Line.X2() - p_Line.X1()) * g_DpiX;
        h = g_DpiY / 254.0 * t;
    } else {
        w = g_DpiX / 254.0 * t;
        h = (p_Line.Y2() - p_Line.Y1()) * g_DpiY;
    }
    const int ax = dots(x), bx = dots(x + w), ay = dots(y), by = dots(y + h);
    // At least one dot thick, so a thin rule never vanishes at a coarse resolution.
    const QRect box(qMin(ax, bx), qMin(ay, by), qMax(1, qAbs(bx - ax)), qMax(1, qAbs(by - ay)));
    PrintDevice& device = CurrentPrinter();
    device.setColor(Qt::black);
    CheckPrinter(device.fillRect(box));
}

void PrintLabelBox(const LayoutLabel& p_Label) {
    if (!p_Label.visible) return;
    const QRect box(dots(p_Label.Left() * g_DpiX - g_OffsetX),
                    dots(p_Label.Top() * g_DpiY - g_OffsetY), dots(p_Label.Width() * g_DpiX),
                    dots(p_Label.Height() * g_DpiY));
    PrintDevice& device = CurrentPrinter();
    device.setColor(p_Label.backColor);
    CheckPrinter(device.fillRect(box));
    device.setColor(Qt::black);
}

namespace {

// A caption counts as half-width when its first character lies between space and "z".
bool isHalfWidth(const QString& caption) {
    const ushort first = caption.isEmpty() ? 0 : caption.at(0).unicode();
    return first >= 32 && first <= 122;
}

double emOf(const LayoutLabel& label) { return g_DpiX / 72.0 * label.fontSize; }

QFont fontOf(const LayoutLabel& label) {
    QFont font(label.fontName);
    font.setPixelSize(qMax(1, dots(emOf(label))));
    font.setBold(label.bold);
    return font;
}

// One piece of a printed caption: the whole caption, or one character of a half-width
// caption set on the half-em grid. x in device dots.
struct Piece {
    double x;
    QString text;
    bool onGrid;
};

QList<Piece> piecesOf(const LayoutLabel& label) {
    const QString& caption = label.caption;
    if (caption.isEmpty()) return {};
    const double n = static_cast<double>(caption.size());
    const double em = emOf(label);
    const bool halfWidth = isHalfWidth(caption);
    auto onGrid = [&](double x) {
        QList<Piece> out;
        for (qsizetype i = 0; i < caption.size(); ++i)
            out.append({x + static_cast<double>(i) * em / 2, caption.mid(i, 1), true});
        return out;
    };
    const double right = (label.Left() + label.Width()) * g_DpiX;
    const double centre = (label.Left() + label.Width() / 2) * g_DpiX;
    switch (label.alignment) {
        case 1:
            if (halfWidth) return onGrid(right - n * em / 2 - g_OffsetX);
            return {{right - n * em - g_OffsetX, caption, false}};
        case 2:
            if (halfWidth) return onGrid(centre - n * em / 4 - g_OffsetX);
            return {{centre - n * em / 2 - g_OffsetX, caption, false}};
        default:
            return {{label.Left() * g_DpiX - g_OffsetX, caption, false}};
    }
}

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(u' ') || text.endsWith(QChar(0x3000))) text.chop(1);
    return text;
}

// Whether what PrintLabelCaption prints for the label stays within the label's box. A whole
// caption counts with its width in its font (a blank at its end leaves no mark), and so does
// each character on the half-em grid where it is wider than its cell; only a right-aligned
// caption ends with its last cell at the box's edge, as the grid's rule places it, whatever
// the width of its last character.
bool staysInBox(const LayoutLabel& label) {
    PrintDevice& device = CurrentPrinter();
    const QFont font = fontOf(label);
    const double em = emOf(label);
    const double boxLeft = label.Left() * g_DpiX - g_OffsetX;
    const double boxRight = boxLeft + label.Width() * g_DpiX;
    for (const Piece& piece : piecesOf(label)) {
        const QString shown = withoutTrailingBlanks(piece.text);
        if (shown.isEmpty()) continue;
        const int x = dots(piece.x);
        const double width = device.textSize(shown, font).width();
        const double right = !piece.onGrid          ? x + width
                             : label.alignment == 1 ? x + em / 2
                                                    : x + qMax(em / 2, width);
        if (x < dots(boxLeft) || right > boxRight + 0.5) return false;
    }
    return true;
}

LayoutLabel atSize(LayoutLabel label, double size) {
    label.fontSize = size;
    return label;
}

// Fonts of the layouts come in quarter points. The largest size from the label's own down to
// p_Floor at which it stays in its box; 0 when there is none.
double largestFittingSize(const LayoutLabel& label, double floor) {
    if (staysInBox(label)) return label.fontSize;
    for (double size = std::ceil(label.fontSize * 4 - 1) / 4; size >= floor; size -= 0.25)
        if (staysInBox(atSize(label, size))) return size;
    return 0;
}

}  // namespace

LayoutLabel FitLabelCaption(const LayoutLabel& p_Label, double p_Floor, const QString& p_Overflow) {
    const double size = largestFittingSize(p_Label, p_Floor);
    if (size > 0) return atSize(p_Label, size);
    LayoutLabel overflow = p_Label;
    overflow.caption = p_Overflow;
    return atSize(overflow, qMax(0.25, largestFittingSize(overflow, 0.25)));
}

LayoutLabel FitLabelText(const LayoutLabel& p_Label, double p_Floor) {
    const double size = largestFittingSize(p_Label, p_Floor);
    if (size > 0) return atSize(p_Label, size);
    // At the floor, the longest beginning that ends on a character boundary and fits.
    LayoutLabel cut = atSize(p_Label, qMin(p_Floor, p_Label.fontSize));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, p_Label.caption);
    characters.toEnd();
    for (qsizetype end = characters.position(); end > 0; end = characters.toPreviousBoundary()) {
        cut.caption = p_Label.caption.left(end);
        if (staysInBox(cut)) return cut;
    }
    cut.caption.clear();
    return cut;
}

LayoutLabel FitLabelWhole(const LayoutLabel& p_Label) {
    return atSize(p_Label, qMax(0.25, largestFittingSize(p_Label, 0.25)));
}

void PrintLabelCaption(const LayoutLabel& p_Label, const bool& p_Transparent) {
    if (!p_Label.visible) return;
    PrintDevice& device = CurrentPrinter();
    const QFont font = fontOf(p_Label);
    const int y = dots(p_Label.Top() * g_DpiY - g_OffsetY);
    for (const Piece& piece : piecesOf(p_Label)) {
        if (piece.text.isEmpty()) continue;
        const QPoint at(dots(piece.x), y);
        if (!p_Transparent) {
            device.setColor(Qt::white);
            CheckPrinter(device.fillRect(QRect(at, device.textSize(piece.text, font))));
        }
        device.setColor(p_Label.foreColor);
        CheckPrinter(device.drawText(at, piece.text, font));
    }
    device.setColor(Qt::black);
}
