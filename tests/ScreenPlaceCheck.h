#pragma once

// Where a shown window stands: centred on the available area of its screen within what the
// window manager's frame adds, its title bar on the area and, where it fits, all of it; at a
// position the program set itself, which window managers keep.

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>
#include <cstdlib>

inline void ExpectCentredOnScreen(const QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved));
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    const QRect area = window.screen()->availableGeometry();
    const QSize margins = frame.size() - inner.size();
    // The title bar always on the area.
    EXPECT_GE(frame.left(), area.left());
    EXPECT_GE(frame.top(), area.top());
    if (inner.width() <= area.width()) {
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1 + margins.width() / 2)
            << frame.x();
        EXPECT_LE(inner.right(), area.right());
    } else {
        EXPECT_EQ(frame.left(), area.left());
    }
    if (inner.height() <= area.height()) {
        EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1 + margins.height() / 2)
            << frame.y();
        EXPECT_LE(inner.bottom(), area.bottom());
    } else {
        EXPECT_EQ(frame.top(), area.top());
    }
}

// A window for dialogs to belong to, in the screen's top-left corner: a dialog centred on it
// would not be centred on the screen.
inline void PlaceOwnerOffCentre(QWidget& owner) {
    owner.setGeometry(QRect(owner.screen()->availableGeometry().topLeft(), QSize(240, 160)));
    owner.show();
}
