#include "common/Printer_Properties.h"

#include <QFont>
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

constexpr int kPrintFailure = 482;  // the classic "printer error"

void check(bool ok) {
    if (!ok) throw OrvError(kPrintFailure, CurrentPrinter().errorText());
}

int dots(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

PrintDevice& CurrentPrinter() {
    if (!printer()) printer() = PrintDevice::create();
    return *printer();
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
    check(device.fillRect(box));
}

void PrintLabelBox(const LayoutLabel& p_Label) {
    if (!p_Label.visible) return;
    const QRect box(dots(p_Label.Left() * g_DpiX - g_OffsetX),
                    dots(p_Label.Top() * g_DpiY - g_OffsetY), dots(p_Label.Width() * g_DpiX),
                    dots(p_Label.Height() * g_DpiY));
    PrintDevice& device = CurrentPrinter();
    device.setColor(p_Label.backColor);
    check(device.fillRect(box));
    device.setColor(Qt::black);
}

namespace {

// A caption counts as half-width when its first character lies between space and "z".
bool isHalfWidth(const QString& caption) {
    const ushort first = caption.isEmpty() ? 0 : caption.at(0).unicode();
    return first >= 32 && first <= 122;
}

// Fonts of the layouts come in quarter points; twips and points meet at 20 to 1.
double largestFittingSize(const QString& caption, double from, double widthTwips) {
    const double em = CaptionWidthEm(caption);
    if (em <= 0 || em * from * 20 <= widthTwips) return from;
    return std::floor(widthTwips / (em * 20) * 4) / 4;
}

}  // namespace

double CaptionWidthEm(const QString& p_Caption) {
    const double n = static_cast<double>(p_Caption.size());
    return isHalfWidth(p_Caption) ? n / 2 : n;
}

LayoutLabel FitLabelCaption(const LayoutLabel& p_Label, double p_Floor, const QString& p_Overflow) {
    LayoutLabel fitted = p_Label;
    fitted.fontSize = largestFittingSize(p_Label.caption, p_Label.fontSize, p_Label.width);
    if (fitted.fontSize >= p_Floor) return fitted;
    fitted.caption = p_Overflow;
    fitted.fontSize = qMax(0.25, largestFittingSize(p_Overflow, p_Label.fontSize, p_Label.width));
    return fitted;
}

void PrintLabelCaption(const LayoutLabel& p_Label, const bool& p_Transparent) {
    if (!p_Label.visible) return;
    PrintDevice& device = CurrentPrinter();
    const QString& caption = p_Label.caption;
    const double n = caption.size();
    const double em = g_DpiX / 72.0 * p_Label.fontSize;
    const bool halfWidth = isHalfWidth(caption);

    QFont font(p_Label.fontName);
    font.setPixelSize(qMax(1, dots(em)));
    font.setBold(p_Label.bold);
    const int y = dots(p_Label.Top() * g_DpiY - g_OffsetY);

    auto draw = [&](double x, const QString& text) {
        if (text.isEmpty()) return;
        if (!p_Transparent) {
            device.setColor(Qt::white);
            check(device.fillRect(QRect(QPoint(dots(x), y), device.textSize(text, font))));
        }
        device.setColor(p_Label.foreColor);
        check(device.drawText(QPoint(dots(x), y), text, font));
    };
    auto drawOnGrid = [&](double x) {
        for (qsizetype i = 0; i < caption.size(); ++i) draw(x + i * em / 2, caption.mid(i, 1));
    };

    const double right = (p_Label.Left() + p_Label.Width()) * g_DpiX;
    const double centre = (p_Label.Left() + p_Label.Width() / 2) * g_DpiX;
    switch (p_Label.alignment) {
        case 1:
            if (caption.isEmpty()) break;
            if (halfWidth)
                drawOnGrid(right - n * em / 2 - g_OffsetX);
            else
                draw(right - n * em - g_OffsetX, caption);
            break;
        case 2:
            if (caption.isEmpty()) break;
            if (halfWidth)
                drawOnGrid(centre - n * em / 4 - g_OffsetX);
            else
                draw(centre - n * em / 2 - g_OffsetX, caption);
            break;
        default:
            draw(p_Label.Left() * g_DpiX - g_OffsetX, caption);
            break;
    }
    device.setColor(Qt::black);
}
