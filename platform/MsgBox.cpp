#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/BoxClosingKeys.h"
#include "platform/LockedInput.h"
#include "platform/QuitSignals.h"
#include "platform/TextWrap.h"
#include "platform/WindowPlace.h"

namespace {

struct ButtonSet {
    const char* word;
    std::vector<int> answers;  // in display order
};

ButtonSet buttonSet(int buttons) {
    switch (buttons & 7) {
        case vbOKCancel:
            return {"okcancel", {vbOK, vbCancel}};
        case vbAbortRetryIgnore:
            return {"abortretryignore", {vbAbort, vbRetry, vbIgnore}};
        case vbYesNoCancel:
            return {"yesnocancel", {vbYes, vbNo, vbCancel}};
        case vbYesNo:
            return {"yesno", {vbYes, vbNo}};
        case vbRetryCancel:
            return {"retrycancel", {vbRetry, vbCancel}};
        default:
            return {"ok", {vbOK}};
    }
}

const char* iconWord(int buttons) {
    switch (buttons & 0x70) {
        case vbCritical:
            return "critical";
        case vbQuestion:
            return "question";
        case vbExclamation:
            return "exclamation";
        case vbInformation:
            return "information";
        default:
            return "none";
    }
}

// While the program ends on a signal no box waits: each takes the answer that leaves things as
// they are (Cancel, else No, else Abort), or its only button.
int endingAnswer(int buttons) {
    const ButtonSet set = buttonSet(buttons);
    for (int kept : {vbCancel, vbNo, vbAbort})
        for (int a : set.answers)
            if (a == kept) return a;
    return vbOK;
}

int defaultAnswer(int buttons) {
    const ButtonSet set = buttonSet(buttons);
    const size_t index = static_cast<size_t>((buttons & 0x300) >> 8);
    return index < set.answers.size() ? set.answers[index] : set.answers.front();
}

QString answerWord(int answer) {
    switch (answer) {
        case vbOK:
            return QStringLiteral("ok");
        case vbCancel:
            return QStringLiteral("cancel");
        case vbAbort:
            return QStringLiteral("abort");
        case vbRetry:
            return QStringLiteral("retry");
        case vbIgnore:
            return QStringLiteral("ignore");
        case vbYes:
            return QStringLiteral("yes");
        case vbNo:
            return QStringLiteral("no");
        default:
            return QString();
    }
}

int answerFromWord(const QString& word) {
    for (int a = vbOK; a <= vbNo; ++a)
        if (answerWord(a) == word) return a;
    return 0;
}

struct AnswerQueue {
    QString source;
    int next = 0;
};

AnswerQueue& answerQueue() {
    static AnswerQueue q;
    return q;
}

// The next scripted answer, if it is one of the box's buttons; else the default.
int scriptedAnswer(int buttons) {
    AnswerQueue& q = answerQueue();
    const QString source = qEnvironmentVariable("ORV_MSGBOX_ANSWERS");
    if (source != q.source) {
        q.source = source;
        q.next = 0;
    }
    const QStringList words = source.split(u',', Qt::SkipEmptyParts);
    if (q.next >= words.size()) return defaultAnswer(buttons);
    const int answer = answerFromWord(words.at(q.next++).trimmed().toLower());
    const ButtonSet set = buttonSet(buttons);
    for (int a : set.answers)
        if (a == answer) return a;
    return defaultAnswer(buttons);
}

void appendLog(const QString& path, const QString& title, const QString& text, int buttons,
               int answer) {
    QJsonObject line;
    line[QStringLiteral("title")] = title;
    line[QStringLiteral("text")] = text;
    line[QStringLiteral("icon")] = QString::fromLatin1(iconWord(buttons));
    line[QStringLiteral("buttons")] = QString::fromLatin1(buttonSet(buttons).word);
    line[QStringLiteral("answer")] = answerWord(answer);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    file.write("\n");
}

QMessageBox::Icon qtIcon(int buttons) {
    switch (buttons & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton qtButton(int answer) {
    switch (answer) {
        case vbOK:
            return QMessageBox::Ok;
        case vbCancel:
            return QMessageBox::Cancel;
        case vbAbort:
            return QMessageBox::Abort;
        case vbRetry:
            return QMessageBox::Retry;
        case vbIgnore:
            return QMessageBox::Ignore;
        case vbYes:
            return QMessageBox::Yes;
        default:
            return QMessageBox::No;
    }
}

// The texts a Japanese desktop gives the buttons, with their access keys.
QString buttonText(int answer) {
    switch (answer) {
        case vbOK:
            return QStringLiteral("OK");
        case vbCancel:
            return QStringLiteral("キャンセル");
        case vbAbort:
            return QStringLiteral("中止(&A)");
        case vbRetry:
            return QStringLiteral("再試行(&R)");
        case vbIgnore:
            return QStringLiteral("無視(&I)");
        case vbYes:
            return QStringLiteral("はい(&Y)");
        default:
            return QStringLiteral("いいえ(&N)");
    }
}

// The box runs its own event loop; the windows behind it are painted first as they stand now,
// so none shows a state that the handler opening the box has already changed.
void paintWindowsBehind() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized()) w->repaint();
}

// The window a box belongs to: the active one, else the dialog the program waits on (between
// two boxes no window is active), else a shown window of the program; none before the
// program's first window shows.
const QWidget* ownerWindow() {
    if (const QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    const QWidget* shown = nullptr;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            shown = w;
    return shown;
}

// The width of a piece of the box's text as its label draws it.
TextWrap::Width drawnWidth(const QFontMetrics& metrics) {
    return [metrics](const QString& piece) { return metrics.horizontalAdvance(piece); };
}

// A box opens whole on the screen, centred over its window, or over the screen before there
// is one. A line wider than the box may be breaks at a space between words; a text too long for
// the screen's height shows its first and its last lines, which name the value and what is
// wrong with it. The log keeps the text whole.
class PlacedBox : public QMessageBox {
public:
    PlacedBox(QMessageBox::Icon icon, const QString& title, const QString& text)
        : QMessageBox(icon, title, text), m_text(text), m_owner(ownerWindow()) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text
        breakAtSpaces();
        keepToScreen();
        WindowPlace::CentreOver(this, m_owner);
    }

private:
    // Nine tenths of the screen less the window manager's frame: before the program's first
    // window shows, the frame is not known yet and the tenth makes room for it.
    QSize room() const {
        const QScreen* shownOn = m_owner ? m_owner->screen() : screen();
        return shownOn->availableGeometry().size().shrunkBy(WindowPlace::FrameOf(this)) * 9 / 10;
    }
    // The lines of the text, all of them if there are no more than `rows`, else the first and
    // the last with "…" between.
    QString kept(qsizetype rows) const {
        if (m_lines.size() <= rows) return m_lines.join(u'\n');
        const qsizetype head = qMax<qsizetype>(1, rows / 2);
        const qsizetype tail = qMax<qsizetype>(1, rows - head - 1);
        return (m_lines.mid(0, head) + QStringList{QStringLiteral("…")} +
                m_lines.mid(m_lines.size() - tail))
            .join(u'\n');
    }
    // The width the label gives its text.
    static int textRoom(const QLabel* label) {
        return label->contentsRect().width() - qMax(0, label->indent()) - 2 * label->margin();
    }
    // A line wider than the box may be is wrapped by the label, which breaks Japanese between
    // any two characters, inside words: the lines are broken at their spaces instead, each no
    // wider than the label's room, so that the label wraps none of them again.
    void breakAtSpaces() {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label) return;
        const QFontMetrics metrics = label->fontMetrics();
        layout()->activate();
        int room = textRoom(label);
        for (int tries = 0; tries < 4 && label->wordWrap() && room > 0; ++tries) {
            m_lines = TextWrap::lines(m_text, room, drawnWidth(metrics));
            setText(m_lines.join(u'\n'));  // the box sizes itself again
            layout()->activate();
            room = qMin(room - metrics.averageCharWidth(), textRoom(label));
        }
    }
    void keepToScreen() {
        const QSize fits = room();
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || (width() <= fits.width() && height() <= fits.height())) return;
        layout()->activate();
        const QFontMetrics metrics = label->fontMetrics();
        const int across = qMin(textRoom(label), fits.width() - (width() - textRoom(label)));
        m_lines = TextWrap::lines(m_text, qMax(1, across), drawnWidth(metrics));
        qsizetype rows = (fits.height() - (height() - label->height())) / metrics.lineSpacing();
        rows = qMax<qsizetype>(1, rows);
        setText(kept(rows));  // the box sizes itself again
        while (height() > fits.height() && rows > 1) {
            rows = qMax<qsizetype>(1, qMin(rows - 1, rows * fits.height() / height()));
            setText(kept(rows));
        }
    }

    QString m_text;
    QPointer<const QWidget> m_owner;  // may close while the box is open
    QStringList m_lines;
};

