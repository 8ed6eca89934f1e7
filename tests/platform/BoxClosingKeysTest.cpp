// Presses that go on after the one that closed a box: typed ones quicker than the desktop's
// interval between separate presses are dropped, the rest reach the window behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "platform/BoxClosingKeys.h"
#include "platform/MsgBox.h"
#include "tests/TypedKeys.h"

namespace {

class BoxClosingKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("ORV_MSGBOX_LOG");
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(&edit);
        QObject::connect(&edit, &QLineEdit::returnPressed, [this] { ++enters; });
        window.show();
        window.activateWindow();
        edit.setFocus();
        QApplication::processEvents();
        // A box that a key failed to close fails its case instead of waiting for ever.
        QObject::connect(&stuck, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        stuck.start(5000);
    }

    // Opens a box with the keys already typed; what reached the window behind it.
    QString afterBox(const std::vector<TypedKey>& keys, int buttons = vbOKOnly) {
        edit.clear();
        enters = 0;
        typeAhead(&window, shifted(keys));
        answer = MsgBox(QStringLiteral("在庫数が マイナスになります。"), buttons | vbCritical,
                        QStringLiteral(" 在庫不足"));
        QApplication::processEvents();
        return edit.text() + QString(enters, u'⏎');
    }

    // Each case's times after the last one's: the window system's clock only goes forward.
    std::vector<TypedKey> shifted(std::vector<TypedKey> keys) {
        for (TypedKey& k : keys)
            if (k.time != 0) k.time += base;
        base += 100000;
        return keys;
    }

    QTimer stuck;
    QWidget window;
    ulong base = 0;
    QLineEdit edit{&window};
    int enters = 0;
    int answer = 0;
};

}  // namespace

TEST_F(BoxClosingKeysTest, QuickPressesOfTheClosingKeyGoWithTheBox) {
    ASSERT_EQ(QGuiApplication::styleHints()->keyboardInputInterval(), 400);
    struct Case {
        const char* what;
        std::vector<TypedKey> keys;
        QString behind;  // what the window behind got
    };
    const Qt::Key Enter = Qt::Key_Return;
    const std::vector<Case> cases = {
        {"a triple press 150 ms apart", {{Enter, 1000}, {Enter, 1150}, {Enter, 1300}}, ""},
        {"a triple press 50 ms apart", {{Enter, 1000}, {Enter, 1050}, {Enter, 1100}}, ""},
        {"a held key's repeats", {{Enter, 1000}, {Enter, 1030}, {Enter, 1060}, {Enter, 1090}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(afterBox(c.keys), c.behind) << c.what;
        EXPECT_EQ(answer, vbOK) << c.what;
    }
}

TEST_F(BoxClosingKeysTest, TheNextBoxTakesAPressAfterAPauseOnly) {
    // Two boxes one after the other (a warning of each of two scans): the bounce of the first
    // press does not close the second unseen.
    typeAhead(&window, {{Qt::Key_Return, 900000}, {Qt::Key_Return, 900100}});
    MsgBox(QStringLiteral("一"), vbOKOnly, QStringLiteral("一"));
    typeAhead(&window, {{Qt::Key_Tab, 900700}, {Qt::Key_Return, 900800}});  // No, then Enter
    EXPECT_EQ(MsgBox(QStringLiteral("二"), vbYesNo, QStringLiteral("二")), vbNo);
    EXPECT_EQ(enters, 0);
}

TEST_F(BoxClosingKeysTest, AClickClosingTheBoxDropsNothing) {
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::activeModalWidget()->findChild<QAbstractButton*>()->click(); },
        Qt::QueuedConnection);
    typeAhead(&window, {{Qt::Key_Return, 950000}});
    MsgBox(QStringLiteral("一"), vbOKOnly, QStringLiteral("一"));
    QApplication::processEvents();
    EXPECT_EQ(enters, 1);
}
