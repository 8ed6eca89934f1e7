/*
 * Runs a line-based script, named by ORV_UI_SCRIPT, that drives the program's widgets as a user
 * would with wait, keys, click, set, check and choose lines. step tries one line at a time. A line
 * whose control is missing or disabled, or that comes while the program is busy, is retried on
 * widget events (through an application-wide event filter) and on the key queue draining, until
 * m_deadline fires. A line moves on by queuing the next step before its action runs, so a modal
 * dialog's loop inside the action still carries the script on. finish emits done once and ends
 * further stepping.
 */
#include "platform/UiScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>
#include <cstdio>

#include "platform/KeyQueue.h"
#include "platform/OtherProgramWait.h"
#include "platform/SendKeys.h"

namespace {

// First word and the rest of a line.
QString headOf(const QString& text, QString* rest) {
    // The text is split at the first ASCII space: "set name hello world" gives "set" and rest
    // "name hello world", which splits again into "name" and "hello world".
    const QString t = text.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        rest->clear();
        return t;
    }
    *rest = t.mid(space + 1);
    return t.left(space);
}

void clickWidget(QWidget* w) {
    // A mouse click moves the focus first, as for a user.
    if (w->focusPolicy() & Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
    // A button goes through click(), which toggles and emits as a real click would; any other
    // widget gets a synthetic press and release at its centre.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return;
    }
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(centre);
    QPointer<QWidget> guard(w);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The press may destroy the widget (closing its window, say); the guard keeps the release from
    // going to a deleted object.
    if (!guard) return;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(guard, &release);
}

// Text entered as if typed: the box gets the focus, its text is selected and replaced, so
// its edit handlers and its length limit apply.
bool typeInto(QWidget* w, const QString& text) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->selectAll();
        // With empty text the selection is deleted with del() rather than by inserting nothing.
        if (text.isEmpty())
            edit->del();
        else
            edit->insert(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable combo is typed into through its line edit; otherwise the text must match an
        // item, by findText's default exact, case-sensitive match.
        if (combo->isEditable() && combo->lineEdit()) return typeInto(combo->lineEdit(), text);
        const int index = combo->findText(text);
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
        // emitted here for the handlers that listen to it.
        emit combo->activated(index);
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        edit->selectAll();
        edit->insertPlainText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        edit->selectAll();
        edit->insertPlainText(text);
        return true;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        // Delete clears the selected text, then each character is sent as its own key press, so
        // the spin box's validator judges the input as it is typed.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(spin, &del);
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(spin, &key);
        }
        return true;
    }
    return false;
}

}  // namespace

bool UiScript::startFromEnvironment() {
    const QString path = qEnvironmentVariable("ORV_UI_SCRIPT");
    // With no variable set there is no script and start-up goes on; only an unreadable file
    // reports false.
    if (path.isEmpty()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "UI script: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Parented to qApp, the script lives as long as the application; start only queues the first
    // step.
    auto* script = new UiScript(lines, qApp);
    script->start();
    return true;
}

UiScript::UiScript(const QStringList& lines, QObject* parent) : QObject(parent) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        // Blank and '#' lines are dropped. m_lineNumbers keeps each kept line's 1-based number in
        // the file, in step with m_lines; for "# c", "", "click ok" that is m_lines ["click ok"]
        // and numbers [3].
        if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
        m_lines << t;
        m_lineNumbers << i + 1;
    }
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &UiScript::timedOut);
    // busy() counts pending keys, so a drained queue may let a waiting line go.
    connect(&KeyQueue::instance(), &KeyQueue::drained, this, &UiScript::scheduleRetry);
}

void UiScript::start() { QTimer::singleShot(0, this, &UiScript::step); }

QWidget* UiScript::targetWindow() {
    // A modal dialog comes first, so script lines address the window in front.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Without a window manager no window may count as active: take the last shown one.
    QWidget* last = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        // A visible modal top-level wins at once; otherwise the last visible one in
        // topLevelWidgets order is taken.
        if (w->isModal()) return w;
        last = w;
    }
    return last;
}

