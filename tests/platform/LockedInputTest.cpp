// Clicks and keys the window system hands a window while the busy lock holds it act once the
// lock is let go, in the order made.
#include "platform/LockedInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "platform/ScanConsumer.h"
#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"
#include "tests/QtPrinters.h"
#include "tests/common/KeyTestSupport.h"
#include "tests/platform/WindowSystemInput.h"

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
        layout->addWidget(ask);
        ask->setFocusPolicy(Qt::NoFocus);  // a click on it leaves the keys where they were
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

    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.act) {
                case Act::ClickA:
                    windowinput::click(window, a);
                    break;
                case Act::ClickB:
                    windowinput::click(window, b);
                    break;
                case Act::Type:
                    windowinput::type(window, s.text);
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
    QPushButton* ask = new QPushButton(QStringLiteral("問合せ"), &window);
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

namespace {

// Scans as the reader's buffer holds them, and the windows that take them, each writing what it
// got into one log.
class Scans : public ScanSource {
public:
    explicit Scans(ScanDispatcher& d) : m_dispatcher(d) {}
    void arrive(const QStringList& scans) {
        m_waiting << scans;
        m_dispatcher.scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    QString takeScan() override { return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst(); }

private:
    ScanDispatcher& m_dispatcher;
    QStringList m_waiting;
};

struct LoggingConsumer : ScanConsumer {
    std::function<void(const QString&)> onScan;
    void BarCodeChk(const QString& scan) override { onScan(scan); }
};

class AskingBox : public QDialog, public ScanConsumer {
public:
    AskingBox(QStringList& log, QWidget* parent) : QDialog(parent), m_log(log) {}
    void BarCodeChk(const QString& scan) override {
        m_log << QStringLiteral("box:") + scan;
        if (scan == u"[P]") accept();
    }

private:
    QStringList& m_log;
};

}  // namespace

// A waiting click opens a box that reads the reader: the box takes its scans while the keys
// typed after the click wait for it to close; those keys then act on the window before its next
// scan.
TEST_F(LockedInputTest, ABoxAWaitingClickOpenedTakesItsScansBeforeTheKeysAfterTheClick) {
    QStringList log;
    QObject::connect(ask, &QPushButton::clicked, &window, [&] {
        AskingBox box(log, &window);
        QTimer::singleShot(5000, &box, &QDialog::reject);  // only if its scans never come
        log << (box.exec() == QDialog::Accepted ? QStringLiteral("closed by [P]")
                                                : QStringLiteral("closed waiting"));
    });
    ScanDispatcher dispatcher;
    Scans scans(dispatcher);
    LoggingConsumer onWindow;
    onWindow.onScan = [&](const QString& scan) { log << "window:" + scan + "|A=" + a->text(); };
    dispatcher.setSource(&scans);
    dispatcher.setMainWindow(&window, &onWindow);

    run({{Act::Lock}});
    windowinput::click(window, ask);
    run({{Act::Type, "k"}});
    scans.arrive({"[T]", "[P]", "M1"});
    run({{Act::Unlock}});
    ASSERT_TRUE(pumpUntil([&] { return !scans.hasScan(); })) << log.join(u',').toStdString();
    EXPECT_EQ(log, (QStringList{"box:[T]", "box:[P]", "closed by [P]", "window:M1|A=k"}));
    dispatcher.setMainWindow(nullptr, nullptr);
}
