#include "settings/IniText.h"

#include "platform/Cp932Text.h"

namespace {

// One line of the text: [begin, end) without its line end, `next` the start of the next line.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Lines end in CR LF, LF or a lone CR (files from older systems); neither byte is ever part
// of a character in the two encodings.
Line lineAt(const QByteArray& text, qsizetype pos) {
    Line line{pos, text.size(), text.size()};
    for (qsizetype i = pos; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\n' && c != '\r') continue;
        line.end = i;
        line.next = c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n' ? i + 2 : i + 1;
        break;
    }
    return line;
}

bool endsWithLineEnd(const QByteArray& text) { return text.endsWith('\n') || text.endsWith('\r'); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
    return v;
}

QString decoded(QByteArrayView bytes, IniText::Encoding encoding) {
    return encoding == IniText::Encoding::Cp932 ? Cp932Text::decode(bytes)
                                                : QString::fromUtf8(bytes);
}

// Compares a name as stored with a wanted name already trimmed.
bool sameName(QByteArrayView stored, const QString& wanted, IniText::Encoding encoding) {
    stored = trimmed(stored);
    bool ascii = true;
    for (char c : stored) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        return stored.size() == wanted.size() &&
               QString::fromLatin1(stored).compare(wanted, Qt::CaseInsensitive) == 0;
    }
    return decoded(stored, encoding).compare(wanted, Qt::CaseInsensitive) == 0;
}

// The name inside "[name]" when the line is a section line.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    line = trimmed(line);
    if (!line.startsWith('[')) return std::nullopt;
    qsizetype close = line.lastIndexOf(']');
    if (close < 0) close = line.size();
    return line.sliced(1, close - 1);
}

QString trimmedName(const QString& name) {
    qsizetype b = 0, e = name.size();
    while (b < e && (name[b] == u' ' || name[b] == u'\t')) ++b;
    while (e > b && (name[e - 1] == u' ' || name[e - 1] == u'\t')) --e;
    return name.mid(b, e - b);
}

// Where things are in the text for one section and key.
struct Position {
    bool sectionFound = false;
    qsizetype insertAt = 0;  // after the last non-blank line of the section
    std::optional<Line> keyLine;
};

qsizetype skipBom(const QByteArray& text) { return text.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

Position locate(const QByteArray& text, const QString& section, const QString& key,
                IniText::Encoding encoding) {
    const QString wantSection = trimmedName(section);
    const QString wantKey = trimmedName(key);
    Position pos;
    bool inSection = false;
    for (qsizetype at = skipBom(text); at < text.size();) {
        const Line line = lineAt(text, at);
        at = line.next;
        const QByteArrayView view(text.constData() + line.begin, line.end - line.begin);
        if (const auto name = sectionName(view)) {
            if (inSection) return pos;  // the first matching section is the one used
            inSection = sameName(*name, wantSection, encoding);
            if (inSection) {
                pos.sectionFound = true;
                pos.insertAt = line.next;
            }
            continue;
        }
        if (!inSection) continue;
        if (!trimmed(view).isEmpty()) pos.insertAt = line.next;
        const qsizetype eq = view.indexOf('=');
        if (eq < 0 || trimmed(view).startsWith(';')) continue;
        if (sameName(view.first(eq), wantKey, encoding)) {
            pos.keyLine = line;
            return pos;
        }
    }
    return pos;
}

// The line end the text uses (its first one); CR LF for a text without any.
QByteArray lineEnd(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n') return "\n";
        if (text.at(i) == '\r')
            return i + 1 < text.size() && text.at(i + 1) == '\n' ? "\r\n" : "\r";
    }
    return "\r\n";
}

// A code-page file takes the look-alikes in their code-page forms, as the hand-off does.
QByteArray encoded(const QString& text, IniText::Encoding encoding) {
    if (encoding == IniText::Encoding::Utf8) return text.toUtf8();
    return Cp932Text::encode(text).value_or(QByteArray());
}

}  // namespace

IniText::Encoding IniText::encodingOf(const QByteArray& content) {
    return Cp932Text::isUtf8(content) ? Encoding::Utf8 : Encoding::Cp932;
}

std::optional<QString> IniText::find(const QByteArray& content, const QString& section,
                                     const QString& key) {
    const Encoding encoding = encodingOf(content);
    const Position pos = locate(content, section, key, encoding);
    if (!pos.keyLine) return std::nullopt;
    const QByteArrayView line(content.constData() + pos.keyLine->begin,
                              pos.keyLine->end - pos.keyLine->begin);
    return decoded(trimmed(line.sliced(line.indexOf('=') + 1)), encoding);
}

QByteArray IniText::withValue(const QByteArray& content, const QString& section, const QString& key,
                              const QString& value) {
    const Encoding encoding = encodingOf(content);
    const Position pos = locate(content, section, key, encoding);
    const QByteArray v = encoded(value, encoding);
    QByteArray out = content;
    if (pos.keyLine) {
        const qsizetype valueAt = content.indexOf('=', pos.keyLine->begin) + 1;
        return out.replace(valueAt, pos.keyLine->end - valueAt, v);
    }
    const QByteArray nl = lineEnd(content);
    const QByteArray keyLine = encoded(key, encoding) + '=' + v + nl;
    if (pos.sectionFound) {
        // A section that ends the text without a line end gets one before the new line.
        QByteArray insert = keyLine;
        if (pos.insertAt == content.size() && !endsWithLineEnd(content)) insert.prepend(nl);
        return out.insert(pos.insertAt, insert);
    }
    if (!out.isEmpty() && !endsWithLineEnd(out)) out += nl;
    if (out.size() > skipBom(out)) out += nl;
    return out + '[' + encoded(section, encoding) + ']' + nl + keyLine;
}

bool IniText::isStorable(const QString& section, const QString& key, const QString& value) {
    auto hasLineBreak = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (section.contains(u']') || key.contains(u'=')) return false;
    const QString k = trimmedName(key);
    return !trimmedName(section).isEmpty() && !k.isEmpty() && !k.startsWith(u'[') &&
           !k.startsWith(u';');
}

bool IniText::isStorableIn(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value) {
    if (!isStorable(section, key, value)) return false;
    if (encodingOf(content) == Encoding::Utf8) return true;
    return Cp932Text::encode(section + key + value).has_value();
}
