#pragma once

#include <QString>

// What one scan of the reader asks for, judged by its first and last characters. Only "{",
// "[", "#" and "@" at the start are marks; a marked scan without its closing mark is
// ignored, and any other text of 1 to 16 characters is an item code.
class ScanGrammar {
public:
    enum class Kind {
        Nothing,  // empty, unpaired marks, or a plain text of 17 characters or more
        Keys,     // "{...}": sent whole, braces included, as keystrokes
        Page,     // "[0]" .. "[4]": page switch; `page` holds the number
        Letter,   // "[...]" with any other inner text: a function letter (maybe unknown)
        Partner,  // "#code#": pick a partner
        Staff,    // "@code@": pick a staff member
        Item,     // any other text of 1 to 16 characters
    };

    struct Command {
        Kind kind = Kind::Nothing;
        QString text;  // keystrokes, the inner text of the marks, or the item code
        int page = -1;
    };

    static constexpr int MaxItemLength = 16;

    static Command parse(const QString& scan);
};
