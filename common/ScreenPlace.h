#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Windows open centred on the available area of their screen (the screen less its panels),
// wholly on it.
namespace ScreenPlace {

// The frame of size `frame` centred on `area`, moved back inside where it sticks out; one larger
// than the area keeps its top-left corner, with the title bar, on it.
QRect Centred(const QSize& frame, const QRect& area);

// Places `window` so, on the screen it will appear on (its parent's, else its own), counting
// the window manager's frame. Called before the window is first shown: a position set then is
// the program's own, which window managers keep instead of placing the window themselves. The
// frame is known only once the window manager has framed the window; until then that of a
// shown window of the program stands in, and the window is placed again, once, when its own
// frame turns out different.
void Centre(QWidget* window);

}  // namespace ScreenPlace
