#include "platform/LockedInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "platform/MsgBox.h"
#include "platform/OtherProgramWait.h"
#include "platform/ScanDispatcher.h"
#include "platform/SpreadGrid.h"

namespace {

QPointer<LockedInput>& program() {
    static QPointer<LockedInput> queue;
    return queue;
}

bool isKey(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// Mouse input that acts where it is made: buttons, a drag's moves, the wheel.
bool isPointer(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        default:
            return false;
    }
}

// A click, a wheel turn or a key from the window system; a program's own events are never
// spontaneous.
bool isUserInput(const QEvent* event) {
    return event->spontaneous() && (isPointer(event) || isKey(event));
}

// The window manager asks the window to close (its × or Alt+F4).
bool isCloseRequest(const QEvent* event) {
    return event->spontaneous() && event->type() == QEvent::Close;
}

// Input that acts on a place only when it lands on the same thing; a release or a drag's move
// goes to the control its press went to whatever its place.
bool needsPlace(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress ||
           event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Wheel;
}

// Taken as a plain key, so that no shortcut acts on it now.
bool keptFromShortcuts(QEvent* event) {
    event->accept();
    return true;
}

bool dropped(QEvent* event) {
    return event->type() == QEvent::ShortcutOverride ? keptFromShortcuts(event)
                                                     : isUserInput(event);
}

// Events after which a window may take input again, or a dialog opened over it may take the
// keys that wait.
bool mayFree(QEvent::Type type) {
    return type == QEvent::EnabledChange || type == QEvent::WindowUnblocked ||
           type == QEvent::Show || type == QEvent::WindowBlocked;
}

// The property of a button that acts on a grid's active row: the grid.
const char* const kActsOnRowOf = "orvActsOnActiveRowOf";

quint64& arrivals() {
    static quint64 count = 0;
    return count;
}

// A control, counting every part of a grid (its cells' editors, headers, bars) as the grid.
QWidget* controlOf(QWidget* w) {
    SpreadGrid* grid = SpreadGrid::of(w);
    return grid ? grid : w;
}

// The window system's own mouse event made anew, at `at` of the window.
class RemadeMouseEvent : public QMouseEvent {
public:
    RemadeMouseEvent(const QMouseEvent& e, const QPointF& at, const QPointF& global)
        : QMouseEvent(e.type(), at, at, global, e.button(), e.buttons(), e.modifiers(),
                      e.pointingDevice()) {
        QEvent::operator=(e);  // spontaneous, as the original
        setTimestamp(e.timestamp());
    }
};

class RemadeWheelEvent : public QWheelEvent {
public:
    RemadeWheelEvent(const QWheelEvent& e, const QPointF& at, const QPointF& global)
        : QWheelEvent(at, global, e.pixelDelta(), e.angleDelta(), e.buttons(), e.modifiers(),
                      e.phase(), e.inverted(), Qt::MouseEventNotSynthesized, e.pointingDevice()) {
        QEvent::operator=(e);
        setTimestamp(e.timestamp());
    }
};

// A copy of a mouse or wheel event shares its point with the pointing device, which each later
// event rewrites: a kept release would go where the last click went, so a button pressed after
// a click on a row missed its release and never acted. What goes is made anew from the places
// taken when the event came.
std::unique_ptr<QEvent> remade(const QEvent& kept, const QPointF& at, const QPointF& global) {
    if (kept.type() == QEvent::Wheel)
        return std::make_unique<RemadeWheelEvent>(static_cast<const QWheelEvent&>(kept), at,
                                                  global);
    return std::make_unique<RemadeMouseEvent>(static_cast<const QMouseEvent&>(kept), at, global);
}

bool isModifierKey(int key) {
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R ||
           key == Qt::Key_AltGr;
}

// The keys pressed among `events`, as the user typed them: 「ZZ02」、Enter.
QString typedText(const std::vector<std::unique_ptr<QEvent>>& events) {
    QStringList parts;
    QString run;  // characters typed one after another
    const auto endRun = [&] {
        if (!run.isEmpty()) parts << QStringLiteral("「%1」").arg(run);
        run.clear();
    };
    for (const auto& e : events) {
        if (e->type() != QEvent::KeyPress) continue;
        const auto* key = static_cast<const QKeyEvent*>(e.get());
        if (isModifierKey(key->key())) continue;  // named with the key it went with
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            run += text;
            continue;
        }
        endRun();
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                parts << QStringLiteral("Enter");
                break;
            case Qt::Key_Escape:
                parts << QStringLiteral("Esc");
                break;
            default:
                parts << QKeySequence(key->keyCombination()).toString(QKeySequence::NativeText);
        }
    }
    endRun();
    return parts.join(QStringLiteral("、"));
}

}  // namespace