QWidget* UiScript::findControl(QWidget* window, const QString& name) {
    if (!window) return nullptr;
    if (window->objectName() == name) return window;
    if (auto* w = window->findChild<QWidget*>(name)) return w;
    // Only after the plain name fails, "field(2)" is looked up as a child named "field_2".
    static const QRegularExpression array(QStringLiteral("^(.+)\\((\\d+)\\)$"));
    const auto m = array.match(name);
    if (m.hasMatch())
        return window->findChild<QWidget*>(m.captured(1) + QLatin1Char('_') + m.captured(2));
    return nullptr;
}

bool UiScript::eventFilter(QObject*, QEvent* event) {
    // These events may make an awaited control appear or become enabled. Returning false lets
    // every event through unchanged.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ShowToParent:
        case QEvent::EnabledChange:
        case QEvent::WindowActivate:
        case QEvent::ChildAdded:
        case QEvent::Polish:
            scheduleRetry();
            break;
        default:
            break;
    }
    return false;
}

void UiScript::scheduleRetry() {
    // m_retryQueued collapses a burst of events into one queued step. Calls from act or from the
    // drained signal while no line waits do nothing.
    if (!m_waiting || m_retryQueued) return;
    m_retryQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_retryQueued = false;
        if (m_waiting) step();
    });
}

void UiScript::timedOut() {
    if (!m_waiting) return;
    QString why = QStringLiteral("the program stayed busy");
    // Past the last line, only that line's keys can still be pending; if they still are, the last
    // line fails, otherwise the script ends well.
    if (m_next >= m_lines.size()) {  // past the last line only its keys can still wait
        if (KeysPending())
            fail(why, m_next - 1);
        else
            finish();
        return;
    }
    // One last try at the time limit; a line still not done fails with tryLine's reason, or with
    // "stayed busy" if the program never became idle.
    if (busy() || tryLine(m_lines[m_next], &why) != Outcome::Done) fail(why, m_next);
}

void UiScript::step() {
    // The script ends once the keys of its last line have gone out.
    if (m_finished || (m_next >= m_lines.size() && !KeysPending())) {
        finish();
        return;
    }
    // A step that comes up while a line's action still runs (the action let events through
    // without opening a dialog of its own) waits for that action to end, as a user's click
    // would wait for the busy program.
    const QString line = m_lines.value(m_next);
    QString why;
    // While busy, the line is not even tried; it counts as not yet done.
    const Outcome outcome = busy() ? Outcome::NotYet : tryLine(line, &why);
    if (outcome == Outcome::Failed) {
        fail(why, m_next);
        return;
    }
    if (outcome == Outcome::NotYet) {
        // The filter and deadline start only on the first miss, so later retries keep the same
        // deadline, and the limit spans the whole wait for a line rather than each retry.
        if (!m_waiting) {
            m_waiting = true;
            qApp->installEventFilter(this);
            m_deadline.start(m_timeoutMs);
        }
        return;
    }
    // tryLine has already moved on and queued the next step.
}

