/*
 * Writes and reads the shipping-line hand-off file. Writing quotes and joins each line's fields,
 * then encodes them to code page 932 in encodeLines. It hands the bytes to KeptFileReplace, either
 * in one step (write) or split into stage and commit. Reading takes only a regular file's bytes
 * and splits them at CR, LF or CR LF. It decodes every line as UTF-8 or as code page 932, chosen
 * once for the whole file. CsvSplit undoes quoteField for one line.
 */
#include "common/HandoffCsv.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "common/HandoffCustomer.h"
#include "platform/Cp932Text.h"
#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"

QString HandoffCsv::quoteField(const QString& field) {
    QString text = field;
    // CR LF is replaced first so it becomes one blank, not two: "a\r\nb" gives "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString HandoffCsv::joinLine(const QStringList& fields) {
    QString line;
    for (const QString& field : fields) {
        line += quoteField(field);
        // The comma follows every field, the last included, so the fields a and b become "a,b,",
        // which CsvSplit splits back into three fields.
        line += QLatin1Char(',');
    }
    return line;
}

HandoffCsv::WriteResult HandoffCsv::encodeLines(const QList<QStringList>& lines,
                                                QByteArray* bytes) {
    WriteResult result;
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        QString bad;
        const auto encoded = Cp932Text::encode(joinLine(lines[i]), &bad);
        if (!encoded) {
            result.status = WriteStatus::Unencodable;
            // The first line that fails stops the encoding. Its 1-based number and the character
            // Cp932Text reported go into the result, and `bytes` is left as it was.
            result.line = i + 1;
            result.detail = bad;
            return result;
        }
        out += *encoded;
        out += "\r\n";
    }
    if (bytes) *bytes = out;
    return result;
}

HandoffCsv::WriteResult HandoffCsv::write(const QString& path, const QList<QStringList>& lines) {
    KeptFileReplace replace;
    const WriteResult staged = stage(replace, path, lines);
    return staged.ok() ? commit(replace) : staged;
}

namespace {

// Turns a KeptFileReplace failure into WriteFailed. sizeLimited is set only when the error kept is
// EFBIG and the failure carries a sizeLimit that is not negative.
HandoffCsv::WriteResult failed(const KeptFileReplace::Failure& failure) {
    // A link not to be followed is named by its own line, whatever the system said.
    const int error = failure.link.isEmpty() ? failure.error : 0;
    return {HandoffCsv::WriteStatus::WriteFailed, 0, failure.text(), error,
            error == EFBIG && failure.sizeLimit >= 0};
}

}  // namespace

HandoffCsv::WriteResult HandoffCsv::stage(KeptFileReplace& replace, const QString& path,
                                          const QList<QStringList>& lines) {
    QByteArray bytes;
    WriteResult result = encodeLines(lines, &bytes);
    if (!result.ok()) return result;
    // Replaced as the ini files are: a hand-off by root leaves the file to the installation's
    // owner, whose own hand-off must still replace it.
    KeptFileReplace::Failure failure;
    return replace.stage(path, bytes, &failure) ? result : failed(failure);
}

HandoffCsv::WriteResult HandoffCsv::commit(KeptFileReplace& replace) {
    KeptFileReplace::Failure failure;
    return replace.commit(&failure) ? WriteResult() : failed(failure);
}

namespace {

// The byte lines of the file; CR and LF are never part of a character in either encoding.
QList<QByteArrayView> byteLines(const QByteArray& bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        // Each CR or LF closes a line, and a CR directly followed by LF counts as one break. So
        // "a\r\nb\n" gives a and b, while "a\n\n" gives a and an empty line.
        lines << QByteArrayView(bytes).sliced(start, i - start);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Bytes after the last break form a final line; a file ending in a break adds no empty line.
    if (start < bytes.size()) lines << QByteArrayView(bytes).sliced(start);
    return lines;
}

}  // namespace

std::optional<HandoffCsv::Text> HandoffCsv::readText(const QString& path, int* readError) {
    // Only a regular file: a FIFO would block the read with no window shown, and a link to
    // a device such as /dev/zero would be read until memory runs out.
    FilePlace::Kind kind = FilePlace::Kind::NoAccess;
    // errno is cleared first so readError reports only what this read set, and only for a file
    // found to be regular.
    errno = 0;
    std::optional<QByteArray> read = FilePlace::readRegular(path, &kind);
    if (readError) *readError = !read && kind == FilePlace::Kind::Regular ? errno : 0;
    if (!read) return std::nullopt;
    QByteArray& bytes = *read;
    Text text;
    // One test over the whole file picks the decoding, so a line that is not UTF-8 sends every
    // line of the file through code page 932.
    const bool utf8 = Cp932Text::isUtf8(bytes);
    if (utf8 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    text.lastLineEnded = bytes.isEmpty() || bytes.endsWith('\r') || bytes.endsWith('\n');
    for (const QByteArrayView line : byteLines(bytes)) {
        if (utf8) {
            text.lines << QString::fromUtf8(line);
            continue;
        }
        const auto decoded = Cp932Text::decodeStrict(line);
        // Only the first undecodable line is recorded; that line is still kept, decoded with
        // substitutes, so the line numbers stay aligned.
        if (!decoded && text.undecodableLine == 0)
            text.undecodableLine = static_cast<int>(text.lines.size() + 1);
        text.lines << (decoded ? *decoded : Cp932Text::decode(line));
    }
    return text;
}

std::optional<QStringList> HandoffCsv::readLines(const QString& path) {
    const auto text = readText(path);
    if (!text) return std::nullopt;
    return text->lines;
}

int HandoffCsv::wholeFieldCount(const QStringList& fields) {
    // A line with a code splits into its eight written fields plus the empty one after the last
    // comma, which makes 9.
    if (!fields.value(0).isEmpty()) return kLineFields + 1;
    if (HandoffCustomer::isMarked(fields))
        return static_cast<int>(HandoffCustomer().fields().size()) + 1;
    return 0;
}

short CsvSplit(QString& line, QStringList& fields, bool* unclosed) {
    fields.clear();
    if (unclosed) *unclosed = false;
    const QString text = line;
    // The input is copied out and cleared before parsing, so the caller's string is empty
    // afterwards.
    line.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        QString field;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote
                    closed = true;
                    break;
                }
                field += text[i++];
            }
            if (!closed && unclosed) *unclosed = true;
        }
        while (i < n && text[i] != QLatin1Char(',')) field += text[i++];
        // Text after a closing quote, up to the next comma, was appended as it stands, so "ab"c
        // gives the field abc.
        fields << field;
        // The loop ends only at the end of the text, so a trailing comma comes back round once
        // more and adds an empty last field: "a," gives a and "".
        if (i >= n) break;
        ++i;  // the ","
    }
    return static_cast<short>(fields.size());
}