MsgBoxAside& asideSlot() {
    static MsgBoxAside aside;
    return aside;
}

// Brings back what the aside moved out of the way, however the box ends.
class AsideWhileOpen {
public:
    AsideWhileOpen() {
        if (const MsgBoxAside aside = asideSlot()) m_back = aside();
    }
    ~AsideWhileOpen() {
        if (m_back) m_back();
    }
    AsideWhileOpen(const AsideWhileOpen&) = delete;
    AsideWhileOpen& operator=(const AsideWhileOpen&) = delete;

private:
    std::function<void()> m_back;
};

int showBox(const QString& prompt, int buttons, const QString& title, int ending) {
    // What the user did to a locked window while the step blocked acts after the box, in turn.
    if (LockedInput* held = LockedInput::existing()) held->takeArrived();
    const AsideWhileOpen aside;
    paintWindowsBehind();
    PlacedBox box(qtIcon(buttons), title, MsgBoxDisplayText(prompt));
    // Plain text always: a scanned "<b>" in a message stays as it was typed.
    box.setTextFormat(Qt::PlainText);
    const ButtonSet set = buttonSet(buttons);
    QList<QPair<QAbstractButton*, int>> map;
    for (int a : set.answers) {
        QAbstractButton* button = box.addButton(qtButton(a));
        button->setText(buttonText(a));
        map.append({button, a});
    }
    const int def = defaultAnswer(buttons);
    for (const auto& [button, answer] : map)
        if (answer == def) box.setDefaultButton(static_cast<QPushButton*>(button));
    BoxClosingKeys::install();
    box.exec();
    if (QuitSignals::received()) return ending;  // closed by the program's end
    for (const auto& [button, answer] : map)
        if (box.clickedButton() == button) return answer;
    // Closed without a button: Cancel where there is one, else the default.
    for (int a : set.answers)
        if (a == vbCancel) return a;
    return def;
}

