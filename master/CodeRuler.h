#pragma once

#include <QLabel>
#include <QPointer>

class QLineEdit;

// The ruler under a code box: the digits of character positions 1 to 13, each standing under
// its position in the box, in whatever font the box and the ruler are shown. Its text is the
// design's; only the drawing places each digit.
class CodeRuler : public QLabel {
    Q_OBJECT
public:
    static constexpr int Positions = 13;

    explicit CodeRuler(QLineEdit* box, QWidget* parent = nullptr);

    // The centre of character position `n` (1 to 13) of the box, in the ruler's coordinates.
    double PositionCentre(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLineEdit> m_box;
};
