#include "common/HandoffCsv.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString HandoffCsv::quoteField(const QString& field) {
    QString text = field;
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
        line += QLatin1Char(',');
    }
    return line;
}

QString HandoffCsv::mapLookAlikes(const QString& text) {
    static const struct {
        char16_t from, to;
    } map[] = {
        {0x301C, 0xFF5E},  // wave dash -> full-width tilde
        {0x2212, 0xFF0D},  // minus sign -> full-width hyphen-minus
        {0x2016, 0x2225},  // double vertical line -> parallel to
        {0x2014, 0x2015},  // em dash -> horizontal bar
        {0x00A2, 0xFFE0},  // cent -> full-width cent
        {0x00A3, 0xFFE1},  // pound -> full-width pound
        {0x00AC, 0xFFE2},  // not -> full-width not
    };
    QString out = text;
    for (QChar& c : out) {
        for (const auto& m : map) {
            if (c.unicode() == m.from) {
                c = QChar(m.to);
                break;
            }
        }
    }
    return out;
}

std::optional<QByteArray> HandoffCsv::encode(const QString& text, QString* badChar) {
    const QString mapped = mapLookAlikes(text);
    QStringEncoder encoder(CodecName);
    const QByteArray bytes = encoder.encode(mapped);
    // A character without a form comes back as a substitute; decoding shows it.
    QStringDecoder decoder(CodecName);
    const QString back = decoder.decode(bytes);
    if (!encoder.hasError() && back == mapped) return bytes;
    if (badChar) {
        badChar->clear();
        for (qsizetype i = 0; i < mapped.size(); ++i) {
            const qsizetype n = mapped[i].isHighSurrogate() && i + 1 < mapped.size() ? 2 : 1;
            const QString one = mapped.mid(i, n);
            QStringEncoder e(CodecName);
            QStringDecoder d(CodecName);
            const QByteArray b = e.encode(one);
            if (e.hasError() || d.decode(b) != one) {
                *badChar = one;
                break;
            }
            i += n - 1;
        }
    }
    return std::nullopt;
}

HandoffCsv::WriteResult HandoffCsv::write(const QString& path, const QList<QStringList>& lines) {
    WriteResult result;
    QByteArray bytes;
    for (int i = 0; i < lines.size(); ++i) {
        QString bad;
        const auto encoded = encode(joinLine(lines[i]), &bad);
        if (!encoded) {
            result.status = WriteStatus::Unencodable;
            result.line = i + 1;
            result.detail = bad;
            return result;
        }
        bytes += *encoded;
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.status = WriteStatus::WriteFailed;
        result.detail = file.errorString();
    }
    return result;
}

std::optional<QStringList> HandoffCsv::readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder decoder(CodecName);
    const QString text = decoder.decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

short CsvSplit(QString& line, QStringList& fields) {
    fields.clear();
    const QString text = line;
    line.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        QString field;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote
                    break;
                }
                field += text[i++];
            }
        }
        while (i < n && text[i] != QLatin1Char(',')) field += text[i++];
        fields << field;
        if (i >= n) break;
        ++i;  // the ","
    }
    return static_cast<short>(fields.size());
}