UiScript::Outcome UiScript::tryLine(const QString& line, QString* why) {
    QString rest;
    const QString verb = headOf(line, &rest).toLower();

    // Leaves the waiting state, moves to the next line and queues its step after delayMs.
    auto advance = [this](int delayMs) {
        if (m_waiting) {
            m_waiting = false;
            qApp->removeEventFilter(this);
            m_deadline.stop();
        }
        ++m_next;
        // Queued before the action: a button that opens a modal dialog runs the dialog's
        // loop inside the action, and the script goes on from there.
        QTimer::singleShot(delayMs, this, &UiScript::step);
    };

    if (verb == QLatin1String("wait")) {
        bool ok = false;
        const int ms = rest.toInt(&ok);
        // "wait 500" moves on with a 500 ms delay and no action; a negative or non-numeric value
        // fails the script.
        if (!ok || ms < 0) {
            *why = QStringLiteral("bad wait");
            return Outcome::Failed;
        }
        advance(ms);
        return Outcome::Done;
    }
    if (verb == QLatin1String("keys")) {
        // The keys are checked before anything moves on, so a bad keys line fails on its own
        // number.
        if (!ParseKeys(rest)) {
            *why = QStringLiteral("bad keys");
            return Outcome::Failed;
        }
        advance(0);
        act([&] { SendKeys(rest); });
        return Outcome::Done;
    }

    QString argument;
    const QString name = headOf(rest, &argument);
    if (name.isEmpty()) {
        *why = QStringLiteral("no control named");
        return Outcome::Failed;
    }
    // Only verbs after wait and keys need a control; a missing or disabled one means not yet done,
    // and the line is retried rather than failed.
    QWidget* control = findControl(targetWindow(), name);
    if (!control || !control->isEnabled()) {
        *why = control ? QStringLiteral("control disabled") : QStringLiteral("no such control");
        return Outcome::NotYet;
    }
    // Lets the check below notice a control that its own action destroyed.
    QPointer<QWidget> guard(control);

    if (verb == QLatin1String("click")) {
        advance(0);
        act([&] { clickWidget(control); });
        return Outcome::Done;
    }
    if (verb == QLatin1String("set")) {
        const bool typable =
            qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
            qobject_cast<QAbstractSpinBox*>(control);
        if (!typable) {
            *why = QStringLiteral("not a text control");
            return Outcome::Failed;
        }
        advance(0);
        bool typed = true;
        act([&] { typed = typeInto(control, argument); });
        // advance has already moved m_next, so the failing line is m_next - 1.
        if (!typed) fail(QStringLiteral("text not taken"), m_next - 1);
        return Outcome::Done;
    }
    if (verb == QLatin1String("check")) {
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button || !button->isCheckable() ||
            (argument != QLatin1String("0") && argument != QLatin1String("1"))) {
            *why = QStringLiteral("not a check");
            return Outcome::Failed;
        }
        const bool want = argument == QLatin1String("1");
        advance(0);
        act([&] {
            if (button->isChecked() != want) button->click();
        });
        // The state is checked after the action, and only if the button still exists.
        if (guard && button->isChecked() != want)
            fail(QStringLiteral("state not taken"), m_next - 1);
        return Outcome::Done;
    }
    if (verb == QLatin1String("choose")) {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const int index = combo->findText(argument);
            if (index < 0) {
                *why = QStringLiteral("no such item");
                return Outcome::Failed;
            }
            advance(0);
            act([&] {
                // As in typeInto, activated is emitted by hand so that handlers for a user's
                // choice run.
                combo->setCurrentIndex(index);
                emit combo->activated(index);
            });
            return Outcome::Done;
        }
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            const auto items = list->findItems(argument, Qt::MatchExactly);
            if (items.isEmpty()) {
                *why = QStringLiteral("no such item");
                return Outcome::Failed;
            }
            advance(0);
            act([&] {
                list->setCurrentItem(items.first());
                // itemClicked is emitted as a user's click on the item would emit it.
                emit list->itemClicked(items.first());
            });
            return Outcome::Done;
        }
        *why = QStringLiteral("not a list");
        return Outcome::Failed;
    }
    *why = QStringLiteral("unknown command");
    return Outcome::Failed;
}

void UiScript::act(const std::function<void()>& action) {
    // m_acting is a stack because actions may nest inside dialog loops. It records the modal
    // widget active when the action began; busy() compares it with the one active now.
    m_acting.append(QApplication::activeModalWidget());
    action();
    m_acting.removeLast();
    // The action may have made a waiting line possible, so a retry is queued if a line waits.
    scheduleRetry();
}

bool UiScript::busy() const {
    if (KeysPending()) return true;  // the keys of a line go out before the next line runs
    if (OtherProgramWait::waiting()) return true;  // as a user's click waits for it
    // A step queued inside an action's own dialog sees a different modal widget and goes on. One
    // that comes while the same modal (or none, nullptr against nullptr) is still active means the
    // action is running without a dialog, so the line waits.
    return !m_acting.isEmpty() && QApplication::activeModalWidget() == m_acting.last();
}

void UiScript::fail(const QString& why, int index) {
    if (m_finished) return;
    m_failure = QStringLiteral("UI script line %1 failed (%2): %3")
                    .arg(m_lineNumbers.value(index))
                    .arg(why, m_lines.value(index));
    std::fprintf(stderr, "%s\n", m_failure.toLocal8Bit().constData());
    std::fflush(stderr);
    m_failed = true;
    finish();
}

void UiScript::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_waiting) {
        m_waiting = false;
        qApp->removeEventFilter(this);
    }
    m_deadline.stop();
    // m_next is set past the last line, so any step still queued finds the script finished.
    m_next = int(m_lines.size());
    // done reports true only when no line failed.
    emit done(!m_failed);
}
