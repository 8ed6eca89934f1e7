#pragma once

#include <QColor>
#include <QString>

// Elements of a print layout: where a text or a rule stands on the paper, in twips (1440 to
// the inch) from the paper's top-left corner. The printer procedures read them in inches.
struct LayoutLabel {
    int left = 0, top = 0, width = 0, height = 0;  // twips
    QString caption;
    int alignment = 0;  // 0 left, 1 right, 2 centre
    double fontSize = 9;
    bool bold = false;
    bool visible = true;
    QColor foreColor = Qt::black;
    QColor backColor = Qt::white;
    QString fontName = QStringLiteral("ＭＳ Ｐゴシック");

    double Left() const { return left / 1440.0; }
    double Top() const { return top / 1440.0; }
    double Width() const { return width / 1440.0; }
    double Height() const { return height / 1440.0; }
};

struct LayoutLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips
    int borderWidth = 1;
    bool visible = true;

    double X1() const { return x1 / 1440.0; }
    double Y1() const { return y1 / 1440.0; }
    double X2() const { return x2 / 1440.0; }
    double Y2() const { return y2 / 1440.0; }
};
