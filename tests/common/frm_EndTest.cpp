/*
 * Tests for the frm_End exit-confirmation dialog, driven by barcode scans queued in a ScanSource
 * that the ScanDispatcher singleton reads from. QueuedScans keeps scans in arrival order and asks
 * the dispatcher to schedule delivery. The dispatcher then pulls them through hasScan and
 * takeScan. The fixture installs its own queue in SetUp and clears it in TearDown, so each test
 * starts with an empty queue. run() shows the dialog modally, runs the test's action once the
 * modal loop is running, and returns the static g_EndCheck, which the tests read as the user's
 * answer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdlib>

#include "common/frm_End.h"
#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"
#include "tests/platform/PtyPair.h"
#include "tests/QtPrinters.h"

namespace {

class QueuedScans : public ScanSource {
public:
    // Queue first, then schedule, so the dispatcher finds this scan waiting when it delivers.
    void arrive(const QString& scan) {
        m_waiting << scan;
        ScanDispatcher::instance().scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    // When nothing is waiting, this returns an empty string rather than failing.
    QString takeScan() override { return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst(); }
    // Lets tests check how many scans were left untaken.
    qsizetype waiting() const { return m_waiting.size(); }

private:
    QStringList m_waiting;
};

class frm_EndTest : public ::testing::Test {
protected:
    void SetUp() override { ScanDispatcher::instance().setSource(&scans); }
    void TearDown() override { ScanDispatcher::instance().setSource(nullptr); }

    // Shows the dialog modally; `during` runs once it is open. Returns g_EndCheck.
    bool run(std::function<void(frm_End&)> during) {
        frm_End dialog;
        // A zero-delay timer fires only after exec() has started the modal loop, so `during` acts
        // on an open, focused dialog.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            dialog.CmdOK->setFocus();
            during(dialog);
        });
        // Watchdog: if nothing closes the dialog within 10 seconds, the test fails and done(0)
        // ends exec() so the test can still return.
        QTimer::singleShot(10000, &dialog, [&] {
            ADD_FAILURE() << "dialog still open";
            dialog.done(0);
        });
        dialog.exec();
        return frm_End::g_EndCheck;
    }

    QueuedScans scans;
};

TEST_F(frm_EndTest, LooksAsDesigned) {
    frm_End::g_EndCheck = true;
    frm_End dialog;
    // Constructing the dialog resets the answer to false, even when it was true before.
    EXPECT_FALSE(frm_End::g_EndCheck);  // False at load
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" システムを終了します"));
    EXPECT_EQ(dialog.lblMsg[0]->text(), QString());
    EXPECT_EQ(dialog.lblMsg[1]->text(), QStringLiteral(" ミルカＱＺ を終了しますか？ "));
    EXPECT_EQ(dialog.CmdOK->text(), QStringLiteral("終了"));
    EXPECT_EQ(dialog.CmdEnd->text(), QStringLiteral("戻る"));
}

TEST_F(frm_EndTest, TheQuestionStandsInTheMiddleOfItsFrame) {
    frm_End dialog;
    const QLabel* question = dialog.lblMsg[1];
    const QWidget* frame = question->parentWidget();
    // The question's vertical centre must lie within 1 pixel of its frame's centre.
    EXPECT_LE(std::abs(question->geometry().center().y() - frame->rect().center().y()), 1);
    EXPECT_TRUE(question->alignment() & Qt::AlignVCenter);
}

TEST_F(frm_EndTest, ScanPConfirmsTheExit) {
    EXPECT_TRUE(run([&](frm_End&) { scans.arrive(QStringLiteral("[P]")); }));
}

TEST_F(frm_EndTest, ScanTGoesBack) {
    EXPECT_FALSE(run([&](frm_End&) { scans.arrive(QStringLiteral("[T]")); }));
}

TEST_F(frm_EndTest, OtherScansChangeNothing) {
    QStringList stillOpen;
    // None of these scans is exactly "[P]" or "[T]". After 200 ms the dialog must still be open,
    // and a "[P]" then closes it. An empty queue at the end shows that every scan was taken.
    EXPECT_TRUE(run([&](frm_End& dialog) {
        for (const char* s : {"[X]", "[p]", "[]", "[", "{", "4901050", "#P01#", "@U1@", "[PT]"})
            scans.arrive(QString::fromLatin1(s));
        QTimer::singleShot(200, &dialog, [&] {
            stillOpen << (dialog.isVisible() ? "open" : "closed");
            scans.arrive(QStringLiteral("[P]"));
        });
    }));
    EXPECT_EQ(stillOpen, QStringList{"open"});
    EXPECT_EQ(scans.waiting(), 0);
}

TEST_F(frm_EndTest, ScanTabMovesTheFocusAndTheCyanWithIt) {
    QStringList seen;
    EXPECT_FALSE(run([&](frm_End& dialog) {
        scans.arrive(QStringLiteral("{TAB}"));
        // Focus moves asynchronously after {TAB}, so a 20 ms timer polls until 戻る has it. Only
        // then are the style sheets recorded and {ENTER} sent, which closes the dialog with false.
        auto* watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [&, watch] {
            if (!dialog.CmdEnd->hasFocus()) return;
            watch->stop();
            seen << dialog.CmdEnd->styleSheet() << dialog.CmdOK->styleSheet();
            scans.arrive(QStringLiteral("{ENTER}"));  // Enter on 戻る presses it
        });
        watch->start(20);
    }));
    ASSERT_EQ(seen.size(), 2) << "the focus never reached 戻る";
    EXPECT_TRUE(seen[0].contains(QStringLiteral("#00ffff")));
    EXPECT_FALSE(seen[1].contains(QStringLiteral("#00ffff")));
}

TEST_F(frm_EndTest, ClosingOtherwiseLeavesTheAnswerFalse) {
    EXPECT_FALSE(run([&](frm_End& dialog) { dialog.reject(); }));
    EXPECT_FALSE(run([&](frm_End& dialog) { dialog.close(); }));
    // Only CmdOK sets the answer to true. Rejecting or closing leaves it false.
    EXPECT_TRUE(run([&](frm_End& dialog) { dialog.CmdOK->click(); }));
    EXPECT_TRUE(frm_End::g_EndCheck);  // kept after the dialog is gone
}

TEST_F(frm_EndTest, NoScanIsTakenAfterAButtonClosedTheDialog) {
    EXPECT_TRUE(run([&](frm_End&) {
        scans.arrive(QStringLiteral("[P]"));
        scans.arrive(QStringLiteral("[T]"));
    }));
    // "[P]" closes the dialog, so "[T]" is never taken and stays queued.
    EXPECT_EQ(scans.waiting(), 1);  // "[T]" waits for the next consumer
}

}  // namespace
