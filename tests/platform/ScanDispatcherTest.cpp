#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/LockedInput.h"
#include "platform/QuitSignals.h"
#include "platform/ScanConsumer.h"
#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"
#include "tests/QtPrinters.h"
#include "tests/platform/PtyPair.h"
#include "tests/platform/WindowSystemInput.h"

namespace {

// The reader's buffer: complete scans in order of arrival ("" stands for an empty line).
class FakeSource : public ScanSource {
public:
    explicit FakeSource(ScanDispatcher& d) : m_dispatcher(d) {}
    void arrive(const QString& scan) {
        m_waiting.append(scan);
        m_dispatcher.scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    QString takeScan() override { return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst(); }
    void stopReading() override { stopped = true; }
    qsizetype waiting() const { return m_waiting.size(); }
    bool stopped = false;

private:
    ScanDispatcher& m_dispatcher;
    QStringList m_waiting;
};

// Every consumer writes "name:scan" into one shared log, with "<" and ">" around its handling.
struct Log {
    QStringList entries;
};

class MainWindow : public QWidget, public ScanConsumer {
public:
    MainWindow(Log& log) : m_log(log) {}
    void BarCodeChk(const QString& scan) override {
        m_log.entries << QStringLiteral("<main:") + scan;
        if (onScan) onScan(scan);
        m_log.entries << QStringLiteral(">main:") + scan;
    }
    std::function<void(const QString&)> onScan;

private:
    Log& m_log;
};

class ConsumerDialog : public QDialog, public ScanConsumer {
public:
    ConsumerDialog(Log& log, QWidget* parent = nullptr) : QDialog(parent), m_log(log) {}
    void BarCodeChk(const QString& scan) override {
        m_log.entries << QStringLiteral("dialog:") + scan;
        if (scan == u"[P]") accept();
    }

private:
    Log& m_log;
};

class ScanDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher.setSource(&source);
        dispatcher.setMainWindow(&main, &main);
        main.show();
    }
    void settle(int ms = 50) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    ScanDispatcher dispatcher;
    FakeSource source{dispatcher};
    Log log;
    MainWindow main{log};
};

TEST_F(ScanDispatcherTest, EnabledMainWindowTakesEachScanInOrder) {
    source.arrive(QStringLiteral("A1"));
    source.arrive(QString());  // an empty line is consumed, never handed out
    source.arrive(QStringLiteral("[E]"));
    source.arrive(QStringLiteral("B2"));
    EXPECT_TRUE(log.entries.isEmpty());  // delivered from the event loop, not from arrive()
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0; }));
    EXPECT_EQ(log.entries, (QStringList{"<main:A1", ">main:A1", "<main:[E]", ">main:[E]",
                                        "<main:B2", ">main:B2"}));
}

TEST_F(ScanDispatcherTest, ScansWaitWhileTheMainWindowIsDisabledAndFollowInOrder) {
    main.setEnabled(false);
    source.arrive(QStringLiteral("1"));
    source.arrive(QStringLiteral("2"));
    settle();
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_EQ(source.waiting(), 2);
    source.arrive(QStringLiteral("3"));
    main.setEnabled(true);  // no new input needed: enabling the window lets them through
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0; }));
    EXPECT_EQ(log.entries,
              (QStringList{"<main:1", ">main:1", "<main:2", ">main:2", "<main:3", ">main:3"}));
}

TEST_F(ScanDispatcherTest, ModalConsumerDialogTakesTheScansInsteadOfTheMainWindow) {
    ConsumerDialog dialog(log, &main);
    QTimer::singleShot(20, [&] {
        source.arrive(QStringLiteral("{TAB}"));
        source.arrive(QStringLiteral("[P]"));
        source.arrive(QStringLiteral("after"));
    });
    dialog.exec();
    EXPECT_EQ(log.entries, (QStringList{"dialog:{TAB}", "dialog:[P]"}));
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0; }));
    EXPECT_EQ(log.entries.mid(2), (QStringList{"<main:after", ">main:after"}));
}

TEST_F(ScanDispatcherTest, ModalDialogThatTakesNoScansHoldsThemForTheNextConsumer) {
    QDialog box(&main);  // a message box or any dialog that is no consumer
    QTimer::singleShot(20, [&] { source.arrive(QStringLiteral("held")); });
    QTimer::singleShot(150, [&] {
        EXPECT_TRUE(log.entries.isEmpty());
        box.accept();
    });
    box.exec();
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0; }));
    EXPECT_EQ(log.entries, (QStringList{"<main:held", ">main:held"}));
}

TEST_F(ScanDispatcherTest, NoSecondScanWhileTheConsumerStillHandlesOne) {
    main.onScan = [&](const QString& scan) {
        if (scan != u"first") return;
        // The handler shows a box and pumps events; scans arriving meanwhile must wait.
        QDialog box(&main);
        QTimer::singleShot(20, [&] {
            source.arrive(QStringLiteral("second"));
            source.arrive(QStringLiteral("third"));
        });
        QTimer::singleShot(150, &box, &QDialog::accept);
        box.exec();
        settle(30);
    };
    source.arrive(QStringLiteral("first"));
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0 && log.entries.size() == 6; }));
    EXPECT_EQ(log.entries, (QStringList{"<main:first", ">main:first", "<main:second",
                                        ">main:second", "<main:third", ">main:third"}));
}