LockedInput::LockedInput(QObject* parent) : QObject(parent) {}

LockedInput& LockedInput::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    if (!program()) program() = new LockedInput(qApp);
    return *program();
}

LockedInput* LockedInput::existing() { return program(); }

quint64 LockedInput::NextArrival() { return ++arrivals(); }

bool LockedInput::waitsBefore(quint64 arrival) const {
    return !m_events.empty() && m_events.front().arrival < arrival;
}

void LockedInput::ActsOnActiveRow(QWidget* control, SpreadGrid* grid) {
    control->setProperty(kActsOnRowOf, QVariant::fromValue(static_cast<QObject*>(grid)));
    QObject::connect(grid, &QObject::destroyed, control,
                     [control] { control->setProperty(kActsOnRowOf, QVariant()); });
}

// While a step blocked, the window system kept what the user did; once a box is up the window
// under it would take none of that.
void LockedInput::takeArrived() {
    if (!m_locked || !m_window || QApplication::activeModalWidget() != nullptr) return;
    QCoreApplication::processEvents();
}

// The window system sends keys to the window that had its focus when they were typed: after a
// click on the locked window, that is still the dialog whose step blocked, closed or disabled
// by the time they are read. The click took the focus from it: the keys follow the click.
bool LockedInput::followsWaitingClick(QObject* receiver, const QEvent* event) const {
    if (!isKey(event) || !event->spontaneous() || !receiver->isWindowType()) return false;
    const bool afterClick = std::any_of(m_events.begin(), m_events.end(), [](const Waiting& w) {
        return w.event->type() == QEvent::MouseButtonPress;
    });
    if (!afterClick) return false;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == receiver)
            return top != m_window && (!top->isVisible() || !top->isEnabled());
    return false;
}

bool LockedInput::takes(QObject* receiver, QEvent* event) {
    LockedInput* queue = program();
    return queue && queue->take(receiver, event);
}

bool LockedInput::take(QObject* receiver, QEvent* event) {
    // On the way out the window system's input goes nowhere.
    if (m_ended) return receiver->isWindowType() && dropped(event);
    if (!m_window || (!m_locked && m_events.empty()) || event == m_delivering) return false;
    // The window system hands input to the window first, which passes it on.
    if (receiver != m_window->windowHandle() && !followsWaitingClick(receiver, event)) return false;
    if (event->type() == QEvent::ShortcutOverride) return keptFromShortcuts(event);  // key later
    if (!isUserInput(event) && !isCloseRequest(event)) return false;
    // Where it lands is judged now, on what the window shows.
    m_events.push_back(
        Waiting{std::unique_ptr<QEvent>(event->clone()), aimOf(event), NextArrival()});
    return true;
}

