/*
 * Splits a text at '\n' and wraps each line greedily. Each word is joined to the current line with
 * the spaces before it while the measured width still fits. When the next word would overflow, the
 * line is flushed and the word starts a new one. A piece wider than the whole room on its own is
 * cut between characters by breakRun. Widths come only from the caller's callback, so the room is
 * in whatever units it measures.
 */
#include "platform/TextWrap.h"

namespace {

// Only the ASCII space and U+3000 count, so a tab stays inside a word.
bool isSpace(QChar c) { return c == u' ' || c == QChar(0x3000); }

qsizetype spacesFrom(const QString& line, qsizetype at) {
    while (at < line.size() && isSpace(line.at(at))) ++at;
    return at;
}

qsizetype wordFrom(const QString& line, qsizetype at) {
    while (at < line.size() && !isSpace(line.at(at))) ++at;
    return at;
}

// Breaks a run wider than the room between characters: the full pieces go to `out`, the last
// one is returned, open for what follows it.
QString breakRun(const QString& run, int room, const TextWrap::Width& width, QStringList& out) {
    QString piece;
    for (qsizetype i = 0; i < run.size();) {
        // A surrogate pair is taken as one step so that no piece ends between its halves; a lone
        // surrogate is taken alone.
        const qsizetype n =
            run.at(i).isHighSurrogate() && i + 1 < run.size() && run.at(i + 1).isLowSurrogate() ? 2
                                                                                                : 1;
        const QString next = run.mid(i, n);
        // The test is skipped for an empty piece, so a single character wider than the room still
        // becomes a piece of its own rather than being dropped.
        if (!piece.isEmpty() && width(piece + next) > room) {
            out << piece;
            piece.clear();
        }
        piece += next;
        i += n;
    }
    return piece;
}

void wrapLine(const QString& line, int room, const TextWrap::Width& width, QStringList& out) {
    qsizetype at = spacesFrom(line, 0);
    QString current = line.left(at);  // the indent
    bool hasWord = false;
    while (at < line.size()) {
        const qsizetype wordStart = spacesFrom(line, at);
        const QString spaces = line.mid(at, wordStart - at);
        at = wordFrom(line, wordStart);
        const QString word = line.mid(wordStart, at - wordStart);
        // The word is empty only when the spaces ran to the end of the line.
        if (word.isEmpty()) {  // the spaces that end the line
            if (width(current + spaces) <= room) current += spaces;
            break;
        }
        const QString joined = current + spaces + word;
        if (width(joined) <= room) {
            current = joined;
        } else {
            // Without an earlier word the line holds only the indent (or nothing), so the word
            // joins it instead of flushing an indent-only line.
            if (hasWord) {
                out << current;
                current = word;
            } else {
                current += word;
            }
            // Even the word alone is too wide: its full pieces go out and the rest stays open, so
            // the next word may follow on it.
            if (width(current) > room) current = breakRun(current, room, width, out);
        }
        hasWord = true;
    }
    out << current;
}

}  // namespace

QStringList TextWrap::lines(const QString& text, int room, const Width& width) {
    QStringList out;
    // An empty text still yields one empty line, since split returns one empty string.
    for (const QString& line : text.split(u'\n')) wrapLine(line, room, width, out);
    return out;
}