TEST_F(ScanDispatcherTest, DialogOpenedByTheMainWindowsHandlerTakesTheNextScans) {
    // "[U]" opens the quit dialog from inside the main window's handler; "[P]" closes it.
    main.onScan = [&](const QString& scan) {
        if (scan != u"[U]") return;
        ConsumerDialog dialog(log, &main);
        dialog.exec();
    };
    source.arrive(QStringLiteral("[U]"));
    source.arrive(QStringLiteral("[P]"));
    source.arrive(QStringLiteral("next"));
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0 && log.entries.size() == 5; }));
    EXPECT_EQ(log.entries,
              (QStringList{"<main:[U]", "dialog:[P]", ">main:[U]", "<main:next", ">main:next"}));
}

TEST_F(ScanDispatcherTest, ConsumerThatStoppedScanningGetsNothingUntilItResumes) {
    ConsumerDialog dialog(log, &main);
    dialog.setScanning(false);  // a command of the dialog runs
    QTimer::singleShot(20, [&] { source.arrive(QStringLiteral("[P]")); });
    QTimer::singleShot(120, [&] {
        EXPECT_TRUE(log.entries.isEmpty());
        dialog.setScanning(true);
    });
    QTimer::singleShot(2000, &dialog, &QDialog::reject);  // only if the scan never came
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(log.entries, (QStringList{"dialog:[P]"}));
}

