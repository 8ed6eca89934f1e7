// Clicks and keys the window system hands a window while the busy lock holds it act once the
// lock is let go, in the order made.
#include "platform/LockedInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"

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

    // A main window whose close the test hears of.
    struct Window : QWidget {
        std::function<void()> onClose;
        void closeEvent(QCloseEvent* event) override {
            if (onClose) onClose();
            event->ignore();
        }
    };

    Window window;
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

// A step that failed and keeps its entry for another try drops the keys typed before any click
// while it ran (meant for what was to follow it), and names them; a click and what follows it
// still act where they were made.
TEST_F(LockedInputTest, AFailedStepDropsTheKeysTypedAheadOfItAndNamesThem) {
    QStringList boxes;
    const MsgBoxKeeper kept =
        MsgBoxSetKeeper([&](const QString& prompt, int, const QString& title) {
            boxes << title + ":" + prompt;
            return true;
        });
    struct Case {
        const char* what;
        std::vector<Step> steps;  // made while locked
        QString inA, inB;
        QString named;  // in the box; "" for no box
    };
    const std::vector<Case> cases = {
        {"the next code and Tab, typed where the entry is kept",
         {{Act::Type, "ZZ02\t"}},
         "",
         "",
         "「ZZ02」、Tab"},
        {"keys, a click, keys: the keys after the click go where it was made",
         {{Act::Type, "x\r"}, {Act::ClickB}, {Act::Type, "y"}},
         "",
         "y",
         "「x」、Enter"},
        {"a click first: nothing is dropped", {{Act::ClickB}, {Act::Type, "y"}}, "", "y", ""},
    };
    for (const Case& c : cases) {
        a->clear();
        b->clear();
        boxes.clear();
        ASSERT_TRUE(keytest::focusOn(a));
        run({{Act::Lock}});
        run(c.steps);
        held().dropTypedAhead(QStringLiteral("登録"));
        run({{Act::Unlock}});
        EXPECT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); })) << c.what;
        EXPECT_EQ(a->text().toStdString(), c.inA.toStdString()) << c.what;
        EXPECT_EQ(b->text().toStdString(), c.inB.toStdString()) << c.what;
        const QStringList told = {LockedInput::droppedTitle() + ":" +
                                  LockedInput::typedDroppedText(QStringLiteral("登録"), c.named)};
        EXPECT_EQ(boxes, c.named.isEmpty() ? QStringList() : told)
            << c.what << boxes.join(u'|').toStdString();
    }
    MsgBoxSetKeeper(kept);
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

TEST_F(LockedInputTest, AClosingRequestWaitsBehindTheInputMadeBeforeIt) {
    QStringList closes;
    window.onClose = [&] { closes << a->text() + "|" + b->text(); };
    run({{Act::Lock}, {Act::ClickB}, {Act::Type, "Q2"}});
    windowinput::closeRequest(window);
    run({{Act::Type, "x"}});
    EXPECT_TRUE(closes.isEmpty());  // not while locked
    run({{Act::Unlock}});
    ASSERT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); }));
    // The close came after Q2 was typed and before x.
    EXPECT_EQ(closes, QStringList{"|Q2"});
    EXPECT_EQ(b->text(), "Q2x");
}

// Keys typed after a click that opens a dialog act in that dialog: Tab moves on in it, Esc
// closes it; the keys behind the Esc act on the window again.
TEST_F(LockedInputTest, KeysAfterAClickThatOpensADialogActInIt) {
    QString first, second;
    int result = -1;
    QObject::connect(ask, &QPushButton::clicked, &window, [&] {
        QDialog dialog(&window);
        auto* layout = new QVBoxLayout(&dialog);
        auto* one = new QLineEdit(&dialog);
        auto* two = new QLineEdit(&dialog);
        layout->addWidget(one);
        layout->addWidget(two);
        QTimer::singleShot(5000, &dialog, &QDialog::accept);  // only if Esc never comes
        result = dialog.exec();
        first = one->text();
        second = two->text();
    });
    run({{Act::Lock}});
    windowinput::click(window, ask);
    run({{Act::Type, "p\tq\x1bz"}, {Act::Unlock}});
    ASSERT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); }));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(first, "p");
    EXPECT_EQ(second, "q");
    EXPECT_EQ(a->text(), "z");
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
    // Counted with the user's input as the reader's scans are, or (`counted` false) as a source
    // that does not count.
    void arrive(const QStringList& scans, bool counted = false) {
        m_waiting << scans;
        for (qsizetype i = 0; i < scans.size(); ++i)
            m_arrivals.push_back(counted ? LockedInput::NextArrival() : ScanSource::nextArrival());
        m_dispatcher.scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    QString takeScan() override {
        if (m_waiting.isEmpty()) return QString();
        m_arrivals.erase(m_arrivals.begin());
        return m_waiting.takeFirst();
    }
    quint64 nextArrival() const override {
        return m_arrivals.empty() ? ScanSource::nextArrival() : m_arrivals.front();
    }

private:
    ScanDispatcher& m_dispatcher;
    QStringList m_waiting;
    std::vector<quint64> m_arrivals;
};

