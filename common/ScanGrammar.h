#pragma once

#include <QString>

// What one scan of the reader asks for, judged by its first and last characters. Only "{",
// "[", "#" and "@" at the start are marks; a marked scan without its closing mark is
// ignored, and any other text of 1 to 16 characters is an item code; a longer one is none,
// and is told to the user as a code that is not registered.
class ScanGrammar {
public:
    enum class Kind {
        Nothing,  // empty, or unpaired marks
        Keys,     // "{...}": sent whole, braces included, as keystrokes
        Page,     // "[0]" .. "[4]": page switch; `page` holds the number
        Letter,   // "[...]" with any other inner text: a function letter (maybe unknown)
        Partner,  // "#code#": pick a partner
        Staff,    // "@code@": pick a staff member
        Item,     // any other text of 1 to 16 characters
        NoCode,   // any other text of 17 characters or more: `text` holds it whole
    };

    struct Command {
        Kind kind = Kind::Nothing;
        QString text;  // keystrokes, the inner text of the marks, or the item code
        int page = -1;
    };

    static constexpr int MaxItemLength = 16;

    static Command parse(const QString& scan);

    // The box for a scan that a page cannot take as an item code, being longer than
    // `maxLength`: its title (the products page's caption `products` and " 未登録エラー", as
    // for an unknown code) and its text naming what was read.
    static QString NotACodeTitle(const QString& products);
    static QString NotACodeText(const QString& products, const QString& scan,
                                int maxLength = MaxItemLength);
    // A scan as a box names it: whole up to MaxShownLength characters; a longer one by its
    // head and tail around " … ", so that it never runs off the box.
    static constexpr int MaxShownLength = 100;
    static QString Shown(const QString& scan);
};
