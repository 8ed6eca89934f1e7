/*
 * Shrinks a label's font just enough for its text to fit the label's inner width; Show stores the
 * label's first font as a property and always measures from it, so a later shorter text returns to
 * full size.
 */
#include "common/WholeTextBox.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QVariant>
#include <QtMath>

namespace {

// The font the form gave the box, kept while the box shows its figures smaller.
const char* const kDesignFont = "orvDesignFont";

bool fits(const QFont& font, const QString& text, int room) {
    // A text fits only when its width, rounded up to whole pixels, is at most `room`.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) <= room;
}

}  // namespace

QFont WholeTextBox::FittingFont(const QFont& design, const QString& text, int room) {
    if (fits(design, text, room)) return design;
    QFont font = design;
    if (design.pointSizeF() > 0) {
        // Steps down from the size rounded down to a quarter point: 10.6 pt tries 10.5, 10.25, 10
        // and so on down to 0.5; 0.25 is returned as the floor even when the text still does not
        // fit.
        for (double points = std::floor(design.pointSizeF() * 4) / 4; points > 0.25;
             points -= 0.25) {
            font.setPointSizeF(points);
            if (fits(font, text, room)) return font;
        }
        font.setPointSizeF(0.25);
        return font;
    }
    // A font sized in pixels steps down one pixel at a time instead, ending at 1.
    for (int px = design.pixelSize() - 1; px > 1; --px) {
        font.setPixelSize(px);
        if (fits(font, text, room)) return font;
    }
    font.setPixelSize(1);
    return font;
}

int WholeTextBox::Room(const QLabel* box) {
    // A label without a frame indents its text by nothing.
    const int indent = box->frameWidth() > 0 && box->indent() < 0
                           ? QFontMetrics(box->font()).horizontalAdvance(QLatin1Char('x')) / 2
                           : std::max(0, box->indent());
    return box->contentsRect().width() - 2 * box->margin() - indent;
}

void WholeTextBox::Show(QLabel* box, const QString& text) {
    QVariant design = box->property(kDesignFont);
    if (!design.isValid()) {
        design = box->font();
        box->setProperty(kDesignFont, design);
    }
    const QFont font = FittingFont(design.value<QFont>(), text, Room(box));
    if (box->font() != font) box->setFont(font);
    box->setText(text);
}
