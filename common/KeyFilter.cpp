#include "common/KeyFilter.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include "common/Check_Csv.h"

KeyFilter::KeyFilter(QWidget* box, Check check) : QObject(box), m_check(check) {}

KeyFilter* KeyFilter::install(QWidget* box, Check check) {
    auto* filter = new KeyFilter(box, check);
    box->installEventFilter(filter);
    return filter;
}

bool KeyFilter::refusesInput(QObject* box, QEvent* event, Check check) {
    if (event->type() != QEvent::InputMethod) return false;
    if (!refusesText(static_cast<QInputMethodEvent*>(event)->commitString(), check)) return false;
    // Refused whole; an empty event ends the composition the box may still show.
    QInputMethodEvent cleared;
    QCoreApplication::sendEvent(box, &cleared);
    return true;
}

bool KeyFilter::refusesText(const QString& text, Check check) {
    for (const QChar c : text) {
        short code = static_cast<short>(c.unicode());
        if (check(code) == 0) return true;
    }
    return false;
}

std::optional<bool> KeyFilter::refusesEditKey(const QKeyEvent* key) const {
    // Selecting, copying and cutting put nothing into the box.
    if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
        key->matches(QKeySequence::Cut))
        return false;
    if (key->matches(QKeySequence::Paste)) {
        // A box that refuses paste as a key takes it when every pasted character would pass.
        short paste = 22;
        if (m_check(paste) != 0) return false;
        return refusesText(QGuiApplication::clipboard()->text(), m_check);
    }
    return std::nullopt;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) return refusesInput(watched, event, m_check);
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    if (const auto refused = refusesEditKey(static_cast<QKeyEvent*>(event))) return *refused;
    short code = KeyAsciiOf(static_cast<QKeyEvent*>(event));
    if (code == 0) return false;  // types nothing: arrows, Delete, Tab, Esc
    return m_check(code) == 0;    // refused: swallowed
}
