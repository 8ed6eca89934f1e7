#pragma once

// Where a shown window stands: centred on the available area of its screen within what the
// window manager's frame adds, its title bar on the area and, where it fits, all of it; at a
// position the program set itself, which window managers keep.

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>
#include <cstdlib>

// The first and last pixel of a rectangle along one axis.
struct PlaceSpan {
    int first, last;
    int length() const { return last - first + 1; }
};

inline void ExpectCentredAlong(const char* axis, PlaceSpan inner, PlaceSpan frame, PlaceSpan area) {
    SCOPED_TRACE(axis);
    EXPECT_GE(frame.first, area.first);  // the title bar on the area
    if (inner.length() <= area.length()) {
        const int margins = frame.length() - inner.length();
        EXPECT_LE(std::abs((frame.first + frame.last) / 2 - (area.first + area.last) / 2),
                  1 + margins / 2)
            << frame.first;
        EXPECT_LE(inner.last, area.last);
    } else {
        EXPECT_EQ(frame.first, area.first);
    }
}

inline void ExpectCentredOnScreen(const QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved));
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    const QRect area = window.screen()->availableGeometry();
    ExpectCentredAlong("across", {inner.left(), inner.right()}, {frame.left(), frame.right()},
                       {area.left(), area.right()});
    ExpectCentredAlong("down", {inner.top(), inner.bottom()}, {frame.top(), frame.bottom()},
                       {area.top(), area.bottom()});
}

// A window for dialogs to belong to, in the screen's top-left corner: a dialog centred on it
// would not be centred on the screen.
inline void PlaceOwnerOffCentre(QWidget& owner) {
    owner.setGeometry(QRect(owner.screen()->availableGeometry().topLeft(), QSize(240, 160)));
    owner.show();
}
