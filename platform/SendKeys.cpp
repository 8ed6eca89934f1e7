/*
 * Turns brace-notation text into a list of KeyStroke values (a Qt key and the text it types) and
 * hands that list to KeyQueue. ParseKeys reads the text once, left to right. Braces hold either
 * one character or a key name, looked up in a table that is built once. "~" is Enter, + ^ % ( )
 * are skipped, and anything else is one character, with a surrogate pair taken whole. SendKeys
 * queues the strokes only when the whole text parses.
 */
#include "platform/SendKeys.h"

#include <QHash>

#include "platform/KeyQueue.h"

namespace {

const QHash<QString, KeyStroke>& namedKeys() {
    // Built on first call as a function-local static. Names are stored in upper case, so lookups
    // must upper-case the name first.
    static const QHash<QString, KeyStroke> keys = [] {
        QHash<QString, KeyStroke> k{
            {QStringLiteral("BACKSPACE"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BS"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BKSP"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BREAK"), {Qt::Key_Pause, {}}},
            {QStringLiteral("CAPSLOCK"), {Qt::Key_CapsLock, {}}},
            {QStringLiteral("DELETE"), {Qt::Key_Delete, {}}},
            {QStringLiteral("DEL"), {Qt::Key_Delete, {}}},
            {QStringLiteral("DOWN"), {Qt::Key_Down, {}}},
            {QStringLiteral("END"), {Qt::Key_End, {}}},
            {QStringLiteral("ENTER"), {Qt::Key_Return, QStringLiteral("\r")}},
            {QStringLiteral("ESC"), {Qt::Key_Escape, QStringLiteral("\x1b")}},
            {QStringLiteral("HELP"), {Qt::Key_Help, {}}},
            {QStringLiteral("HOME"), {Qt::Key_Home, {}}},
            {QStringLiteral("INSERT"), {Qt::Key_Insert, {}}},
            {QStringLiteral("INS"), {Qt::Key_Insert, {}}},
            {QStringLiteral("LEFT"), {Qt::Key_Left, {}}},
            {QStringLiteral("NUMLOCK"), {Qt::Key_NumLock, {}}},
            {QStringLiteral("PGDN"), {Qt::Key_PageDown, {}}},
            {QStringLiteral("PGUP"), {Qt::Key_PageUp, {}}},
            {QStringLiteral("PRTSC"), {Qt::Key_Print, {}}},
            {QStringLiteral("RIGHT"), {Qt::Key_Right, {}}},
            {QStringLiteral("SCROLLLOCK"), {Qt::Key_ScrollLock, {}}},
            {QStringLiteral("TAB"), {Qt::Key_Tab, QStringLiteral("\t")}},
            {QStringLiteral("UP"), {Qt::Key_Up, {}}},
            {QStringLiteral("ADD"), {Qt::Key_Plus, QStringLiteral("+")}},
            {QStringLiteral("SUBTRACT"), {Qt::Key_Minus, QStringLiteral("-")}},
            {QStringLiteral("MULTIPLY"), {Qt::Key_Asterisk, QStringLiteral("*")}},
            {QStringLiteral("DIVIDE"), {Qt::Key_Slash, QStringLiteral("/")}},
        };
        // Qt numbers its function keys consecutively, so "F3" maps to Qt::Key_F1 + 2.
        for (int f = 1; f <= 16; ++f)
            k.insert(QStringLiteral("F%1").arg(f), {Qt::Key_F1 + f - 1, {}});
        return k;
    }();
    return keys;
}

// One character, a surrogate pair whole: its key is the character's upper case.
KeyStroke characterKey(const QString& c) {
    // A size of 2 means the caller passed a whole surrogate pair. Letters map to Qt's key for the
    // upper case, so "a" gives Qt::Key_A while still typing "a".
    const char32_t code = c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
    return {static_cast<int>(QChar::toUpper(code)), c};
}
KeyStroke characterKey(QChar c) { return characterKey(QString(c)); }

// Code units of the character at `i`: two for a surrogate pair.
qsizetype unitsAt(const QString& text, qsizetype i) {
    // A high surrogate with no low surrogate after it, such as one at the end of the text, counts
    // as one unit.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

bool isDroppedPrefix(QChar c) {
    return c == u'+' || c == u'^' || c == u'%' || c == u'(' || c == u')';
}

}  // namespace

std::optional<QList<KeyStroke>> ParseKeys(const QString& keys) {
    QList<KeyStroke> strokes;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == u'{') {
            // This check must come before the search for '}'. That search would stop at the middle
            // brace, leaving an empty name, which is refused. i += 2 plus the loop's ++i steps
            // over all three units.
            if (keys.mid(i, 3) == QStringLiteral("{}}")) {  // a closing brace as a character
                strokes.append(characterKey(u'}'));
                i += 2;
                continue;
            }
            const qsizetype close = keys.indexOf(u'}', i + 1);
            if (close < 0) return std::nullopt;
            const QString inner = keys.mid(i + 1, close - i - 1);
            // One character between braces types itself, even + or ^. Those are dropped only
            // outside braces.
            if (!inner.isEmpty() && unitsAt(inner, 0) == inner.size()) {
                strokes.append(characterKey(inner));
            } else {
                // Upper-casing lets "{enter}" match. "{}" and names with a repeat count, such as
                // "{TAB 2}", are not found and make the whole text fail.
                const auto found = namedKeys().constFind(inner.toUpper());
                if (inner.isEmpty() || found == namedKeys().constEnd()) return std::nullopt;
                strokes.append(*found);
            }
            i = close;
        } else if (c == u'}') {
            // A '}' that closes nothing is refused.
            return std::nullopt;
        } else if (c == u'~') {
            strokes.append(namedKeys().value(QStringLiteral("ENTER")));
        } else if (!isDroppedPrefix(c)) {
            const qsizetype units = unitsAt(keys, i);
            strokes.append(characterKey(keys.mid(i, units)));
            // With units = 2, i advances by 1 here and by 1 more in the loop, past both halves of
            // the pair.
            i += units - 1;
        }
    }
    return strokes;
}

bool SendKeys(const QString& keys) {
    const auto strokes = ParseKeys(keys);
    if (!strokes) return false;
    KeyQueue::instance().append(*strokes);
    return true;
}

bool KeysPending() {
    const KeyQueue* queue = KeyQueue::existing();
    // KeysPending is false when no queue exists yet, so it never creates one.
    return queue && queue->pending();
}
