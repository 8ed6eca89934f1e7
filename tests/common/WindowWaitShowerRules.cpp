// A wait on another program under the programs' application object: the main window shows itself
// busy and is painted during the wait, a click made meanwhile acts after the wait on the button it
// was made on, and no timer or held-back work runs inside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <functional>

#include "common/FormLock.h"
#include "platform/LockedInput.h"
#include "platform/OtherProgramWait.h"

namespace {

// Records the paints of a window: whether one came while a wait ran, and the window then.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && OtherProgramWait::waiting()) {
            ++paintsInWait;
            enabledInWait = enabledInWait || static_cast<QWidget*>(watched)->isEnabled();
        }
        return false;
    }
    int paintsInWait = 0;
    bool enabledInWait = false;
};

class WindowWaitShowerRules : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("取消"), &window);
        code = new QLineEdit(&window);
        layout->addWidget(code);
        layout->addWidget(button);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        SetMainForm(&window);
        QObject::connect(button, &QPushButton::clicked, [this] {
            ++clicks;
            clickedInWait = clickedInWait || OtherProgramWait::waiting();
        });
        window.installEventFilter(&paints);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        SetMainForm(nullptr);
        QCoreApplication::processEvents();
    }

    // A click on the button as the window system hands it over (spontaneous, to the window,
    // through the application's dispatch).
    void clickAsTheUser() {
        QWindow* handle = window.windowHandle();
        const QPointF at = button->mapTo(&window, button->rect().center());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons down =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, down,
                              Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(handle, &event);
        }
    }

    // A wait of `ms` in `pauses` pauses, as the store's busy handler makes it.
    static void waitOnAnotherProgram(int ms, int pauses) {
        const OtherProgramWait::Scope scope(ms);
        for (int i = 0; i < pauses; ++i) OtherProgramWait::pause(ms / pauses);
    }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* code = nullptr;
    PaintWatch paints;
    int clicks = 0;
    bool clickedInWait = false;
};

// The program's shower with the user's click made during its second pause, as the window system
// hands it over while the pause lets events in.
class ClickInPause : public OtherProgramWait::Shower {
public:
    ClickInPause(OtherProgramWait::Shower* real, std::function<void()> click)
        : m_real(real), m_click(std::move(click)) {}
    void begin(int longestMs) override { m_real->begin(longestMs); }
    void pause(int ms) override {
        m_real->pause(ms);
        if (++m_pauses == 2) m_click();
    }
    void end() override { m_real->end(); }

private:
    OtherProgramWait::Shower* m_real;
    std::function<void()> m_click;
    int m_pauses = 0;
};

TEST_F(WindowWaitShowerRules, AClickDuringTheWaitActsAfterItOnWhatItWasMadeOn) {
    OtherProgramWait::Shower* real = OtherProgramWait::installed();
    ASSERT_NE(real, nullptr) << "the application installs the shower";
    ClickInPause clicking(real, [this] { clickAsTheUser(); });
    OtherProgramWait::install(&clicking);
    bool timerInWait = false;
    bool timerRan = false;
    QTimer::singleShot(1, [&] {
        timerRan = true;
        timerInWait = OtherProgramWait::waiting();
    });
    waitOnAnotherProgram(400, 8);
    OtherProgramWait::install(real);
    // Grey and painted while it waited; the click and the timer had not acted yet.
    EXPECT_GT(paints.paintsInWait, 0);
    EXPECT_FALSE(paints.enabledInWait);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(timerRan);
    EXPECT_TRUE(window.isEnabled());
    for (int i = 0; i < 50 && (clicks == 0 || !timerRan); ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_EQ(clicks, 1) << (LockedInput::existing() && LockedInput::existing()->pending());
    EXPECT_FALSE(clickedInWait);
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(timerInWait);
}

// A step that holds the busy lock itself keeps it: the wait only paints, and the lock goes when
// the step lets it go.
TEST_F(WindowWaitShowerRules, AStepThatHoldsTheLockKeepsItAfterTheWait) {
    FormLock();
    waitOnAnotherProgram(100, 4);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_GT(paints.paintsInWait, 0);
    FormUnlock();
    EXPECT_TRUE(window.isEnabled());
}

// The reader's port and the signals' pipe are notifiers: what they bring is taken after the wait.
TEST_F(WindowWaitShowerRules, ANotifierThatFiresDuringTheWaitActsAfterIt) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    int fired = 0;
    bool firedInWait = false;
    QSocketNotifier notifier(pipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        ++fired;
        firedInWait = firedInWait || OtherProgramWait::waiting();
        char c;
        EXPECT_EQ(::read(pipe[0], &c, 1), 1);
    });
    waitOnAnotherProgram(100, 4);
    EXPECT_EQ(fired, 0);
    for (int i = 0; i < 50 && fired == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(firedInWait);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(WindowWaitShowerRules, HeldBackWorkRunsOnceTheWaitIsOver) {
    bool ran = false;
    bool ranInWait = false;
    {
        const OtherProgramWait::Scope scope(100);
        OtherProgramWait::pause(20);
        EXPECT_TRUE(OtherProgramWait::afterWait([&] {
            ran = true;
            ranInWait = OtherProgramWait::waiting();
        }));
        OtherProgramWait::pause(20);
        EXPECT_FALSE(ran);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ranInWait);
    // Outside a wait the work runs at once.
    bool now = false;
    EXPECT_FALSE(OtherProgramWait::afterWait([&] { now = true; }));
    EXPECT_TRUE(now);
}

}  // namespace