struct LoggingConsumer : ScanConsumer {
    std::function<void(const QString&)> onScan;
    void BarCodeChk(const QString& scan) override { onScan(scan); }
};

// A box with a text box that reads the reader; each scan is logged with what the text box holds.
class AskingBox : public QDialog, public ScanConsumer {
public:
    AskingBox(QStringList& log, QWidget* parent) : QDialog(parent), m_log(log) {
        (new QVBoxLayout(this))->addWidget(m_edit);
    }
    void BarCodeChk(const QString& scan) override {
        m_log << QStringLiteral("box:") + scan + u'|' + m_edit->text();
        if (scan == u"[P]") accept();
    }

private:
    QStringList& m_log;
    QLineEdit* m_edit = new QLineEdit(this);
};

}  // namespace

// A waiting click opens a box that reads the reader: the keys typed after the click act in the
// box before the scans read meanwhile; the box takes those scans, and the window the scan after
// the box.
TEST_F(LockedInputTest, ABoxAWaitingClickOpenedTakesTheKeysAfterTheClickThenItsScans) {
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
    EXPECT_EQ(log, (QStringList{"box:[T]|k", "box:[P]|k", "closed by [P]", "window:M1|A="}));
    dispatcher.setMainWindow(nullptr, nullptr);
}

// Scans and the user's input act in the order they arrived: a scan read before a click made
// while the window was locked goes first, so the keys typed after the click go where the click
// put them though the scan moved the focus; a scan read after them waits behind them.
TEST_F(LockedInputTest, ScansAndWaitingInputActInTheOrderTheyArrived) {
    QStringList log;
    ScanDispatcher dispatcher;
    Scans scans(dispatcher);
    LoggingConsumer onWindow;
    onWindow.onScan = [&](const QString& scan) {
        log << "window:" + scan + "|B=" + b->text();
        // Recorded as the reader's scan is: the lock again, and the focus to A once it ends.
        run({{Act::Lock}});
        QTimer::singleShot(30, &window, [&] { run({{Act::Unlock}}); });
    };
    dispatcher.setSource(&scans);
    dispatcher.setMainWindow(&window, &onWindow);

    run({{Act::Lock}});
    scans.arrive({"P1"}, true);
    run({{Act::ClickB}, {Act::Type, "Q2"}});
    scans.arrive({"P2"}, true);
    run({{Act::Type, "x"}, {Act::Unlock}});
    ASSERT_TRUE(pumpUntil([&] {
        return !scans.hasScan() && !held().pending() && log.size() == 2 && window.isEnabled();
    })) << log.join(u',').toStdString();
    EXPECT_EQ(log, (QStringList{"window:P1|B=", "window:P2|B=Q2"}));
    EXPECT_EQ(b->text(), "Q2");
    EXPECT_EQ(a->text(), "x");  // typed after P2 was read: where P2 left the focus
    dispatcher.setMainWindow(nullptr, nullptr);
}

namespace {

// A grid of records R1 .. R40, of which a few rows show, beside a text box, in a window that the
// busy lock holds while the program changes the grid.
class LockedGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(box);
        layout->addWidget(cancel);
        LockedInput::ActsOnActiveRow(cancel, grid);
        grid->setMaxCols(2);
        fill(QStringLiteral("R"));
        window.resize(300, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(keytest::focusOn(box));
        m_keeper = MsgBoxSetKeeper([this](const QString& prompt, int, const QString& title) {
            boxes << title + ":" + prompt;
            return true;
        });
    }
    void TearDown() override {
        MsgBoxSetKeeper(m_keeper);
        held().release();
        ASSERT_TRUE(pumpUntil([] { return !LockedInput::instance().pending(); }));
        held().hold(nullptr);
    }

