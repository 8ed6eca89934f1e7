#pragma once

#include <QList>
#include <QString>
#include <optional>

// One keystroke of the brace notation: a Qt key and the text it types ("" for keys that type
// nothing, such as {TAB} or {UP}).
struct KeyStroke {
    int key = 0;
    QString text;
    bool operator==(const KeyStroke&) const = default;
};

// Parses keystrokes in brace notation: named keys ("{ENTER}", "{TAB}", "{BS}", "{F1}"), one
// character between braces ("{v}", "{+}", "{}}") and plain characters. A character beyond the
// basic plane (a surrogate pair) is one keystroke, typing the whole character. The modifier
// prefixes
// + ^ % and the grouping ( ) are not honoured: outside braces they are dropped, so no key is
// sent with Shift, Ctrl or Alt and no stray sign is typed. Nothing (nullopt) when any part of
// the text is not a keystroke: an unknown name, "{}", a repeat count, an unclosed brace.
std::optional<QList<KeyStroke>> ParseKeys(const QString& keys);

// Posts the keystrokes to the widget that has the focus when each one is processed, without
// waiting; a key waits while that widget is disabled (KeyQueue). False, and nothing sent, when
// the text does not parse.
bool SendKeys(const QString& keys);

// True while keystrokes sent earlier have not all gone out.
bool KeysPending();
