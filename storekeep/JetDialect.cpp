/*
 * Rewrites Jet statement text into SQLite's dialect in one left-to-right scan that keeps an index
 * into the input. toSqlite copies quoted literals and bracketed or double-quoted names through
 * unchanged, and looks only at whole words that begin at a word boundary. DISTINCTROW is dropped,
 * with a bare name in parentheses after it unwrapped. A LIKE followed by a literal gets its
 * pattern rewritten by likePattern and an ESCAPE clause. The helpers each return the index where
 * the scan resumes.
 */
#include "storekeep/JetDialect.h"

#include "storekeep/SqlText.h"

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Index just past the string literal that starts at `from` (a single quote), and its value.
qsizetype readLiteral(const QString& s, qsizetype from, QString* value) {
    // A doubled quote stands for one quote in the value: 'it''s' gives it's and the index just
    // past the closing quote. A literal with no closing quote runs to the end of the text.
    qsizetype i = from + 1;
    QString v;
    while (i < s.size()) {
        if (s[i] == u'\'') {
            if (i + 1 < s.size() && s[i + 1] == u'\'') {
                v += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        v += s[i++];
    }
    if (value) *value = v;
    return i;
}

qsizetype skipBlanks(const QString& s, qsizetype i) {
    while (i < s.size() && s[i].isSpace()) ++i;
    return i;
}

qsizetype readWord(const QString& s, qsizetype i) {
    while (i < s.size() && isWordChar(s[i])) ++i;
    return i;
}

}  // namespace

// Each character maps on its own, so "a*_?" becomes "a%\__": the literal underscore is escaped,
// and * and ? become the two wildcards.
QString JetDialect::likePattern(const QString& jetPattern) {
    QString out;
    out.reserve(jetPattern.size() + 4);
    for (const QChar c : jetPattern) {
        if (c == u'*')
            out += u'%';
        else if (c == u'?')
            out += u'_';
        else if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\', out += c;
        else
            out += c;
    }
    return out;
}

QString JetDialect::toSqlite(const QString& jet) {
    QString out;
    out.reserve(jet.size() + 16);
    qsizetype i = 0;
    while (i < jet.size()) {
        const QChar c = jet[i];
        if (c == u'\'') {
            const qsizetype end = readLiteral(jet, i, nullptr);
            out += QStringView(jet).mid(i, end - i);
            i = end;
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            qsizetype end = jet.indexOf(close, i + 1);
            // A bracket or quote that is never closed takes the rest of the text verbatim.
            end = end < 0 ? jet.size() : end + 1;
            out += QStringView(jet).mid(i, end - i);
            i = end;
        } else if (isWordStart(c) && (i == 0 || !isWordChar(jet[i - 1]))) {
            const qsizetype end = readWord(jet, i);
            const QStringView word = QStringView(jet).mid(i, end - i);
            i = end;
            if (word.compare(u"DISTINCTROW", Qt::CaseInsensitive) == 0) {
                // "DISTINCTROW(Name)" -> "Name": the column must keep its plain name.
                const qsizetype open = skipBlanks(jet, i);
                if (open < jet.size() && jet[open] == u'(') {
                    const qsizetype nameFrom = skipBlanks(jet, open + 1);
                    const qsizetype nameEnd = readWord(jet, nameFrom);
                    const qsizetype close = skipBlanks(jet, nameEnd);
                    // Only a single bare word in parentheses is unwrapped. "DISTINCTROW([Name])"
                    // fails here, so the keyword alone is dropped and "([Name])" is kept.
                    if (nameEnd > nameFrom && close < jet.size() && jet[close] == u')') {
                        out += QStringView(jet).mid(nameFrom, nameEnd - nameFrom);
                        i = close + 1;
                        continue;
                    }
                }
                // The keyword and the blanks after it are dropped, so "SELECT DISTINCTROW Name"
                // becomes "SELECT Name".
                i = skipBlanks(jet, i);
            } else if (word.compare(u"LIKE", Qt::CaseInsensitive) == 0) {
                // The keyword is always written in upper case. When no literal follows, as with a
                // column or a parameter, nothing else changes.
                out += u"LIKE";
                const qsizetype lit = skipBlanks(jet, i);
                if (lit < jet.size() && jet[lit] == u'\'') {
                    QString pattern;
                    // The literal is read to its unquoted value, converted, and quoted again
                    // through SqlText::literal. The blanks before it become one space.
                    const qsizetype end2 = readLiteral(jet, lit, &pattern);
                    out += u' ';
                    out += SqlText::literal(likePattern(pattern));
                    out += u" ESCAPE '\\'";
                    i = end2;
                }
            } else {
                out += word;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
