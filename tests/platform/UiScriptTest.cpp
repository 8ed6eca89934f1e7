/*
 * Drives UiScript against a small window of named Qt widgets and checks what each script line did
 * to them. run() starts a script and spins a local event loop until the script signals done or a
 * time limit passes. The cases cover each kind of line, controls that appear or become enabled
 * late, stopping at a failing line, acting on a modal dialog that a click opened, and holding the
 * next line while an action is still busy.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/UiScript.h"

namespace {

// Runs a script to its end and answers whether it went through.
bool run(UiScript& script, int limitMs = 20000) {
    QEventLoop loop;
    bool ok = false;
    // The loop is the connection's context, so the lambda is dropped along with the loop. The
    // lambda keeps the result and leaves the loop.
    QObject::connect(&script, &UiScript::done, &loop, [&](bool result) {
        ok = result;
        loop.quit();
    });
    // Guards against a script that never ends. If this fires, finished() is still false and the
    // check below reports it.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    script.start();
    loop.exec();
    EXPECT_TRUE(script.finished()) << "the script never ended";
    return ok;
}

struct Window {
    // Declared first so the parent exists when the child widgets below are made. The children are
    // owned by it and deleted with it.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QLineEdit* edit = new QLineEdit(w.get());
    QLineEdit* other = new QLineEdit(w.get());
    QPushButton* button = new QPushButton(QStringLiteral("b"), w.get());
    QCheckBox* check = new QCheckBox(w.get());
    QComboBox* combo = new QComboBox(w.get());
    QPushButton* second = new QPushButton(QStringLiteral("s"), w.get());
    // activated stays -1 until the combo box reports an activation.
    int clicks = 0, edits = 0, activated = -1;
    Window() {
        auto* layout = new QVBoxLayout(w.get());
        for (QWidget* c :
             std::initializer_list<QWidget*>{edit, other, button, check, combo, second})
            layout->addWidget(c);
        w->setObjectName("frmTest");
        edit->setObjectName("txtName");
        other->setObjectName("txtOther");
        // A limit of five lets the test see that set types through the box's own limits, so
        // 'abcdefg' becomes 'abcde'.
        edit->setMaxLength(5);
        button->setObjectName("cmdGo");
        check->setObjectName("chkOpt_0");
        combo->setObjectName("cmbSize");
        combo->addItems({"大", "小"});
        second->setObjectName("cmdLater");
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(edit, &QLineEdit::textEdited, [this] { ++edits; });
        QObject::connect(combo, &QComboBox::activated, [this](int i) { activated = i; });
        w->show();
        w->activateWindow();
    }
};

TEST(UiScriptTest, CarriesOutEveryKindOfLine) {
    Window win;
    // chkOpt(0) reaches the widget named chkOpt_0, and 小 is item 1 of the combo box. The comment
    // line and the empty line must pass without failing.
    UiScript script({"# a comment", "set txtName abcdefg", "click cmdGo", "check chkOpt(0) 1",
                     "choose cmbSize 小", "", "wait 20", "click txtOther", "keys x{y}z"});
    // Focus starts on other. 'click txtOther' followed by 'keys x{y}z' must leave xyz there.
    win.other->setFocus();
    ASSERT_TRUE(run(script)) << script.failure().toStdString();
    EXPECT_EQ(win.edit->text(), "abcde") << "typed text keeps the box's limit";
    EXPECT_GE(win.edits, 1) << "edit handlers run as for typing";
    EXPECT_EQ(win.clicks, 1);
    EXPECT_TRUE(win.check->isChecked());
    EXPECT_EQ(win.activated, 1);
    EXPECT_EQ(win.other->text(), "xyz");
}

TEST(UiScriptTest, WaitsForAControlToAppearAndBeEnabled) {
    Window win;
    win.second->setEnabled(false);
    int laterClicks = 0;
    QObject::connect(win.second, &QPushButton::clicked, [&] { ++laterClicks; });
    QPushButton* late = nullptr;
    // cmdNew appears at 150 ms and is wired at 200 ms, while cmdLater is enabled only at 300 ms,
    // so the script has to wait for both.
    QTimer::singleShot(150, [&] {
        late = new QPushButton(win.w.get());
        late->setObjectName("cmdNew");
        late->show();
    });
    QTimer::singleShot(300, [&] { win.second->setEnabled(true); });
    int lateClicks = 0;
    QTimer::singleShot(200, [&] {
        if (late) QObject::connect(late, &QPushButton::clicked, [&] { ++lateClicks; });
    });
    QElapsedTimer clock;
    clock.start();
    UiScript script({"click cmdLater", "click cmdNew"});
    ASSERT_TRUE(run(script)) << script.failure().toStdString();
    EXPECT_EQ(laterClicks, 1);
    EXPECT_EQ(lateClicks, 1);
    // At least 250 ms shows that the first click waited for cmdLater to become enabled rather than
    // failing or clicking early.
    EXPECT_GE(clock.elapsed(), 250);
}

TEST(UiScriptTest, AFailingLineStopsTheScript) {
    const struct {
        QStringList lines;
        int failingLine;
    } cases[] = {
        {{"click cmdGo", "click cmdMissing", "click cmdGo"}, 2},
        {{"choose cmbSize 中", "click cmdGo"}, 1},
        {{"frobnicate cmdGo", "click cmdGo"}, 1},
        {{"keys {NOSUCHKEY}", "click cmdGo"}, 1},
        {{"check cmdGo 1", "click cmdGo"}, 1},
        {{"wait x"}, 1},
    };
    for (const auto& c : cases) {
        Window win;
        UiScript script(c.lines);
        // A short per-line timeout makes a missing control fail quickly.
        script.setLineTimeout(200);
        EXPECT_FALSE(run(script));
        EXPECT_TRUE(script.failed());
        EXPECT_TRUE(script.failure().contains(QStringLiteral("line %1 ").arg(c.failingLine)))
            << script.failure().toStdString();
        EXPECT_EQ(win.clicks, c.failingLine == 2 ? 1 : 0) << "no line after the failure runs";
    }
}

TEST(UiScriptTest, LinesActOnTheModalDialogThatAButtonOpened) {
    Window win;
    bool accepted = false;
    QObject::connect(win.button, &QPushButton::clicked, [&] {
        // exec runs a nested event loop inside the click handler, and the script's following lines
        // must run while the dialog is open.
        QDialog dialog(win.w.get());
        auto* ok = new QPushButton(QStringLiteral("ok"), &dialog);
        ok->setObjectName("CmdOK");
        auto* text = new QLineEdit(&dialog);
        text->setObjectName("txtName");  // same name as the window's box: the dialog wins
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // accepted needs both a click on CmdOK and the dialog's own box holding 'in'.
        accepted = dialog.exec() == QDialog::Accepted && text->text() == "in";
    });
    UiScript script({"click cmdGo", "set txtName in", "click CmdOK", "set txtName out"});
    ASSERT_TRUE(run(script)) << script.failure().toStdString();
    EXPECT_TRUE(accepted);
    // After the dialog closes, the same name reaches the window's box again.
    EXPECT_EQ(win.edit->text(), "out");
}

TEST(UiScriptTest, NextLineWaitsWhileAnActionIsBusy) {
    Window win;
    int laterClicks = 0, seenDuringAction = -1;
    QObject::connect(win.second, &QPushButton::clicked, [&] { ++laterClicks; });
    QObject::connect(win.button, &QPushButton::clicked, [&] {
        // A long command that lets events through without a dialog of its own.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        seenDuringAction = laterClicks;
    });
    UiScript script({"click cmdGo", "click cmdLater"});
    ASSERT_TRUE(run(script)) << script.failure().toStdString();
    // 0 means cmdLater was not clicked while cmdGo's handler ran. It is then clicked once
    // afterwards.
    EXPECT_EQ(seenDuringAction, 0);
    EXPECT_EQ(laterClicks, 1);
}

}  // namespace