LockedInput::Aim LockedInput::aimOf(const QEvent* event) const {
    Aim aim;
    if (!isPointer(event)) return aim;
    aim.placed = true;
    const auto* pointer = static_cast<const QSinglePointEvent*>(event);
    aim.at = pointer->position().toPoint();
    aim.global = pointer->globalPosition() - (pointer->position() - QPointF(aim.at));
    QWidget* under = m_window->childAt(aim.at);
    if (under == nullptr) under = m_window;
    aim.control = controlOf(under);
    if (auto* rowOf = qobject_cast<SpreadGrid*>(under->property(kActsOnRowOf).value<QObject*>());
        rowOf && needsPlace(event)) {
        const SpreadGrid::PaintedRow shown = rowOf->PaintedActiveRow();
        aim.rowOf = rowOf;
        aim.activeRow = shown.row;
        aim.activeKey = shown.key;
        // A row of the grid clicked before it and still waiting is the one chosen.
        if (const Aim* chosen = waitingRowClick(rowOf)) {
            aim.activeRow = chosen->row;
            aim.activeKey = chosen->key;
        }
    }
    SpreadGrid* grid = SpreadGrid::of(under);
    if (grid == nullptr || event->type() == QEvent::Wheel) return aim;
    QWidget* viewport = grid->viewport();
    QHeaderView* rowHeader = grid->verticalHeader();
    // A row number selects its row as a cell does: it is aimed at that row's record too.
    if (under == rowHeader || rowHeader->isAncestorOf(under)) {
        const QPoint inHeader = rowHeader->viewport()->mapFrom(m_window, aim.at);
        const int section = rowHeader->logicalIndexAt(inHeader.y());
        if (section < 0) return aim;
        aim.grid = grid;
        aim.row = section + 1;
        aim.key = grid->RowKey(aim.row);
        aim.inCell = {inHeader.x(), inHeader.y() - rowHeader->sectionViewportPosition(section)};
        const int y = viewport->mapFrom(m_window, aim.at).y();
        if (const SpreadGrid::PaintedRow* seen = grid->PaintedRowAt(y)) {
            aim.row = seen->row;
            aim.key = seen->key;
            aim.inCell.setY(y - seen->top);
        }
        return aim;
    }
    if (under != viewport && !viewport->isAncestorOf(under)) return aim;  // a header or a bar
    const QPoint inView = viewport->mapFrom(m_window, aim.at);
    const QModelIndex cell = grid->indexAt(inView);
    if (!cell.isValid()) return aim;
    aim.grid = grid;
    aim.row = cell.row() + 1;
    aim.col = cell.column() + 1;
    aim.key = grid->RowKey(aim.row);
    aim.inCell = inView - grid->visualRect(cell).topLeft();
    // The row the screen showed there: the rows may have moved since (a scan added its row
    // while the click waited in the window system's queue).
    if (const SpreadGrid::PaintedRow* seen = grid->PaintedRowAt(inView.y())) {
        aim.row = seen->row;
        aim.key = seen->key;
        aim.inCell.setY(inView.y() - seen->top);
    }
    return aim;
}

// The last waiting press on a row of `grid`, which makes that row the active one.
const LockedInput::Aim* LockedInput::waitingRowClick(const SpreadGrid* grid) const {
    for (auto w = m_events.rbegin(); w != m_events.rend(); ++w)
        if (needsPlace(w->event.get()) && w->aim.grid == grid && w->aim.row > 0) return &w->aim;
    return nullptr;
}

// Where the input aimed by `aim` lands now, in the window; false when what it was made on is
// not there any more.
bool LockedInput::placeNow(const Aim& aim, QPoint* at) const {
    *at = aim.at;
    if (!aim.placed) return true;
    if (aim.row == 0) {
        QWidget* under = m_window->childAt(aim.at);
        if (!aim.control || controlOf(under ? under : m_window.data()) != aim.control) return false;
        return !aim.rowOf || activeRowNow(aim);
    }
    SpreadGrid* grid = aim.grid;
    if (grid == nullptr || !grid->isVisible()) return false;
    const int row = grid->RowOfKey(aim.key, aim.row);
    if (row == 0) return false;
    if (aim.col == 0) return rowHeaderPlaceNow(aim, row, at);
    const QModelIndex cell = grid->model()->index(row - 1, aim.col - 1);
    const QRect inside = grid->viewport()->rect();
    if (!inside.contains(grid->visualRect(cell).topLeft() + aim.inCell)) grid->scrollTo(cell);
    const QRect r = grid->visualRect(cell);
    const QPoint inView(std::clamp(r.left() + aim.inCell.x(), r.left(), r.right()),
                        std::clamp(r.top() + aim.inCell.y(), r.top(), r.bottom()));
    if (r.isEmpty() || !inside.contains(inView)) return false;
    *at = grid->viewport()->mapTo(m_window, inView);
    QWidget* under = m_window->childAt(*at);
    return under && SpreadGrid::of(under) == grid;
}

// The row that was active when the button was clicked is the active one, moved there as the
// user would; false when its record has gone.
bool LockedInput::activeRowNow(const Aim& aim) const {
    SpreadGrid* grid = aim.rowOf;
    if (grid == nullptr || !grid->isVisible()) return false;
    // No row was active: the click acts only while none is.
    if (aim.activeKey.isEmpty()) return grid->RowKey(grid->ActiveRow()).isEmpty();
    const int row = grid->RowOfKey(aim.activeKey, aim.activeRow);
    return row > 0 && grid->MoveActiveRow(row);
}

