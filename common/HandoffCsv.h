#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class KeptFileReplace;

// The shipping-line file that Main hands to Invoxa: code page 932, CR LF after every line,
// "," after every field. It is read as the ini files are: valid UTF-8 as UTF-8, any other file
// as code page 932. Writer and reader live side by side so they agree on the quoting:
// a field holding "," or '"' is quoted with its inner quotes doubled; every other field is
// written as it stands, so ordinary files keep their old bytes.
class HandoffCsv {
public:
    enum class WriteStatus { Ok, Unencodable, WriteFailed };
    struct WriteResult {
        WriteStatus status = WriteStatus::Ok;
        int line = 0;    // 1-based line of the file that has no code-page form
        QString detail;  // the failing character, or the file error
        // A failed write: the system's error (errno; 0 when none is known), and whether the
        // limit on the size of a file was in force then.
        int error = 0;
        bool sizeLimited = false;
        bool ok() const { return status == WriteStatus::Ok; }
    };

    // One field as written: CR / LF become blanks, quoted when it holds "," or '"'.
    static QString quoteField(const QString& field);
    // The fields each followed by ",".
    static QString joinLine(const QStringList& fields);

    // The bytes of the lines as written; Unencodable (and `bytes` unset) when a character has
    // no code-page form. Nothing is written.
    static WriteResult encodeLines(const QList<QStringList>& lines, QByteArray* bytes = nullptr);
    // Writes the lines (fields per line) through a temporary file and a rename, keeping the
    // owner, group and mode of the file it replaces (a new one takes its folder's); on any
    // failure the old file stays as it was.
    static WriteResult write(const QString& path, const QList<QStringList>& lines);
    // As write, in two steps for a caller that changes another file in between: `replace` gets
    // the lines in a new file beside `path`, and commit puts that file in its place.
    static WriteResult stage(KeptFileReplace& replace, const QString& path,
                             const QList<QStringList>& lines);
    static WriteResult commit(KeptFileReplace& replace);

    struct Text {
        QStringList lines;
        // 1-based line holding bytes that are neither UTF-8 nor code page 932; 0 for none.
        // Such a line is decoded with substitutes.
        int undecodableLine = 0;
        // False when the last line has no line end: the file was cut, or is being written.
        bool lastLineEnded = true;
    };
    // The file's lines (line ends CR LF, LF or CR; no empty last line after the final break);
    // nullopt when the file is missing or unreadable, or not a regular file once links are
    // followed (a FIFO, a device, a folder), which is never opened. `readError`, where given,
    // gets the system's error of a regular file whose read failed (0 otherwise).
    static std::optional<Text> readText(const QString& path, int* readError = nullptr);
    static std::optional<QStringList> readLines(const QString& path);

    // Fields of every shipping line as written (titles, items, subtotals).
    static constexpr int kLineFields = 8;
    // How many fields a whole line of this kind splits into (the written ones and the empty
    // one after the last ","): a shipping line with its code, or the customer line. 0 for a
    // line the reader skips whatever it holds (no code, no customer mark).
    static int wholeFieldCount(const QStringList& fields);
};

// Splits a hand-off line at every "," outside quotes into `fields` (from index 0) and
// returns the number of fields. A quoted field loses its quotes and gets its doubled inner
// quotes back as one; a line ending in "," yields a last, empty field; the empty line one
// empty field. The text passed in is consumed. `unclosed` tells of a quote that the line
// never closes (its field then runs to the end of the line).
short CsvSplit(QString& line, QStringList& fields, bool* unclosed = nullptr);
