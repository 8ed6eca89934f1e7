#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"

// A signal's end is for good: each case runs in a copy of this test program of its own, which
// exits 0 when every check held, else 1 naming the first that did not.
namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

// Runs a loop until `loop` is left by the program's end; false when the bound came first.
bool leftByTheEnd(QEventLoop& loop) {
    bool bound = false;
    QTimer::singleShot(20000, &loop, [&] {
        bound = true;
        loop.quit();
    });
    loop.exec();
    return !bound;
}

void endsInAModalDialog(int sig) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("boxes.jsonl"));
    qputenv("ORV_MSGBOX_LOG", log.toUtf8());
    int quits = 0;
    QuitSignals::onSignal([&] { ++quits; });

    QDialog dialog;
    dialog.setModal(true);
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    QTimer::singleShot(0, &dialog, [&] {
        menu.popup(QPoint(0, 0));
        ::raise(sig);
    });
    bool bound = false;
    QTimer::singleShot(20000, &dialog, [&] {
        bound = true;
        dialog.accept();
    });
    check(dialog.exec() == QDialog::Rejected && !bound, "the open dialog is closed");
    check(!dialog.isVisible() && !menu.isVisible(), "the dialog and the menu are gone");
    check(QuitSignals::received() && quits == 1, "the program's quit ran once");

    // No box waits, and none goes on as if the user had agreed (Yes is the default here).
    check(MsgBox(QStringLiteral("更新しますか？"), vbYesNo | vbQuestion | vbDefaultButton1,
                 QStringLiteral("t")) == vbNo,
          "Yes/No answers No");
    check(MsgBox(QStringLiteral("q"), vbYesNoCancel | vbDefaultButton1) == vbCancel,
          "Yes/No/Cancel answers Cancel");
    check(MsgBox(QStringLiteral("q"), vbRetryCancel) == vbCancel, "Retry/Cancel answers Cancel");
    check(MsgBox(QStringLiteral("e"), vbOKOnly | vbCritical) == vbOK, "OK answers OK");
    // Whether to store an unsaved edit: the end discards it all the same.
    check(MsgBoxStoreQuestion(QStringLiteral("更新しますか？"),
                              vbYesNoCancel | vbQuestion | vbDefaultButton1,
                              QStringLiteral("t")) == vbNo,
          "the question to store an edit answers No");
    // Not shown, but kept with the answer it took, so a refusal meanwhile stays named.
    QFile logged(log);
    check(logged.open(QIODevice::ReadOnly), "the boxes are logged");
    const QList<QByteArray> lines = logged.readAll().trimmed().split('\n');
    check(lines.size() == 5 && lines[0].contains("\"answer\":\"no\"") &&
              lines[3].contains("\"answer\":\"ok\"") && lines[4].contains("\"answer\":\"no\""),
          "each box is logged with its answer");

    // A dialog opened later returns at once, before its own events run.
    QDialog later;
    bool ranInside = false;
    QTimer::singleShot(0, &later, [&] {
        ranInside = true;
        later.accept();
    });
    check(later.exec() == QDialog::Rejected && !ranInside, "a later dialog does not wait");

    ::raise(sig);  // a second signal changes nothing
    QCoreApplication::processEvents();
    check(quits == 1, "a second signal runs no second quit");
    std::_Exit(0);  // no leak check of the libraries at exit
}

}  // namespace

TEST(QuitSignalsTest, EachSignalClosesTheOpenDialogAndRunsTheQuitOnceWithoutQuestions) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EXIT(endsInAModalDialog(sig), ::testing::ExitedWithCode(0), "");
    }
}

// A program that settles first handles what it has received: the signal leaves its loops and
// dialogs running and answers boxes at once; its end comes when it calls for it, once.
TEST(QuitSignalsTest, ASettlingProgramEndsWhenItHasSettled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int quits = 0;
            int settles = 0;
            QuitSignals::onSignal([&] { ++quits; });
            QuitSignals::settleFirst([&] { ++settles; });
            QDialog dialog;
            dialog.setModal(true);
            bool openAfterSignal = false;
            QTimer::singleShot(0, &dialog, [&] { ::raise(SIGTERM); });
            QTimer::singleShot(100, &dialog, [&] {
                openAfterSignal = dialog.isVisible();
                check(MsgBox(QStringLiteral("e"), vbOKOnly) == vbOK, "a box does not wait");
                QuitSignals::end();
            });
            QTimer::singleShot(20000, &dialog, &QDialog::accept);
            check(dialog.exec() == QDialog::Rejected, "the end closes the dialog");
            check(settles == 1 && openAfterSignal && quits == 1, "settled, then ended once");
            QuitSignals::end();
            check(quits == 1, "a second end runs no second quit");
            std::_Exit(0);  // no leak check of the libraries at exit
        },
        ::testing::ExitedWithCode(0), "");
}

// A signal during start-up, before the program knows its quit, waits for the event loop.
TEST(QuitSignalsTest, ASignalBeforeTheLoopRunsEndsTheLoopOnceItRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals::catchSignals();
            ::raise(SIGTERM);
            bool quit = false;
            QuitSignals::onSignal([&] { quit = true; });
            check(!QuitSignals::received(), "nothing runs inside the handler");
            QEventLoop loop;
            check(leftByTheEnd(loop) && quit, "the loop is left through the quit");
            std::_Exit(0);  // no leak check of the libraries at exit
        },
        ::testing::ExitedWithCode(0), "");
}

// Without a quit of its own, the program's loop is just left.
TEST(QuitSignalsTest, WithoutAQuitTheLoopIsLeft) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals::onSignal({});
            QTimer::singleShot(0, [] { ::raise(SIGHUP); });
            QEventLoop loop;
            check(leftByTheEnd(loop), "the loop is left");
            std::_Exit(0);  // no leak check of the libraries at exit
        },
        ::testing::ExitedWithCode(0), "");
}
