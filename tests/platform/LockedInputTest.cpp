// Clicks and keys the window system hands a window while the busy lock holds it act once the
// lock is let go, in the order made.
#include "platform/LockedInput.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::pumpUntil;

// One step of the user or of the program: a click on box A or B, a typed character (Enter
// as '\r'), the lock taken or let go.
enum class Act { ClickA, ClickB, Type, Lock, Unlock };

struct Step {
    Act act;
    QString text = {};
};

class LockedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(a);
        layout->addWidget(b);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(keytest::focusOn(a));
    }
    void TearDown() override {
        held().release();
        ASSERT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); }));
        held().hold(nullptr);
    }

    static LockedInput& held() { return LockedInput::instance(); }

    // As the window system hands an event over, with the programs' dispatch in front.
    void fromWindowSystem(QEvent& event) {
        QSpontaneKeyEvent::setSpontaneous(&event);
        if (!LockedInput::takes(window.windowHandle(), &event))
            qApp->notify(window.windowHandle(), &event);
    }

    void click(QLineEdit* box) {
        const QPointF at = box->mapTo(&window, box->rect().center());
        const QPointF global = window.mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons down =
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, at, at, global, Qt::LeftButton, down, Qt::NoModifier);
            fromWindowSystem(event);
        }
    }

    void type(const QString& text) {
        for (const QChar c : text) {
            const int key = c == u'\r' ? Qt::Key_Return : QKeySequence(QString(c))[0].key();
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(t, key, Qt::NoModifier, QString(c));
                fromWindowSystem(event);
            }
        }
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.act) {
                case Act::ClickA:
                    click(a);
                    break;
                case Act::ClickB:
                    click(b);
                    break;
                case Act::Type:
                    type(s.text);
                    break;
                case Act::Lock:
                    held().hold(&window);
                    window.setEnabled(false);
                    break;
                case Act::Unlock:
                    window.setEnabled(true);
                    a->setFocus();  // where the unlocking code puts the focus
                    held().release();
                    break;
            }
        }
    }

    QWidget window;
    QLineEdit* a = new QLineEdit(&window);
    QLineEdit* b = new QLineEdit(&window);
};

}  // namespace

TEST_F(LockedInputTest, WhatTheUserDidWhileLockedActsAfterInOrder) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QString inA, inB;
    };
    const std::vector<Case> cases = {
        {"a click on B and a code typed while locked: the code goes to B",
         {{Act::Lock}, {Act::ClickB}, {Act::Type, "AA33"}, {Act::Unlock}},
         "",
         "AA33"},
        {"keys, a click, keys: each part where the focus was when it was typed",
         {{Act::Lock}, {Act::Type, "x"}, {Act::ClickB}, {Act::Type, "y"}, {Act::Unlock}},
         "x",
         "y"},
        {"a click back on A after the unlock's focus: the keys follow the click",
         {{Act::Lock}, {Act::ClickB}, {Act::ClickA}, {Act::Type, "z"}, {Act::Unlock}},
         "z",
         ""},
        {"input while not locked goes at once", {{Act::ClickB}, {Act::Type, "1"}}, "", "1"},
        {"what comes after the unlock queues behind what waited",
         {{Act::Lock}, {Act::ClickB}, {Act::Type, "p"}, {Act::Unlock}, {Act::Type, "q"}},
         "",
         "pq"},
    };
    for (const Case& c : cases) {
        a->clear();
        b->clear();
        ASSERT_TRUE(keytest::focusOn(a));
        run(c.steps);
        EXPECT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); })) << c.what;
        EXPECT_EQ(a->text().toStdString(), c.inA.toStdString()) << c.what;
        EXPECT_EQ(b->text().toStdString(), c.inB.toStdString()) << c.what;
        EXPECT_TRUE(window.isEnabled()) << c.what;
    }
}

TEST_F(LockedInputTest, AKeyThatLocksAgainHoldsTheRestUntilThatLockEnds) {
    // Enter in A records, as a scan does: the lock again, let go a little later.
    QStringList atEnter;
    QObject::connect(a, &QLineEdit::returnPressed, &window, [&] {
        atEnter << a->text() + "|" + b->text();
        held().hold(&window);
        window.setEnabled(false);
        QTimer::singleShot(30, &window, [&] {
            window.setEnabled(true);
            held().release();
        });
    });
    run({{Act::Lock},
         {Act::ClickA},
         {Act::Type, "P1\r"},
         {Act::ClickB},
         {Act::Type, "Q"},
         {Act::Unlock}});
    ASSERT_TRUE(pumpUntil([&] { return b->text() == "Q"; }));
    EXPECT_EQ(atEnter, QStringList{"P1|"});  // B's click and key waited for the second lock
    EXPECT_FALSE(held().pending());
}

TEST_F(LockedInputTest, NothingGoesWhileAModalWindowBlocksTheWindow) {
    run({{Act::Lock}, {Act::ClickB}, {Act::Type, "k"}});
    QWidget box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    run({{Act::Unlock}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(held().pending());
    EXPECT_EQ(b->text(), QString());
    box.close();
    ASSERT_TRUE(pumpUntil([&] { return b->text() == "k"; }));
}
