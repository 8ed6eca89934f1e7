#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// Where the parts of a label sheet go in printer dots: the labels, their code and name texts
// and the operation-key strips. Lengths come in millimetres from the label dialog.
class LabelLayout {
public:
    struct Printer {
        int dpiX = 600;
        int dpiY = 600;
        int offX = 0;  // the printable area's offsets as seen in the page's orientation
        int offY = 0;
        // A portrait device reports its offsets across and down; in any other orientation
        // the two are exchanged.
        static Printer of(int orientation, int dpiX, int dpiY, int offsetX, int offsetY);
    };
    struct Sheet {
        double x = 0, y = 0;  // corner of the first label, mm
        double w = 0, h = 0;  // label pitch across and down, mm
        int across = 1;
    };
    struct Caption {
        QString text;
        int y;
    };
    struct StripSymbol {
        QString code;
        int x;
        int y;
        QList<Caption> captions;
    };

    // t + 0.5 to the nearest 32-bit integer, a half going to the even neighbour.
    static int R(double t);
    // The first `n` characters of a text, never cutting a character in two.
    static QString left(const QString& text, int n);

    LabelLayout(const Printer& printer, const Sheet& sheet);

    int barHeight(double mm) const { return R(mm * m_p.dpiY / 25.4); }
    QPoint labelAt(int place) const;
    // A point `mmX`, `mmY` from a point already in dots.
    QPoint offset(QPoint from, double mmX, double mmY) const;
    // Strip 1 ("[0]".."[4]") and strip 2 ("[A]".."[E]"), each with its corner `mmX`, `mmY`
    // from the first label's corner; `captions` holds one entry per symbol, a two-line
    // caption as two lines joined by "\n".
    QList<StripSymbol> strip(int which, double mmX, double mmY, const QStringList& captions) const;

private:
    Printer m_p;
    Sheet m_s;
};
