#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A text's lines no wider than a room, broken where the text puts a space (an ASCII or a
// full-width one) between its words and phrases. Japanese marks no other end of a word, so a
// line broken between any two characters may split one (「書き換 / えられる」). Only a run
// without a space that is wider than the whole room breaks between characters, never inside a
// character made of two UTF-16 units.
class TextWrap {
public:
    // The width of a piece of text as it is drawn.
    using Width = std::function<int(const QString&)>;

    // The lines of `text`: one for each of its own lines ('\n'), broken again where one is wider
    // than `room`. The spaces at a break are dropped; those that begin a line (an indent) stay,
    // and so do those that end one where they fit.
    static QStringList lines(const QString& text, int room, const Width& width);
};