    static LockedInput& held() { return LockedInput::instance(); }

    void fill(const QString& prefix) {
        grid->setMaxRows(0);
        grid->setMaxRows(40);
        for (int row = 1; row <= 40; ++row) grid->SetText(1, row, prefix + QString::number(row));
    }
    // A scan's new top row: the records move down one row.
    void addTopRow() {
        grid->setMaxRows(grid->MaxRows() + 1);
        grid->setRow(1);
        grid->setAction(ActionInsertRow);
        grid->SetText(1, 1, QStringLiteral("NEW"));
    }
    // The middle of column 2 of grid row `row` as the window shows it now.
    QPointF cell(int row) const {
        const QRect r = grid->visualRect(grid->model()->index(row - 1, 1));
        return grid->viewport()->mapTo(&window, r.center());
    }
    QPointF middle() const { return grid->viewport()->mapTo(&window, QPoint(20, 20)); }
    void lock() {
        held().hold(&window);
        window.setEnabled(false);
    }
    void unlock() {
        window.setEnabled(true);
        held().release();
    }
    bool settled() const { return !held().pending(); }
    QString activeRecord() const { return grid->GetText(1, grid->ActiveRow()); }

    QWidget window;
    SpreadGrid* grid = new SpreadGrid(&window);
    QLineEdit* box = new QLineEdit(&window);
    QPushButton* cancel = new QPushButton(QStringLiteral("取消"), &window);  // of the active row
    QStringList boxes;

private:
    MsgBoxKeeper m_keeper;
};

}  // namespace

// Whatever moved the grid meanwhile (a new top row, the wheel turned before or after the
// click), a click made while the window was locked acts on the record it was made on.
TEST_F(LockedGridTest, AWaitingClickActsOnTheRecordItWasMadeOn) {
    enum class Step { ClickRow2, DoubleClickRow2, WheelDown, TopRow };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool shown;  // the record's row is in view at the end
    };
    const std::vector<Case> cases = {
        {"a click, then a scan's top row", {Step::ClickRow2, Step::TopRow}, true},
        {"a double click, then two top rows",
         {Step::DoubleClickRow2, Step::TopRow, Step::TopRow},
         true},
        {"the wheel after the click: it scrolls after the click",
         {Step::ClickRow2, Step::WheelDown, Step::TopRow},
         false},
        {"the wheel before the click: the row is brought back into view",
         {Step::WheelDown, Step::ClickRow2, Step::TopRow},
         true},
        {"a top row before the click, not painted yet: the click meant the row shown",
         {Step::TopRow, Step::ClickRow2},
         true},
    };
    for (const Case& c : cases) {
        fill(QStringLiteral("R"));
        grid->scrollToTop();
        ASSERT_TRUE(keytest::focusOn(box));
        ASSERT_TRUE(pumpUntil([&] {  // the screen shows the records
            const SpreadGrid::PaintedRow* shown =
                grid->PaintedRowAt(grid->viewport()->mapFrom(&window, cell(2).toPoint()).y());
            return shown && shown->key == grid->RowKey(2);
        })) << c.what;
        lock();
        for (Step step : c.steps) {
            switch (step) {
                case Step::ClickRow2:
                    windowinput::clickAt(window, cell(2));
                    break;
                case Step::DoubleClickRow2:
                    windowinput::clickAt(window, cell(2), true);
                    break;
                case Step::WheelDown:
                    windowinput::wheel(window, middle(), 3);
                    break;
                case Step::TopRow:
                    addTopRow();
                    break;
            }
        }
        EXPECT_NE(activeRecord(), "R2") << c.what;  // nothing acted while locked
        unlock();
        ASSERT_TRUE(pumpUntil([&] { return settled(); })) << c.what;
        EXPECT_EQ(activeRecord(), "R2") << c.what;
        EXPECT_EQ(grid->viewport()->rect().contains(
                      grid->visualRect(grid->model()->index(grid->ActiveRow() - 1, 1)).center()),
                  c.shown)
            << c.what;
        EXPECT_TRUE(boxes.isEmpty()) << c.what << boxes.join(u',').toStdString();
    }
}

