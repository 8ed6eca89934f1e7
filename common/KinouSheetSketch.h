#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

// The picture of the function-barcode dialog: a landscape sheet with its first barcodes, the
// start point (where the dialog's red ● stands) and the two distances the start-point boxes
// give, across from the sheet's left edge and down from its top edge.
class KinouSheetSketch : public QWidget {
public:
    // `sheet` is the paper, `start` the first barcode's top-left corner, both in the sketch's
    // own coordinates.
    KinouSheetSketch(const QRect& sheet, const QPoint& start, QWidget* parent);

    QRect Sheet() const { return m_sheet; }
    QPoint StartPoint() const { return m_start; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_sheet;
    QPoint m_start;
};
