#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The shipping-line file that Main hands to Invoxa: code page 932, CR LF after every line,
// "," after every field. Writer and reader live side by side so they agree on the quoting:
// a field holding "," or '"' is quoted with its inner quotes doubled; every other field is
// written as it stands, so ordinary files keep their old bytes.
class HandoffCsv {
public:
    // The one codec of the file.
    static constexpr const char* CodecName = "windows-31j";

    enum class WriteStatus { Ok, Unencodable, WriteFailed };
    struct WriteResult {
        WriteStatus status = WriteStatus::Ok;
        int line = 0;    // 1-based line of the file that has no code-page form
        QString detail;  // the failing character, or the file error
        bool ok() const { return status == WriteStatus::Ok; }
    };

    // One field as written: CR / LF become blanks, quoted when it holds "," or '"'.
    static QString quoteField(const QString& field);
    // The fields each followed by ",".
    static QString joinLine(const QStringList& fields);

    // Unicode look-alikes that Linux input methods produce, replaced by the characters
    // that code page 932 has (wave dash, minus, double bar, dash, cent, pound, not).
    static QString mapLookAlikes(const QString& text);
    // The code-page bytes of `text` after mapping the look-alikes; nullopt when a
    // character has no code-page form. `badChar` gets the first such character.
    static std::optional<QByteArray> encode(const QString& text, QString* badChar = nullptr);

    // Writes the lines (fields per line) through a temporary file and a rename; on any
    // failure the old file stays as it was.
    static WriteResult write(const QString& path, const QList<QStringList>& lines);

    // The file's lines decoded from the code page (line ends CR LF, LF or CR; no empty
    // last line after the final break); nullopt when the file is missing or unreadable.
    static std::optional<QStringList> readLines(const QString& path);
};

// Splits a hand-off line at every "," outside quotes into `fields` (from index 0) and
// returns the number of fields. A quoted field loses its quotes and gets its doubled inner
// quotes back as one; a line ending in "," yields a last, empty field; the empty line one
// empty field. The text passed in is consumed.
short CsvSplit(QString& line, QStringList& fields);
