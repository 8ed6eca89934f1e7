#include "master/CodeRuler.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The room a line edit leaves between its contents rectangle and its first character.
constexpr int LineEditInnerMargin = 2;

// Where the box's first character starts, in the box's coordinates.
double textStart(const QLineEdit& box) {
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    opt.rect = box.rect();
    opt.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box);
    return contents.left() + box.textMargins().left() + LineEditInnerMargin;
}

}  // namespace

CodeRuler::CodeRuler(QLineEdit* box, QWidget* parent)
    : QLabel(QStringLiteral(" １  ２  ３  ４  ５  ６  ７  ８　９　０　１　２　３"), parent),
      m_box(box) {}

double CodeRuler::PositionCentre(int n) const {
    if (!m_box) return 0;
    // Codes are half-width: every position is as wide as a digit in the box's font.
    const double pitch = QFontMetricsF(m_box->font()).horizontalAdvance(QLatin1Char('0'));
    const double inBox = textStart(*m_box) + (n - 0.5) * pitch;
    return inBox + m_box->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
}

void CodeRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    const QRectF area = contentsRect();
    for (int n = 1; n <= Positions; ++n) {
        const QString digit = QString(QChar(u'０' + n % 10));
        const double w = fm.horizontalAdvance(digit);
        p.drawText(QRectF(PositionCentre(n) - w / 2, area.top(), w, area.height()), Qt::AlignCenter,
                   digit);
    }
}
