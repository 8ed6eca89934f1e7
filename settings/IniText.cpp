#include "settings/IniText.h"

namespace {

// One line of the text: [begin, end) without its line end, `next` the start of the next line.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

Line lineAt(const QByteArray& text, qsizetype pos) {
    Line line{pos, pos, pos};
    qsizetype nl = text.indexOf('\n', pos);
    if (nl < 0) {
        line.end = line.next = text.size();
    } else {
        line.end = nl;
        line.next = nl + 1;
    }
    if (line.end > line.begin && text.at(line.end - 1) == '\r') --line.end;
    return line;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
    return v;
}

// Compares a name as stored (UTF-8) with a wanted name already trimmed.
bool sameName(QByteArrayView stored, const QString& wanted) {
    stored = trimmed(stored);
    bool ascii = true;
    for (char c : stored) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && stored.size() != wanted.size()) return false;
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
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

Position locate(const QByteArray& text, const QString& section, const QString& key) {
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
            inSection = sameName(*name, wantSection);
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
        if (sameName(view.first(eq), wantKey)) {
            pos.keyLine = line;
            return pos;
        }
    }
    return pos;
}

QByteArray lineEnd(const QByteArray& text) {
    const qsizetype nl = text.indexOf('\n');
    if (nl > 0 && text.at(nl - 1) == '\r') return "\r\n";
    if (nl >= 0) return "\n";
    return "\r\n";
}

}  // namespace

std::optional<QString> IniText::find(const QByteArray& content, const QString& section,
                                     const QString& key) {
    const Position pos = locate(content, section, key);
    if (!pos.keyLine) return std::nullopt;
    const QByteArrayView line(content.constData() + pos.keyLine->begin,
                              pos.keyLine->end - pos.keyLine->begin);
    return QString::fromUtf8(trimmed(line.sliced(line.indexOf('=') + 1)));
}

QByteArray IniText::withValue(const QByteArray& content, const QString& section, const QString& key,
                              const QString& value) {
    const Position pos = locate(content, section, key);
    const QByteArray v = value.toUtf8();
    QByteArray out = content;
    if (pos.keyLine) {
        const qsizetype valueAt = content.indexOf('=', pos.keyLine->begin) + 1;
        return out.replace(valueAt, pos.keyLine->end - valueAt, v);
    }
    const QByteArray nl = lineEnd(content);
    const QByteArray keyLine = key.toUtf8() + '=' + v + nl;
    if (pos.sectionFound) {
        // A section that ends the text without a line end gets one before the new line.
        QByteArray insert = keyLine;
        if (pos.insertAt == content.size() && !content.endsWith('\n')) insert.prepend(nl);
        return out.insert(pos.insertAt, insert);
    }
    if (!out.isEmpty() && !out.endsWith('\n')) out += nl;
    if (out.size() > skipBom(out)) out += nl;
    return out + '[' + section.toUtf8() + ']' + nl + keyLine;
}

bool IniText::isStorable(const QString& section, const QString& key, const QString& value) {
    auto hasLineBreak = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (section.contains(u']') || key.contains(u'=')) return false;
    const QString k = trimmedName(key);
    return !trimmedName(section).isEmpty() && !k.isEmpty() && !k.startsWith(u'[') &&
           !k.startsWith(u';');
}
