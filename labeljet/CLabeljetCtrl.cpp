/*
 * Wraps one PrintDevice for drawing labels. SetPrtHdc opens the device through the setup dialog
 * and copies its values into the fields. Until that succeeds, every drawing or document call
 * returns kNoPrinter. Labeljet turns the text into Code 128 element widths and fills the bars as
 * rectangles, and TextPrt draws a line of text. Both draw at the same xpos and ypos. Failures from
 * the device go through deviceResult, which keeps the device's error text for errorText().
 */
#include "labeljet/CLabeljetCtrl.h"

#include <QFont>

#include "labeljet/Code128.h"
#include "platform/FormFontTable.h"
#include "platform/MsgBox.h"

CLabeljetCtrl::CLabeljetCtrl(QWidget* dialogParent) : m_parent(dialogParent) {}

CLabeljetCtrl::~CLabeljetCtrl() = default;

// Returns 1 on success. On failure it keeps the device's own text and returns kDeviceError (-1).
// Every caller checks m_device first, so it is never called without a device.
long CLabeljetCtrl::deviceResult(bool ok) {
    if (ok) return 1;
    m_error = m_device->errorText();
    return kDeviceError;
}

// Drops any earlier device and zeroes its values before anything else. A refused hdc or a
// cancelled dialog then leaves no printer, and later calls return kNoPrinter.
long CLabeljetCtrl::SetPrtHdc(long& hdc) {
    m_copies = m_printQuality = m_yResolution = 0;
    m_device.reset();
    if (hdc != 0) return 2;
    auto device = PrintDevice::create();
    // Set before the dialog so it opens in the host's orientation. It is read back afterwards
    // because the user may change it there.
    device->setOrientation(static_cast<int>(m_orientation));
    if (!device->setupDialog(m_parent)) return 2;  // cancelled: no printer, -2 from now on
    m_device = std::move(device);
    m_offsetX = m_device->offsetX();
    m_offsetY = m_device->offsetY();
    m_copies = m_device->copies();
    m_orientation = m_device->orientation();
    m_printQuality = m_device->dpiX();
    m_yResolution = m_device->dpiY();
    return 1;
}

// Returns 0 when the bars were drawn, not 1.
long CLabeljetCtrl::Labeljet(const QString& data) {
    if (!m_device) return kNoPrinter;
    if (data.isEmpty()) return kNoData;
    const auto values = Code128::values(data, m_code);
    if (!values) {
        m_error = QStringLiteral("「%1」は バーコード（Code 128）にできない文字を含んでいます。")
                      .arg(data);
        return kUnencodable;
    }
    const QList<int> widths = Code128::elements(*values, m_code);
    QList<QRect> bars;
    bars.reserve(widths.size() / 2 + 1);
    long x = 0;
    // Widths alternate bar and space, starting with a bar, so only even indices are filled. For
    // example, with m_pich 3 and widths {2, 1, 1, ...}: a 6-dot bar at xpos, a 3-dot gap, then a
    // 3-dot bar at xpos + 9.
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const long w = widths[i] * static_cast<long>(m_pich);
        if (i % 2 == 0)
            bars.append(QRect(static_cast<int>(m_xpos + x), static_cast<int>(m_ypos),
                              static_cast<int>(w), static_cast<int>(m_barheight)));
        x += w;
    }
    if (!m_device->fillRects(bars)) return deviceResult(false);
    return 0;
}

long CLabeljetCtrl::TextPrt(const QString& data) {
    if (!m_device) return kNoPrinter;
    if (data.isEmpty()) return kNoData;
    QFont font = FormFontTable::font(FormFontTable::PGothic, 9);
    // 9 points at the printer's vertical resolution, rounded like MulDiv.
    font.setPixelSize(static_cast<int>((9 * m_yResolution + 36) / 72));
    if (!m_device->drawText(QPoint(static_cast<int>(m_xpos), static_cast<int>(m_ypos)), data,
                            font)) {
        m_error = m_device->errorText();
        // A failed draw returns 0 with the device's text, and 1 means drawn.
        return 0;
    }
    return 1;
}

short CLabeljetCtrl::StartDoc() {
    if (!m_device) return kNoPrinter;
    m_device->setDocName(QStringLiteral("Bar"));
    return static_cast<short>(deviceResult(m_device->beginDoc()));
}

short CLabeljetCtrl::EndDoc() {
    if (!m_device) return kNoPrinter;
    return static_cast<short>(deviceResult(m_device->endDoc()));
}

long CLabeljetCtrl::StartPage() {
    if (!m_device) return kNoPrinter;
    return deviceResult(m_device->startPage());
}

long CLabeljetCtrl::EndPage() {
    if (!m_device) return kNoPrinter;
    return deviceResult(m_device->endPage());
}

short CLabeljetCtrl::AbortDoc() {
    if (!m_device) return kNoPrinter;
    // The outcome of the abort is not checked, so 1 is returned whenever a device exists.
    m_device->abortDoc();
    return 1;
}

void CLabeljetCtrl::AboutBox() {
    MsgBox(QStringLiteral("Labeljet Control, Version 1.0"), vbOKOnly | vbInformation,
           QStringLiteral("About Labeljet Control"));
}
