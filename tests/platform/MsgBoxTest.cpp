#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/MsgBox.h"

namespace {

class MsgBoxLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("boxes.jsonl");
        qputenv("ORV_MSGBOX_LOG", path.toUtf8());
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
    }
    void TearDown() override {
        qunsetenv("ORV_MSGBOX_LOG");
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
    }
    QList<QJsonObject> lines() const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QJsonObject> out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty()) out.append(QJsonDocument::fromJson(l).object());
        return out;
    }
    QTemporaryDir dir;
    QString path;
};

}  // namespace

TEST_F(MsgBoxLog, LogsEachBoxAsOneJsonLine) {
    EXPECT_EQ(MsgBox(QString::fromUtf8("データ\r\n２行目"), vbCritical, "タイトル"), vbOK);
    const auto log = lines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["title"].toString(), QString::fromUtf8("タイトル"));
    EXPECT_EQ(log[0]["text"].toString(), QString::fromUtf8("データ\r\n２行目"));
    EXPECT_EQ(log[0]["icon"].toString(), "critical");
    EXPECT_EQ(log[0]["buttons"].toString(), "ok");
    EXPECT_EQ(log[0]["answer"].toString(), "ok");
}

TEST_F(MsgBoxLog, DefaultButtonAnswersWhenNoScript) {
    struct Case {
        int style;
        int answer;
        const char* icon;
        const char* buttons;
    };
    const Case cases[] = {
        {vbYesNo | vbQuestion, vbYes, "question", "yesno"},
        {vbYesNo | vbQuestion | vbDefaultButton2, vbNo, "question", "yesno"},
        {vbYesNoCancel | vbExclamation | vbDefaultButton3, vbCancel, "exclamation", "yesnocancel"},
        {vbOKCancel | vbInformation, vbOK, "information", "okcancel"},
        {vbRetryCancel, vbRetry, "none", "retrycancel"},
    };
    for (const Case& c : cases) EXPECT_EQ(MsgBox("x", c.style, "t"), c.answer);
    const auto log = lines();
    ASSERT_EQ(log.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log[i]["icon"].toString(), cases[i].icon);
        EXPECT_EQ(log[i]["buttons"].toString(), cases[i].buttons);
    }
}

TEST_F(MsgBoxLog, ScriptedAnswersAreTakenInOrderThenDefaults) {
    qputenv("ORV_MSGBOX_ANSWERS", "no,cancel,retry");
    EXPECT_EQ(MsgBox("a", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("b", vbYesNoCancel), vbCancel);
    // "retry" is not a button of an OK box: the box takes its default.
    EXPECT_EQ(MsgBox("c", vbOKOnly), vbOK);
    EXPECT_EQ(MsgBox("d", vbYesNo | vbDefaultButton2), vbNo);
    const auto log = lines();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0]["answer"].toString(), "no");
    EXPECT_EQ(log[1]["answer"].toString(), "cancel");
}

// While a start-up's scope lives, a notice it has shown does not show again; a question always
// asks, a notice of another title or text shows, and after the scope each shows as before.
TEST_F(MsgBoxLog, AStartUpTellsEachNoticeOnce) {
    const QString date = QStringLiteral("「開始年月日」 が 「終了年月日」 より未来日です。");
    {
        const MsgBoxOnce startUp;
        EXPECT_EQ(MsgBox(date, vbOKOnly | vbCritical, QStringLiteral("日付エラー")), vbOK);
        EXPECT_EQ(MsgBox(date, vbOKOnly | vbCritical, QStringLiteral("日付エラー")), vbOK);
        EXPECT_EQ(MsgBox(date, vbOKOnly | vbCritical, QStringLiteral("他のタイトル")), vbOK);
        EXPECT_EQ(MsgBox(date + u'。', vbOKOnly | vbCritical, QStringLiteral("日付エラー")), vbOK);
        qputenv("ORV_MSGBOX_ANSWERS", "no,no");
        EXPECT_EQ(MsgBox(QStringLiteral("続けますか？"), vbYesNo, QStringLiteral("確認")), vbNo);
        EXPECT_EQ(MsgBox(QStringLiteral("続けますか？"), vbYesNo, QStringLiteral("確認")), vbNo);
    }
    EXPECT_EQ(MsgBox(date, vbOKOnly | vbCritical, QStringLiteral("日付エラー")), vbOK);
    QStringList titles;
    for (const QJsonObject& line : lines()) titles << line["title"].toString();
    EXPECT_EQ(titles, (QStringList{"日付エラー", "他のタイトル", "日付エラー", "確認", "確認",
                                   "日付エラー"}));
}

