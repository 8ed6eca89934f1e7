#pragma once

// What a dialog's own painting shows of the focus, and whether the focused control can be seen.
// A control shows the focus when it is painted cyan; a list (drop-down or not), which keeps its
// colours, when a frame is drawn on the ring just around it. Dialogs are walked along their Enter
// chains.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace focuslook {

inline QRect RectIn(const QWidget* dialog, const QWidget* control) {
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

// Cyan, or a button face shaded from cyan by the style.
inline bool IsCyan(QRgb p) {
    return qGreen(p) > 180 && qBlue(p) > 180 && qRed(p) + 60 < qGreen(p) && qRed(p) + 60 < qBlue(p);
}
inline bool IsFrame(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

// The share of the pixels of `area` (less `hole`) that `pick` accepts.
template <typename Pick>
double Share(const QImage& shot, const QRect& area, const QRect& hole, Pick pick) {
    int all = 0, picked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (hole.contains(x, y) || !shot.rect().contains(x, y)) continue;
            ++all;
            picked += pick(shot.pixel(x, y)) ? 1 : 0;
        }
    return all ? static_cast<double>(picked) / all : 0;
}

// Cyan over most of a focused control and nowhere on one that has left; a list keeps its
// colours and has a frame around it only while focused.
inline ::testing::AssertionResult ShowsFocus(QWidget* dialog, QWidget* control, bool focused) {
    const QImage shot = dialog->grab().toImage();
    const QRect r = RectIn(dialog, control);
    const double cyan = Share(shot, r, QRect(), IsCyan);
    const QString name = control->objectName();
    if (qobject_cast<QComboBox*>(control) || qobject_cast<QListView*>(control)) {
        // The ring where the frame lies: two pixels, one pixel off the list.
        const double frame =
            Share(shot, r.adjusted(-3, -3, 3, 3), r.adjusted(-1, -1, 1, 1), IsFrame);
        if (cyan > 0) return ::testing::AssertionFailure() << name.toStdString() << " turned cyan";
        if (focused ? frame < 0.9 : frame > 0.5)
            return ::testing::AssertionFailure()
                   << name.toStdString() << (focused ? " shows no" : " keeps its")
                   << " focus frame (" << frame << " of the ring)";
        return ::testing::AssertionSuccess();
    }
    if (focused ? cyan < 0.3 : cyan > 0.02)
        return ::testing::AssertionFailure()
               << name.toStdString() << (focused ? " is not" : " stays") << " cyan (" << cyan
               << " of it)";
    return ::testing::AssertionSuccess();
}

// Shown, inside the dialog and every frame that holds it, on the screen, and not covered by
// another control.
inline ::testing::AssertionResult SeenWhole(QWidget* dialog, QWidget* control) {
    const std::string name = control->objectName().toStdString();
    if (!control->isVisible()) return ::testing::AssertionFailure() << name << " is hidden";
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(control->mapTo(p, QPoint(0, 0)), control->size())))
            return ::testing::AssertionFailure()
                   << name << " lies outside " << p->objectName().toStdString();
        if (p == dialog) break;
    }
    const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
    if (QScreen* screen = dialog->screen(); screen && !screen->geometry().contains(global))
        return ::testing::AssertionFailure() << name << " lies off the screen";
    QWidget* top = dialog->childAt(RectIn(dialog, control).center());
    if (top != control && !control->isAncestorOf(top))
        return ::testing::AssertionFailure()
               << name << " is covered by " << (top ? top->objectName().toStdString() : "nothing");
    return ::testing::AssertionSuccess();
}

// The control a widget with the focus stands for: a list for its text box, a grid for its
// cell editor.
inline QWidget* ControlOf(QWidget* w) {
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p)) return p;
    return w;
}

// The controls of `window` that show the focus look in the window's own painting: cyan over
// most of a box or button, a cyan row in a grid, a frame around a list.
inline QList<QWidget*> LitControls(QWidget* window) {
    const QImage shot = window->grab().toImage();
    QList<QWidget*> lit;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window || ControlOf(w) != w) continue;
        const QRect r = RectIn(window, w);
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QListView*>(w)) {
            if (Share(shot, r.adjusted(-3, -3, 3, 3), r.adjusted(-1, -1, 1, 1), IsFrame) >= 0.9)
                lit << w;
        } else if (qobject_cast<QAbstractItemView*>(w)) {
            if (Share(shot, r, QRect(), IsCyan) > 0.005) lit << w;
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                   qobject_cast<QPlainTextEdit*>(w)) {
            if (Share(shot, r, QRect(), IsCyan) >= 0.3) lit << w;
        }
    }
    return lit;
}

