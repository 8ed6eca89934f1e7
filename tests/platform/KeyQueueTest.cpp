// Keystrokes sent in brace notation go out one per turn of the event loop to the focused
// widget; a key whose window is disabled waits there, with the keys behind it.
#include "platform/KeyQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/SendKeys.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::pumpUntil;

class KeyQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return box->hasFocus(); }));
    }
    void TearDown() override {
        ASSERT_TRUE(pumpUntil([] { return !KeysPending(); }));
    }

    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
};

TEST_F(KeyQueueTest, KeysWaitWhileTheWindowIsDisabledAndArriveInOrder) {
    // The first key runs a command that holds the window disabled while it lets events run,
    // and enables it again later, as the busy lock does.
    bool locked = false;
    QString whileLocked;
    QObject::connect(box, &QLineEdit::textEdited, &window, [&](const QString& text) {
        if (text != QStringLiteral("a")) return;
        locked = true;
        window.setEnabled(false);
        QCoreApplication::processEvents();
        whileLocked = box->text();
        QTimer::singleShot(20, &window, [&] {
            EXPECT_TRUE(KeysPending());
            window.setEnabled(true);
            box->setFocus();
            locked = false;
        });
    });
    ASSERT_TRUE(SendKeys(QStringLiteral("{a}{b}{c}")));
    ASSERT_TRUE(pumpUntil([&] { return !KeysPending() && !locked; }));
    EXPECT_EQ(whileLocked, QStringLiteral("a"));
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
}

TEST_F(KeyQueueTest, KeysAfterOneThatOpensADialogGoToTheDialog) {
    QString typedInDialog;
    QObject::connect(box, &QLineEdit::textEdited, &window, [&](const QString& text) {
        if (text != QStringLiteral("x")) return;
        QDialog dialog(&window);
        auto* field = new QLineEdit(&dialog);
        QObject::connect(field, &QLineEdit::textEdited, &dialog, [&](const QString& t) {
            if (t.size() == 2) dialog.accept();
        });
        QTimer::singleShot(0, field, [field] {
            QApplication::setActiveWindow(field->window());
            field->setFocus();
        });
        dialog.exec();
        typedInDialog = field->text();
    });
    ASSERT_TRUE(SendKeys(QStringLiteral("{x}{y}{z}")));
    ASSERT_TRUE(pumpUntil([&] { return !KeysPending() && !typedInDialog.isEmpty(); }));
    EXPECT_EQ(typedInDialog, QStringLiteral("yz"));
    EXPECT_EQ(box->text(), QStringLiteral("x"));
}

TEST_F(KeyQueueTest, WithNoWindowActiveKeysGoNowhereAndNothingWaits) {
    window.hide();
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeWindow() == nullptr; }));
    bool drained = false;
    QObject::connect(&KeyQueue::instance(), &KeyQueue::drained, &window, [&] { drained = true; });
    ASSERT_TRUE(SendKeys(QStringLiteral("{a}{b}")));
    EXPECT_TRUE(KeysPending());  // posted: nothing goes out before the loop turns
    ASSERT_TRUE(pumpUntil([&] { return drained; }));
    EXPECT_FALSE(KeysPending());
    EXPECT_EQ(box->text(), QString());
}

}  // namespace
