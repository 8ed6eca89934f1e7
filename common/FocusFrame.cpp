/*
 * Draws a line just outside a control as a sibling widget, so it can lie over the neighbours.
 * Follow records the focus and place fits or hides the frame. The filter on the control calls
 * place again on each move, resize, show or hide. The mask leaves the inside to the control.
 */
#include "common/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

// The frame is parented to the control's parent, since a child of the control would be clipped to
// it and could not draw outside.
FocusFrame::FocusFrame(QWidget* control) : QWidget(control->parentWidget()), m_control(control) {
    setObjectName(control->objectName() + QStringLiteral("_focus"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
}

const QColor& FocusFrame::Colour() {
    static const QColor colour(0, 0, 0);
    return colour;
}

void FocusFrame::Show(QWidget* control, bool focused) {
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    for (FocusFrame* frame : parent->findChildren<FocusFrame*>(Qt::FindDirectChildrenOnly)) {
        if (frame->control() == control) {
            frame->Follow(focused);
            return;
        }
    }
    // With no frame found, one is made only for focus, so a first unfocused call makes nothing.
    if (focused) (new FocusFrame(control))->Follow(true);
}

void FocusFrame::Follow(bool focused) {
    m_focused = focused;
    place();
}

// Over the control's neighbours, only while the control is there to be seen.
void FocusFrame::place() {
    if (!m_control || !m_focused || !m_control->isVisible()) {
        hide();
        return;
    }
    const int out = Line + Gap;
    // out is 3, so a 100 by 20 control at (10, 10) gets a 106 by 26 frame at (7, 7).
    setGeometry(m_control->geometry().adjusted(-out, -out, out, out));
    raise();
    show();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_control) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::resizeEvent(QResizeEvent* event) {
    // Only the line is the frame's: what it surrounds stays the control's to paint.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(Line, Line, -Line, -Line)));
    QWidget::resizeEvent(event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // Four bands of Line pixels, one per edge; bottom() is height minus one, so bottom() - Line +
    // 1 starts the last two rows.
    p.fillRect(QRect(r.left(), r.top(), r.width(), Line), Colour());
    p.fillRect(QRect(r.left(), r.bottom() - Line + 1, r.width(), Line), Colour());
    p.fillRect(QRect(r.left(), r.top(), Line, r.height()), Colour());
    p.fillRect(QRect(r.right() - Line + 1, r.top(), Line, r.height()), Colour());
}