// Where the record or the control is gone when the window is free again, the click and all
// that was done after it are dropped, and one box says so.
TEST_F(LockedGridTest, AWaitingClickWhoseTargetHasGoneIsDroppedWithWhatFollowsIt) {
    struct Case {
        const char* what;
        bool onGrid;                   // the click was on a grid row, else on the text box
        std::function<void()> change;  // what the program does meanwhile
    };
    const std::vector<Case> cases = {
        {"the grid searched again: the record is gone", true, [&] { fill("S"); }},
        {"the text box hidden (another page)", false, [&] { box->hide(); }},
    };
    for (const Case& c : cases) {
        fill(QStringLiteral("R"));
        box->clear();
        box->show();
        boxes.clear();
        lock();
        windowinput::clickAt(window,
                             c.onGrid ? cell(2) : box->mapTo(&window, box->rect().center()));
        windowinput::type(window, "7\r");
        windowinput::click(window, box);
        windowinput::type(window, "x");
        c.change();
        const int before = grid->ActiveRow();
        unlock();
        ASSERT_TRUE(pumpUntil([&] { return settled() && !boxes.isEmpty(); })) << c.what;
        // The box names the row clicked; the text box shows no name of its own.
        const QString named = c.onGrid ? QStringLiteral("一覧の 2 行目") : QString();
        EXPECT_EQ(boxes,
                  QStringList{LockedInput::droppedTitle() + ":" + LockedInput::droppedText(named)})
            << c.what;
        EXPECT_EQ(box->text(), QString()) << c.what;
        EXPECT_EQ(grid->ActiveRow(), before) << c.what;
        for (int row = 1; row <= grid->MaxRows(); ++row)
            EXPECT_EQ(grid->GetText(2, row), QString()) << c.what << " row " << row;
    }
}

// A press on a row's number while locked acts on that row's record (a scan's top row moves it
// down), and is dropped with what follows it, with the box, once the record is gone.
TEST_F(LockedGridTest, AWaitingPressOnARowNumberActsOnItsRecord) {
    grid->setColWidth(0, 4);  // the row numbers show
    QHeaderView* numbers = grid->verticalHeader();
    ASSERT_TRUE(pumpUntil([&] { return numbers->isVisible(); }));
    QStringList clicked;  // the record of each row-number click the grid tells
    QObject::connect(grid, &SpreadGrid::Click, &window, [&](int col, int row) {
        if (col == 0 && row > 0) clicked << grid->GetText(1, row);
    });
    const auto number = [&](int row) {
        const int y = numbers->sectionViewportPosition(row - 1) + numbers->sectionSize(row - 1) / 2;
        return QPointF(numbers->viewport()->mapTo(&window, QPoint(numbers->width() / 2, y)));
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList clicked;
        bool told;
    };
    const std::vector<Case> cases = {
        {"a scan's top row", [&] { addTopRow(); }, {"R2"}, false},
        {"the grid searched again: the record is gone", [&] { fill("S"); }, {}, true},
    };
    for (const Case& c : cases) {
        fill(QStringLiteral("R"));
        grid->scrollToTop();
        clicked.clear();
        boxes.clear();
        box->clear();
        ASSERT_TRUE(keytest::focusOn(box));
        ASSERT_TRUE(pumpUntil([&] {  // the screen shows the records
            const SpreadGrid::PaintedRow* shown =
                grid->PaintedRowAt(grid->viewport()->mapFrom(&window, number(2).toPoint()).y());
            return shown && shown->key == grid->RowKey(2);
        })) << c.what;
        lock();
        windowinput::clickAt(window, number(2));
        windowinput::click(window, box);
        windowinput::type(window, "x");
        c.change();
        unlock();
        ASSERT_TRUE(pumpUntil([&] { return settled() && boxes.size() == (c.told ? 1 : 0); }))
            << c.what;
        EXPECT_EQ(clicked, c.clicked) << c.what;
        EXPECT_EQ(box->text(), c.told ? QString() : QStringLiteral("x")) << c.what;
        const QStringList told = {LockedInput::droppedTitle() + ":" +
                                  LockedInput::droppedText(QStringLiteral("一覧の 2 行目"))};
        EXPECT_EQ(boxes, c.told ? told : QStringList()) << c.what << boxes.join(u'|').toStdString();
    }
}