// Where a press on the row number of the record now at `row` lands, in the window.
bool LockedInput::rowHeaderPlaceNow(const Aim& aim, int row, QPoint* at) const {
    SpreadGrid* grid = aim.grid;
    QHeaderView* rowHeader = grid->verticalHeader();
    if (!rowHeader->isVisible()) return false;
    const QRect inside = rowHeader->viewport()->rect();
    const auto inHeader = [&] {
        const int top = rowHeader->sectionViewportPosition(row - 1);
        const int bottom = top + rowHeader->sectionSize(row - 1) - 1;
        return QPoint(aim.inCell.x(), std::clamp(top + aim.inCell.y(), top, std::max(top, bottom)));
    };
    if (!inside.contains(inHeader())) grid->scrollTo(grid->model()->index(row - 1, 0));
    const QPoint now = inHeader();
    if (!inside.contains(now)) return false;
    *at = rowHeader->viewport()->mapTo(m_window, now);
    QWidget* under = m_window->childAt(*at);
    return under && SpreadGrid::of(under) == grid;
}

// The waiting event as it is to go now (moved to where its target stands), or nullptr when
// its target has gone; the waiting entry keeps it then.
std::unique_ptr<QEvent> LockedInput::placed(Waiting& w) const {
    if (!w.aim.placed) return std::move(w.event);  // a key or a close request
    QPoint at;
    if (!placeNow(w.aim, &at)) {
        if (needsPlace(w.event.get())) return nullptr;
        at = w.aim.at;  // a release goes where its press went
    }
    return remade(*w.event, QPointF(at), w.aim.global + QPointF(at - w.aim.at));
}

// The window that the waiting `event` goes to now, or nullptr while it waits.
QObject* LockedInput::targetNow(const QEvent* event) const {
    if (m_delivering == nullptr) return canDeliver() ? m_window->windowHandle() : nullptr;
    // Input that waited has opened a dialog: the keys behind it go there, the rest waits for
    // it to close.
    if (!isKey(event)) return nullptr;
    QWidget* modal = openedDialog();
    // Keys go where the dialog puts its focus, once it has the keyboard.
    return modal && modal->isActiveWindow() ? modal->windowHandle() : nullptr;
}

// The modal dialog over the window, while waiting input that opened it is on its way.
QWidget* LockedInput::openedDialog() const {
    if (m_delivering == nullptr) return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == m_window || !modal->isVisible() || !modal->isEnabled())
        return nullptr;
    return modal;
}

bool LockedInput::keysFor(const QWidget* dialog) const {
    return dialog && !m_events.empty() && openedDialog() == dialog &&
           isKey(m_events.front().event.get());
}

void LockedInput::end() {
    m_ended = true;
    if (m_events.empty()) return;
    m_events.clear();
    emit drained();  // scans that waited behind the input go on
}

void LockedInput::hold(QWidget* window) {
    if (window != m_window) {
        if (m_window) m_window->removeEventFilter(this);
        m_events.clear();  // another window's input never goes to this one
        m_window = window;
        if (window) window->installEventFilter(this);
    }
    m_locked = window != nullptr;
}

void LockedInput::release() {
    m_locked = false;
    schedule();
}

bool LockedInput::canDeliver() const {
    if (m_locked || !m_window || !m_window->isEnabled() || !m_window->isVisible()) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == m_window;
}

void LockedInput::schedule() {
    if (m_scheduled || m_events.empty()) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &LockedInput::deliverWaiting, Qt::QueuedConnection);
}