TEST_F(ScanDispatcherTest, DisabledModalDialogHoldsScans) {
    ConsumerDialog dialog(log, &main);
    QTimer::singleShot(10, [&] {
        dialog.setEnabled(false);
        source.arrive(QStringLiteral("[P]"));
    });
    QTimer::singleShot(120, [&] {
        EXPECT_TRUE(log.entries.isEmpty());
        dialog.setEnabled(true);
    });
    QTimer::singleShot(2000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// A handler of the main window that pumps events, as the date check's refusal does (it enables
// the window and lets events run), never sees a scan; the scans follow once it has ended.
TEST_F(ScanDispatcherTest, AHandlerThatPumpsEventsNeverSeesAScan) {
    bool handlerDone = false;
    QStringList seenInside;
    QTimer::singleShot(0, &main, [&] {  // a click on the main window, say
        main.setEnabled(false);
        source.arrive(QStringLiteral("1"));
        source.arrive(QStringLiteral("2"));
        main.setEnabled(true);
        settle(100);
        QEventLoop nested;  // a nested loop of the handler's own is no base loop either
        QTimer::singleShot(50, &nested, &QEventLoop::quit);
        nested.exec();
        seenInside = log.entries;
        handlerDone = true;
    });
    ASSERT_TRUE(waitUntil([&] { return handlerDone && source.waiting() == 0; }));
    EXPECT_TRUE(seenInside.isEmpty()) << seenInside.join(' ').toStdString();
    EXPECT_EQ(log.entries, (QStringList{"<main:1", ">main:1", "<main:2", ">main:2"}));
}

// The same inside a dialog: its own loop hands it the scans, a handler of it that pumps
// does not; the main window gets nothing while the dialog is up.
TEST_F(ScanDispatcherTest, ADialogsHandlerThatPumpsNeverSeesAScanButItsLoopDoes) {
    ConsumerDialog dialog(log, &main);
    QStringList seenInside;
    QTimer::singleShot(20, &dialog, [&] {  // a button of the dialog whose command pumps
        source.arrive(QStringLiteral("{TAB}"));
        source.arrive(QStringLiteral("[P]"));
        settle(100);
        seenInside = log.entries;
    });
    QTimer::singleShot(3000, &dialog, &QDialog::reject);  // only if the scans never came
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(seenInside.isEmpty()) << seenInside.join(' ').toStdString();
    EXPECT_EQ(log.entries, (QStringList{"dialog:{TAB}", "dialog:[P]"}));
}

TEST_F(ScanDispatcherTest, NoMainWindowAndNoDialogMeansScansWait) {
    dispatcher.setMainWindow(nullptr, nullptr);
    source.arrive(QStringLiteral("x"));
    settle();
    EXPECT_EQ(source.waiting(), 1);
    EXPECT_EQ(dispatcher.currentConsumer(), nullptr);
    dispatcher.setMainWindow(&main, &main);
    ASSERT_TRUE(waitUntil([&] { return source.waiting() == 0; }));
}

// ----- the end on a signal -------------------------------------------------------------------

TEST_F(ScanDispatcherTest, AtTheEndEveryWaitingScanGoesOutThenTheEndRunsOnce) {
    main.setEnabled(false);  // a scan's wait for the next second holds the window
    source.arrive(QStringLiteral("1"));
    source.arrive(QString());
    source.arrive(QStringLiteral("2"));
    int ends = 0;
    dispatcher.finishThen([&] {
        ++ends;
        log.entries << QStringLiteral("end");
    });
    EXPECT_TRUE(source.stopped);
    settle();
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(log.entries.isEmpty());
    main.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log.entries, (QStringList{"<main:1", ">main:1", "<main:2", ">main:2", "end"}));
}

// The box a scan opened (a code not registered, say) closes as nobody answers it, and the scans
// behind it still go out before the end.
TEST_F(ScanDispatcherTest, AtTheEndABoxThatTakesNoScansClosesAndTheScansBehindItGoOut) {
    main.onScan = [&](const QString& scan) {
        if (scan != u"unknown") return;
        QDialog box(&main);
        QTimer::singleShot(20, &box, [&] {
            dispatcher.finishThen([&] { log.entries << QStringLiteral("end"); });
        });
        QTimer::singleShot(3000, &box, &QDialog::accept);  // only if nothing closes it
        log.entries << (box.exec() == QDialog::Rejected ? QStringLiteral("closed")
                                                        : QStringLiteral("waited"));
    };
    source.arrive(QStringLiteral("unknown"));
    source.arrive(QStringLiteral("A"));
    source.arrive(QStringLiteral("B"));
    ASSERT_TRUE(waitUntil([&] { return log.entries.contains(QStringLiteral("end")); }));
    EXPECT_EQ(log.entries, (QStringList{"<main:unknown", "closed", ">main:unknown", "<main:A",
                                        ">main:A", "<main:B", ">main:B", "end"}));
}

// A dialog that takes scans gets what waits for it; the end then comes from its own loop, where
// the next scan would have gone.
TEST_F(ScanDispatcherTest, AtTheEndAnOpenConsumerDialogTakesWhatWaitsAndTheEndComesInIt) {
    main.onScan = [&](const QString& scan) {
        if (scan != u"[U]") return;
        ConsumerDialog dialog(log, &main);
        QTimer::singleShot(20, &dialog, [&] {
            source.arrive(QStringLiteral("{TAB}"));
            dispatcher.finishThen([&] {
                log.entries << (dialog.isVisible() ? QStringLiteral("end in dialog")
                                                   : QStringLiteral("end after it"));
                dialog.reject();
            });
        });
        QTimer::singleShot(3000, &dialog, &QDialog::accept);  // only if the end never came
        dialog.exec();
    };
    source.arrive(QStringLiteral("[U]"));
    ASSERT_TRUE(waitUntil([&] { return log.entries.size() == 4; }));
    EXPECT_EQ(log.entries,
              (QStringList{"<main:[U]", "dialog:{TAB}", "end in dialog", ">main:[U]"}));
}

// A log-out while a scan holds the window: the scans received are stored, but the click on a
// command button and the Enter the user made meanwhile never act, nor does a click after the
// signal. A signal's end is for good: the case runs in a copy of this program of its own.
TEST_F(ScanDispatcherTest, AtTheEndOnASignalTheUsersWaitingClicksAndKeysAreDropped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto check = [](bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "failed: %s\n", what);
        std::_Exit(1);
    };
    EXPECT_EXIT(
        {
            auto* command = new QPushButton(QStringLiteral("削除"), &main);
            command->setGeometry(10, 10, 80, 24);
            command->show();
            int runs = 0;
            QObject::connect(command, &QPushButton::clicked, [&] { ++runs; });
            QuitSignals::onSignal([] {});
            QuitSignals::settleFirst([&] {
                dispatcher.finishThen([&] {
                    log.entries << QStringLiteral("end");
                    QuitSignals::end();
                });
            });
            LockedInput::instance().hold(&main);  // a scan's wait for a free second
            main.setEnabled(false);
            windowinput::click(main, command);
            windowinput::type(main, QStringLiteral("\r"));
            source.arrive(QStringLiteral("1"));
            check(LockedInput::instance().pending(), "the click waits for the window");
            ::raise(SIGTERM);
            check(waitUntil([&] { return source.stopped; }), "the signal is taken");
            main.setEnabled(true);
            LockedInput::instance().release();
            check(waitUntil([&] { return log.entries.contains(QStringLiteral("end")); }),
                  "the program ends");
            check(log.entries == QStringList({"<main:1", ">main:1", "end"}),
                  "the scan received is stored before the end");
            check(runs == 0, "the waiting click does not act");
            windowinput::click(main, command);
            QCoreApplication::processEvents();
            check(runs == 0, "a click after the signal does not act");
            std::_Exit(0);  // no leak check of the libraries at exit
        },
        ::testing::ExitedWithCode(0), "");
}

// Before the program's window shows (a signal during start-up) nothing can take a scan.
TEST_F(ScanDispatcherTest, AtTheEndWithNoWindowToTakeScansTheEndComesAtOnce) {
    dispatcher.setMainWindow(nullptr, nullptr);
    source.arrive(QStringLiteral("x"));
    bool ended = false;
    dispatcher.finishThen([&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(source.waiting(), 1);
}

}  // namespace