// A shown box: what the user reads, taken from the box on screen.
TEST(MsgBoxShown, ShowsPlainTextAndBreaksAtEveryCrLfAndLoneCr) {
    qunsetenv("ORV_MSGBOX_LOG");
    struct Case {
        QString prompt, shown;
    };
    const QList<Case> cases = {
        {QStringLiteral("<b>4901234</b>"), QStringLiteral("<b>4901234</b>")},
        {QStringLiteral("一行目\r\n二行目\r三行目\n四行目"),
         QStringLiteral("一行目\n二行目\n三行目\n四行目")},
        {QStringLiteral("Error number: 3022\r<i>dup</i> &amp;"),
         QStringLiteral("Error number: 3022\n<i>dup</i> &amp;")},
        {QStringLiteral("\r\r\n"), QStringLiteral("\n\n")},
    };
    for (const Case& c : cases) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            format = box->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox(c.prompt, vbOKOnly | vbCritical, "t"), vbOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(format, Qt::PlainText);
    }
}

namespace {

// The shown box's buttons, left to right, while it is open; then `answerKey` typed into it.
QStringList shownButtons(int style, int answerKey, int& answer) {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* b : buttons) texts << b->text();
        const QString text = answerKey < 0x80 ? QString(QChar(answerKey)).toLower() : QString();
        QKeyEvent press(QEvent::KeyPress, answerKey, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QElapsedTimer t;  // a button pressed by its key shows its press first
        t.start();
        while (box->isVisible() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (box->isVisible()) box->reject();
    });
    answer = MsgBox(QStringLiteral("よろしいですか？（ 戻る ： キャンセル ）"), style, "t");
    return texts;
}

}  // namespace

TEST(MsgBoxShown, ButtonsSpeakJapaneseWithTheDesktopsAccessKeys) {
    qunsetenv("ORV_MSGBOX_LOG");
    struct Case {
        int style;
        QStringList buttons;
        int key;     // typed into the box
        int answer;  // what it answers
    };
    const QString yes = QStringLiteral("はい(&Y)"), no = QStringLiteral("いいえ(&N)");
    const QString cancel = QStringLiteral("キャンセル");
    const QList<Case> cases = {
        {vbOKOnly, {"OK"}, Qt::Key_Escape, vbOK},
        {vbOKCancel, {"OK", cancel}, Qt::Key_Escape, vbCancel},
        {vbYesNo | vbQuestion | vbDefaultButton2, {yes, no}, Qt::Key_Y, vbYes},
        {vbYesNo | vbQuestion, {yes, no}, Qt::Key_N, vbNo},
        {vbYesNoCancel | vbExclamation, {yes, no, cancel}, Qt::Key_N, vbNo},
        {vbRetryCancel | vbCritical, {QStringLiteral("再試行(&R)"), cancel}, Qt::Key_R, vbRetry},
        {vbAbortRetryIgnore,
         {QStringLiteral("中止(&A)"), QStringLiteral("再試行(&R)"), QStringLiteral("無視(&I)")},
         Qt::Key_I,
         vbIgnore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        int answer = 0;
        const QStringList shown = shownButtons(c.style, c.key, answer);
        EXPECT_EQ(shown.size(), c.buttons.size());
        for (const QString& text : c.buttons)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        EXPECT_EQ(answer, c.answer);
    }
}

namespace {

// A window that remembers what its code box held when it was last painted.
class PaintedWindow : public QWidget {
public:
    QLabel* code = new QLabel(QStringLiteral("A0009"), this);
    QString painted;

protected:
    void paintEvent(QPaintEvent*) override { painted = code->text(); }
};

}  // namespace

TEST(MsgBoxShown, TheWindowBehindIsPaintedAsItStandsBeforeTheBoxShows) {
    qunsetenv("ORV_MSGBOX_LOG");
    PaintedWindow window;
    window.resize(200, 80);
    window.show();
    QElapsedTimer t;
    t.start();
    while (window.painted.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(window.painted, QStringLiteral("A0009"));
    // A handler changes the window and opens a box before the event loop turns again.
    window.code->setText(QStringLiteral("B0001"));
    window.setEnabled(false);
    window.update();
    QString paintedWhenShown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        paintedWhenShown = window.painted;
        box->accept();
    });
    MsgBox(QStringLiteral("未登録です"), vbOKOnly | vbCritical, "t");
    EXPECT_EQ(paintedWhenShown, QStringLiteral("B0001"));
}

