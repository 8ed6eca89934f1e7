#pragma once

#include <QPoint>
#include <QWidget>

class QPainter;

// The picture behind the measure boxes of the label dialog: one label, with its name line,
// its symbol and its code line. The dialog's red ● stands on SymbolOrigin(), the point the
// offsets are measured from.
class LabelSketch : public QWidget {
public:
    // `symbol` is where the bars stand, in the sketch's own coordinates.
    LabelSketch(const QRect& symbol, QWidget* parent);

    QPoint SymbolOrigin() const { return m_symbol.topLeft(); }

    // Bars of one to three modules filling `where`: the look of a symbol.
    static void DrawSymbol(QPainter& p, const QRect& where, int module = 2);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_symbol;
};