void LockedInput::deliverWaiting() {
    m_scheduled = false;
    // Input acts after a wait on another program, never inside it.
    if (OtherProgramWait::waiting()) {
        OtherProgramWait::afterWait([this] { schedule(); });
        return;
    }
    if (!m_window) m_events.clear();
    bool moved = false;
    // One at a time: an event that takes the lock again, or opens a dialog, holds the rest.
    while (!m_events.empty()) {
        QPointer<QObject> target = targetNow(m_events.front().event.get());
        if (!target) break;
        // A scan read before this input goes first; the input goes on once it is handled.
        if (m_delivering == nullptr &&
            ScanDispatcher::scanArrivedBefore(m_events.front().arrival)) {
            ScanDispatcher::scheduleAll();
            break;
        }
        std::unique_ptr<QEvent> event = placed(m_events.front());
        moved = true;
        if (!event) {
            dropFromFront();
            break;
        }
        m_events.erase(m_events.begin());
        const QEvent* outer = m_delivering;
        m_delivering = event.get();
        // As the window system hands it over: through the application's own dispatch, as a
        // spontaneous event, so that a click gives the focus where it lands.
        qApp->notify(target, event.get());
        m_delivering = outer;
    }
    // Keys for a dialog that has not got the keyboard yet go once it has.
    if (QWidget* dialog = openedDialog(); dialog && !m_events.empty())
        dialog->installEventFilter(this);
    if (!moved) return;
    emit progressed();
    if (m_events.empty()) emit drained();
}

// What waited from the front on is not done; a close request still goes, in its turn.
void LockedInput::dropFromFront() {
    const QString what = m_events.empty() ? QString() : aimedAt(m_events.front().aim);
    std::vector<Waiting> kept;
    for (Waiting& w : m_events)
        if (w.event->type() == QEvent::Close) kept.push_back(std::move(w));
    m_events = std::move(kept);
    tellDropped(what);
    schedule();
}

// What the click was made on, as the user saw it: a row of a list (the button acting on it) or
// a button; "" for a control that shows no name of its own.
QString LockedInput::aimedAt(const Aim& aim) {
    const auto* button = qobject_cast<const QAbstractButton*>(aim.control.data());
    const QString caption = button ? button->text().remove(u'&').trimmed() : QString();
    if (aim.rowOf && aim.activeRow > 0)
        return QStringLiteral("「%1」（一覧の %2 行目）").arg(caption).arg(aim.activeRow);
    if (aim.grid && aim.row > 0) return QStringLiteral("一覧の %1 行目").arg(aim.row);
    return caption.isEmpty() ? QString() : QStringLiteral("「%1」").arg(caption);
}

// Once the delivery has ended, so that the box waits in no handler.
void LockedInput::tellDropped(const QString& what) {
    if (m_telling) return;
    m_telling = true;
    QMetaObject::invokeMethod(
        this,
        [this, what] {
            OtherProgramWait::afterWait([this, what] {
                MsgBox(droppedText(what), vbExclamation, droppedTitle());
                m_telling = false;
            });
        },
        Qt::QueuedConnection);
}

void LockedInput::dropTypedAhead(const QString& step) {
    takeArrived();  // typed while the step blocked
    std::vector<Waiting> kept;
    std::vector<std::unique_ptr<QEvent>> typed;
    bool clicked = false;
    for (Waiting& w : m_events) {
        clicked = clicked || w.aim.placed;
        if (!clicked && isKey(w.event.get()))
            typed.push_back(std::move(w.event));
        else
            kept.push_back(std::move(w));
    }
    m_events = std::move(kept);
    if (typed.empty()) return;
    // A key let go whose press came before the step names nothing.
    const QString what = typedText(typed);
    if (!what.isEmpty()) MsgBox(typedDroppedText(step, what), vbExclamation, droppedTitle());
}

QString LockedInput::typedDroppedText(const QString& step, const QString& typed) {
    return QStringLiteral("「 %1 」 が できなかったため、処理中に 入力した キーは ").arg(step) +
           QStringLiteral("取り消しました。\r\n（取り消した入力：%1）\r\n").arg(typed) +
           QStringLiteral("\r\nもう一度 入力して下さい。");
}

QString LockedInput::droppedTitle() { return QStringLiteral("入力の取消"); }

QString LockedInput::droppedText(const QString& what) {
    return QStringLiteral("処理中に クリックした 行または 項目が 画面から なくなったため、") +
           QStringLiteral("そのクリックと その後の 入力は 取り消しました。\r\n") +
           (what.isEmpty() ? QString() : QStringLiteral("（クリックした所：%1）\r\n").arg(what)) +
           QStringLiteral("\r\nもう一度 操作して下さい。");
}

bool LockedInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window ? mayFree(event->type()) : event->type() == QEvent::WindowActivate)
        schedule();
    return false;
}