// A waiting click on a button that acts on the active row acts on the record that was active
// when it was made, though a scan's top row has become the active one meanwhile; where that
// record has gone, the click and what follows are dropped, with the box.
TEST_F(LockedGridTest, AWaitingClickOnARowButtonActsOnTheRowActiveWhenClicked) {
    QStringList acted;  // the active record each press of the button found
    QObject::connect(cancel, &QPushButton::pressed, &window, [&] { acted << activeRecord(); });
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList acted;
        bool told;
    };
    const std::vector<Case> cases = {
        {"a scan's top row, made the active row",
         [&] {
             addTopRow();
             grid->SetActiveCell(1, 1);
         },
         {"R3"},
         false},
        {"the grid searched again: the record is gone", [&] { fill("S"); }, {}, true},
    };
    for (const Case& c : cases) {
        fill(QStringLiteral("R"));
        grid->scrollToTop();
        grid->SetActiveCell(1, 3);
        acted.clear();
        boxes.clear();
        box->clear();
        ASSERT_TRUE(keytest::focusOn(box));
        ASSERT_TRUE(pumpUntil([&] {  // the screen shows R3 active as the third row
            const SpreadGrid::PaintedRow shown = grid->PaintedActiveRow();
            return shown.key == grid->RowKey(3) && shown.row == 3;
        })) << c.what;
        lock();
        windowinput::click(window, cancel);
        windowinput::click(window, box);
        windowinput::type(window, "x");
        c.change();
        unlock();
        ASSERT_TRUE(pumpUntil([&] { return settled() && boxes.size() == (c.told ? 1 : 0); }))
            << c.what;
        EXPECT_EQ(acted, c.acted) << c.what;
        EXPECT_EQ(box->text(), c.told ? QString() : QStringLiteral("x")) << c.what;
        // The box names the button and the row it was to act on.
        const QStringList told = {
            LockedInput::droppedTitle() + ":" +
            LockedInput::droppedText(QStringLiteral("「取消」（一覧の 3 行目）"))};
        EXPECT_EQ(boxes, c.told ? told : QStringList()) << c.what << boxes.join(u'|').toStdString();
    }
}

// A click on a row, then one on the button acting on the active row, both made while locked:
// the button acts on the row clicked (not the row active before), once, wherever that row
// stands when the window is free.
TEST_F(LockedGridTest, ARowButtonClickedAfterAWaitingRowClickActsOnThatRow) {
    QStringList acted;  // the active record each click of the button found
    QObject::connect(cancel, &QPushButton::clicked, &window, [&] { acted << activeRecord(); });
    struct Case {
        const char* what;
        int topRows;  // a scan's top rows added meanwhile, the first made the active row
    };
    const std::vector<Case> cases = {
        {"nothing moved", 0},
        {"a scan's top row moved the rows down", 1},
        {"two top rows", 2},
    };
    for (const Case& c : cases) {
        fill(QStringLiteral("R"));
        grid->scrollToTop();
        grid->SetActiveCell(1, 3);
        acted.clear();
        boxes.clear();
        ASSERT_TRUE(keytest::focusOn(box));
        ASSERT_TRUE(pumpUntil([&] {  // the screen shows R3 active, R5 as the fifth row
            const SpreadGrid::PaintedRow* fifth =
                grid->PaintedRowAt(grid->viewport()->mapFrom(&window, cell(5).toPoint()).y());
            return grid->PaintedActiveRow().key == grid->RowKey(3) && fifth &&
                   fifth->key == grid->RowKey(5);
        })) << c.what;
        lock();
        windowinput::clickAt(window, cell(5));
        windowinput::click(window, cancel);
        for (int i = 0; i < c.topRows; ++i) {
            addTopRow();
            grid->SetActiveCell(1, 1);
        }
        unlock();
        ASSERT_TRUE(pumpUntil([&] { return settled(); })) << c.what;
        EXPECT_EQ(acted.join(u',').toStdString(), "R5") << c.what;  // once, on R5
        EXPECT_TRUE(boxes.isEmpty()) << c.what << boxes.join(u',').toStdString();
    }
}
