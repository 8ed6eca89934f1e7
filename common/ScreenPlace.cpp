#include "common/ScreenPlace.h"

#include <QApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

const QWidget* parentWindow(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// The window manager's frame is known only once a window shows: a window takes that of its
// parent, else that of another shown window of the program.
QMargins frameOf(const QWidget* window) {
    const QWidget* shown = parentWindow(window);
    if (!shown || !shown->isVisible()) {
        shown = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && !w->isMinimized()) shown = w;
    }
    if (!shown) return {};
    const QRect outer = shown->frameGeometry();
    const QRect inner = shown->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

QRect ScreenPlace::Centred(const QSize& frame, const QRect& area) {
    QRect r(QPoint(0, 0), frame);
    r.moveCenter(area.center());
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - frame.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - frame.height())));
    return r;
}

void ScreenPlace::Centre(QWidget* window) {
    // The size it will show with: what its layout needs, or what it was given.
    if (QLayout* layout = window->layout()) layout->activate();
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QWidget* parent = parentWindow(window);
    const QScreen* screen = parent ? parent->screen() : window->screen();
    if (!screen) return;
    const QSize frame = window->size().grownBy(frameOf(window));
    // A window's position is that of its frame.
    window->move(Centred(frame, screen->availableGeometry()).topLeft());
}