inline QString NameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("nothing"); }

// The window is back with the focus on one of its controls, and that control alone shows the
// focus look.
inline ::testing::AssertionResult OneControlShowsTheFocus(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window || focus == window)
        return ::testing::AssertionFailure() << "the focus is on " << NameOf(focus).toStdString()
                                             << ", no control of " << NameOf(window).toStdString();
    const QList<QWidget*> lit = LitControls(window);
    QStringList names;
    for (const QWidget* w : lit) names << NameOf(w);
    if (lit.size() != 1 || lit.first() != ControlOf(focus))
        return ::testing::AssertionFailure()
               << "the focus is on " << NameOf(ControlOf(focus)).toStdString()
               << ", the focus look on [" << names.join(", ").toStdString() << "]";
    return ::testing::AssertionSuccess();
}

// Runs `act` on the next modal dialog once it is up (a form may pump events before it opens
// one); the dialog is closed afterwards if `act` left it open. `opened` tells whether it came.
// The watch ends with the returned timer.
[[nodiscard]] inline std::unique_ptr<QTimer> WhenDialogOpens(bool* opened,
                                                             std::function<void(QDialog&)> act) {
    *opened = false;
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, opened, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        *opened = true;
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    poll->start();
    return poll;
}

// Presses `button` of `window` as the user does, with the focus on it, and lets `close` close
// the dialog it opens; true when a dialog opened.
inline bool OpenAndClose(QWidget* window, QAbstractButton* button,
                         const std::function<void(QDialog&)>& close) {
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    bool opened = false;
    const auto watch = WhenDialogOpens(&opened, close);
    button->click();
    // The window manager activates the window again once its dialog has gone.
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    return opened;
}

// Presses `button` of `dialog` while the user is on `user` (the button itself after a click;
// another control when a scan presses it); the window manager gives the dialog back afterwards
// if it stays.
inline void PressFrom(QDialog& dialog, QWidget* user, QAbstractButton* button) {
    QApplication::setActiveWindow(&dialog);
    user->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    button->click();
    if (dialog.isVisible()) QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
}

// The dialog stays, ready, with the focus on `user` again and only `user` showing it.
inline ::testing::AssertionResult FocusBackOn(QDialog& dialog, QWidget* user) {
    if (!dialog.isVisible() || !dialog.isEnabled())
        return ::testing::AssertionFailure() << "the dialog is closed or disabled";
    if (QApplication::focusWidget() != user)
        return ::testing::AssertionFailure()
               << "the focus is on " << NameOf(QApplication::focusWidget()).toStdString()
               << ", not " << NameOf(user).toStdString();
    return OneControlShowsTheFocus(&dialog);
}

inline void PressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &press);
}

// Walks the Enter chain from `first` until `last` has the focus: each control on the way is
// seen whole and shows the focus, and the one before shows it no more. Returns the names
// of the controls visited.
inline QStringList WalkEnterChain(QDialog& dialog, QWidget* first, QWidget* last) {
    QApplication::setActiveWindow(&dialog);
    first->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    QWidget* previous = nullptr;
    for (int step = 0; step < 60; ++step) {
        QWidget* now = QApplication::focusWidget();
        if (!now || now == previous) {
            ADD_FAILURE() << "Enter left the focus on "
                          << (previous ? previous->objectName().toStdString() : "nothing");
            break;
        }
        visited << now->objectName();
        EXPECT_TRUE(SeenWhole(&dialog, now));
        EXPECT_TRUE(ShowsFocus(&dialog, now, true));
        if (previous) {
            EXPECT_TRUE(ShowsFocus(&dialog, previous, false));
        }
        if (now == last) break;
        previous = now;
        PressEnter(now);
    }
    return visited;
}

}  // namespace focuslook