MsgBoxKeeper& keeperSlot() {
    static MsgBoxKeeper keeper;
    return keeper;
}

}  // namespace

namespace {
MsgBoxOnce*& onceScope() {
    static MsgBoxOnce* scope = nullptr;
    return scope;
}
}  // namespace

MsgBoxOnce::MsgBoxOnce() : m_outer(std::exchange(onceScope(), this)) {}

MsgBoxOnce::~MsgBoxOnce() { onceScope() = m_outer; }

// Whether the open scope has already shown this notice; records it when not.
bool MsgBoxShownOnce(const QString& prompt, int buttons, const QString& title) {
    MsgBoxOnce* scope = onceScope();
    if (!scope || (buttons & 7) != vbOKOnly) return false;
    const QString key = title + QChar(0) + prompt;
    if (scope->m_shown.contains(key)) return true;
    scope->m_shown.insert(key);
    return false;
}

MsgBoxAside MsgBoxSetAside(MsgBoxAside aside) {
    return std::exchange(asideSlot(), std::move(aside));
}

MsgBoxKeeper MsgBoxSetKeeper(MsgBoxKeeper keeper) {
    return std::exchange(keeperSlot(), std::move(keeper));
}

namespace {

// Nobody reads a box on the way out: the log keeps it with its answer, else the error output
// does, so a scan refused meanwhile stays named.
int answeredAtTheEnd(const QString& prompt, int buttons, const QString& title, int answer) {
    const QString log = qEnvironmentVariable("ORV_MSGBOX_LOG");
    if (!log.isEmpty())
        appendLog(log, title, prompt, buttons, answer);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
    return answer;
}

int ask(const QString& prompt, int buttons, const QString& title, int ending) {
    if (QuitSignals::received()) return answeredAtTheEnd(prompt, buttons, title, ending);
    // A copy: the keeper may set another one while it runs.
    if (const MsgBoxKeeper keeper = keeperSlot(); keeper && keeper(prompt, buttons, title))
        return defaultAnswer(buttons);
    if (MsgBoxShownOnce(prompt, buttons, title)) return vbOK;
    const QString log = qEnvironmentVariable("ORV_MSGBOX_LOG");
    if (!log.isEmpty()) {
        const int answer = scriptedAnswer(buttons);
        appendLog(log, title, prompt, buttons, answer);
        return answer;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
        return defaultAnswer(buttons);
    }
    return showBox(prompt, buttons, title, ending);
}

}  // namespace

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    return ask(prompt, buttons, title, endingAnswer(buttons));
}

int MsgBoxStoreQuestion(const QString& prompt, int buttons, const QString& title) {
    return ask(prompt, buttons, title, vbNo);
}

QString MsgBoxDisplayText(const QString& prompt) {
    QString text = prompt;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void MsgBoxResetAnswers() {
    answerQueue().source.clear();
    answerQueue().next = 0;
}
