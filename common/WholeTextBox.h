#pragma once

#include <QFont>
#include <QString>

class QLabel;

// A box that shows a figure (a total) keeps its form's place and size and shows the figure
// whole: in the form's font when it fits, else in the largest size, in quarter points, at
// which it fits. A box never cuts a figure at either end.
class WholeTextBox {
public:
    // `box` shows `text`, whole.
    static void Show(QLabel* box, const QString& text);
    // The font in which `text` fits `room` pixels: `design` when it does, else `design` at
    // the largest size that does, however small.
    static QFont FittingFont(const QFont& design, const QString& text, int room);
    // The pixels a label leaves its text.
    static int Room(const QLabel* box);
};
