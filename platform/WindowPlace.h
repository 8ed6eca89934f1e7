#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Windows open wholly on the available area of their screen (the screen less its panels):
// centred on it, or centred over the window they belong to.
namespace WindowPlace {

// The frame of size `frame` centred on `over`, moved back inside `area` where it sticks out; one
// larger than the area keeps its top-left corner, with the title bar, on it.
QRect CentredOver(const QSize& frame, const QRect& over, const QRect& area);
// The same centred on the area itself.
QRect Centred(const QSize& frame, const QRect& area);

// The window manager's frame round `window`: its own once it has one, else that of its
// parent or of another shown window of the program, else none.
QMargins FrameOf(const QWidget* window);

// Places `window` centred on the screen it will appear on (its parent's, else its own),
// counting the window manager's frame. Called before the window is first shown: a position
// set then is the program's own, which window managers keep instead of placing the window
// themselves. The frame is known only once the window manager has framed the window; until
// then a guessed one stands in (FrameOf), and the window is placed again, once, when its own
// frame turns out different.
void Centre(QWidget* window);
// The same centred over the frame of `over`, a shown window, and kept on its screen; over the
// screen when `over` is null.
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace WindowPlace
