#include "platform/WindowPlace.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

const QWidget* parentWindow(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

QMargins marginsOf(const QWidget* shown) {
    const QRect outer = shown->frameGeometry();
    const QRect inner = shown->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The window manager's frame is known only once a window shows: before that, a window takes
// that of its parent, else that of another shown window of the program.
QMargins guessedFrameOf(const QWidget* window) {
    const QWidget* shown = parentWindow(window);
    if (!shown || !shown->isVisible()) {
        shown = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && !w->isMinimized()) shown = w;
    }
    return shown ? marginsOf(shown) : QMargins();
}

void place(QWidget* window, const QMargins& frame, const QWidget* over) {
    const QWidget* parent = parentWindow(window);
    const QScreen* screen = over ? over->screen() : parent ? parent->screen() : window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frame);
    // A window's position is that of its frame, but only where Qt knows the frame: a window
    // made already and not yet framed (a box placed as it shows) is moved by its contents,
    // which the window manager then frames where they stand.
    QPoint at =
        WindowPlace::CentredOver(outer, over ? over->frameGeometry() : area, area).topLeft();
    if (window->testAttribute(Qt::WA_WState_Created) && marginsOf(window).isNull())
        at += QPoint(frame.left(), frame.top());
    window->move(at);
}

// Places its window again when the frame the window manager gave it differs from the one it
// was placed with: a guessed frame is right for every window but the program's first, whose
// title bar would otherwise push it below the centre. A move by the user keeps the frame, so
// it is left alone.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, const QMargins& assumed, const QWidget* over)
        : QObject(window), m_assumed(assumed), m_over(over) {
        setObjectName(QStringLiteral("ScreenPlaceFrameWatch"));
        window->installEventFilter(this);
    }
    void setAssumed(const QMargins& m, const QWidget* over) {
        m_assumed = m;
        m_over = over;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:  // framed by now, also a window placed as it showed
                // The frame is reported after the event that announces it.
                QTimer::singleShot(0, this,
                                   [this, w = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                                       if (w) check(w);
                                   });
                break;
            default:
                break;
        }
        return false;
    }

private:
    void check(QWidget* window) {
        if (!window->isVisible()) return;
        const QMargins actual = marginsOf(window);
        // No frame yet: the window manager has still to frame the window, and the one
        // assumed stands until it has.
        if (actual == m_assumed || actual.isNull()) return;
        m_assumed = actual;
        place(window, actual, m_over);
    }

    QMargins m_assumed;
    QPointer<const QWidget> m_over;
};

}  // namespace

QRect WindowPlace::CentredOver(const QSize& frame, const QRect& over, const QRect& area) {
    QRect r(QPoint(0, 0), frame);
    r.moveCenter(over.center());
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - frame.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - frame.height())));
    return r;
}

QRect WindowPlace::Centred(const QSize& frame, const QRect& area) {
    return CentredOver(frame, area, area);
}

QMargins WindowPlace::FrameOf(const QWidget* window) {
    const QMargins own = window->isVisible() ? marginsOf(window) : QMargins();
    return own.isNull() ? guessedFrameOf(window) : own;
}

void WindowPlace::Centre(QWidget* window) { CentreOver(window, nullptr); }

void WindowPlace::CentreOver(QWidget* window, const QWidget* over) {
    // The size it will show with: what its layout needs, or what it was given.
    if (QLayout* layout = window->layout()) layout->activate();
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QMargins frame = FrameOf(window);
    place(window, frame, over);
    auto* watch = window->findChild<FrameWatch*>(QStringLiteral("ScreenPlaceFrameWatch"),
                                                 Qt::FindDirectChildrenOnly);
    if (watch)
        watch->setAssumed(frame, over);
    else
        new FrameWatch(window, frame, over);
}