namespace {

// Where a shown box stands, its frame with it, beside the available area of its screen.
struct ShownBox {
    QRect frame, area;
    QString text;
};

ShownBox shownBox(const QString& prompt) {
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = {box->frameGeometry(), box->screen()->availableGeometry(), box->text()};
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox(prompt, vbOKOnly | vbCritical, QStringLiteral(" 情報の取得エラー"));
    return shown;
}

void expectCentredOn(const QRect& frame, const QPoint& centre) {
    EXPECT_LE(std::abs(frame.center().x() - centre.x()), 1) << frame.x();
    EXPECT_LE(std::abs(frame.center().y() - centre.y()), 1) << frame.y();
}

}  // namespace

// Every box opens whole on the screen: over the screen before the program has a window, over
// its window once there is one; a text many screens long shows its beginning and its end.
TEST(MsgBoxShown, OpensWholeOnTheScreenCentredOverItsWindowOrTheScreen) {
    qunsetenv("ORV_MSGBOX_LOG");
    const QString head = QStringLiteral("　　 2 行目の 「 出荷単価 」 1");
    const QString tail = QStringLiteral("0 は 範囲外の値です。");
    const QString longValue = head + QString(10000, u'0') + tail;
    const QString shortText = QStringLiteral("出荷情報の取得中に エラーが発生しました。");

    for (const QString& prompt : {shortText, longValue}) {
        const ShownBox box = shownBox(prompt);
        SCOPED_TRACE(box.text.size());
        EXPECT_TRUE(box.area.contains(box.frame)) << box.frame.height() << " high";
        expectCentredOn(box.frame, box.area.center());
    }
    // The value, a run wider than the box, starts a line of its own.
    const ShownBox cut = shownBox(longValue);
    EXPECT_TRUE(cut.text.startsWith(QStringLiteral("　　 2 行目の 「 出荷単価 」\n10")) &&
                cut.text.endsWith(QStringLiteral("は 範囲外の値です。")) &&
                cut.text.contains(QStringLiteral("…")))
        << cut.text.left(60).toStdString();

    // A window away from the screen's centre: the box opens over it.
    QWidget owner;
    const QRect area = owner.screen()->availableGeometry();
    owner.setGeometry(area.left() + 40, area.top() + 30, area.width() / 2, area.height() / 2);
    owner.show();
    owner.activateWindow();
    const ShownBox over = shownBox(shortText);
    EXPECT_TRUE(over.area.contains(over.frame));
    expectCentredOn(over.frame, owner.frameGeometry().center());
    const ShownBox overLong = shownBox(longValue);
    EXPECT_TRUE(overLong.area.contains(overLong.frame)) << overLong.frame.height() << " high";
}

// A line wider than the box may be breaks at its spaces, never inside a word (「書き換 / えられ
// ます」), each line within the label, which wraps none of them again.
TEST(MsgBoxShown, ALineWiderThanTheBoxBreaksAtItsSpaces) {
    qunsetenv("ORV_MSGBOX_LOG");
    const QString prompt = QStringLiteral(
        "フォルダ 「/opt/orvsys/exe」 は グループ 「staff」 の ユーザー 「walka2」 も "
        "書き換えられます。 そこ から 読み込む プログラム を 他の ユーザー が 置き換えられる "
        "ため、 起動 できません。 管理者 に 連絡 して下さい。");
    QString shown;
    bool wraps = true;
    int widest = 0, room = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        wraps = label->wordWrap();
        room = label->contentsRect().width();
        for (const QString& line : shown.split(u'\n'))
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox(prompt, vbOKOnly | vbCritical, QStringLiteral("起動できません"));
    EXPECT_GT(shown.count(u'\n'), 0) << "the text is wider than a box may be";
    // Joined again at the spaces the breaks took, the lines give the text back.
    EXPECT_EQ(QString(shown).replace(u'\n', u' '), prompt);
    EXPECT_FALSE(wraps);
    EXPECT_LE(widest, room);
}
