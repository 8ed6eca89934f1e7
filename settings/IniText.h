#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The text of one ini file read and changed the way the Windows profile functions did:
// section and key names compare without regard to case and surrounding blanks; the first
// matching section and key win; a change touches only the one line it needs, so comments,
// order, unknown keys, line ends (CR LF, LF or CR) and the encoding stay as they were.
//
// A file is UTF-8 unless its bytes are not valid UTF-8: then it is one carried over from the
// old system, in code page 932, and is read and written in that code page.
class IniText {
public:
    enum class Encoding { Utf8, Cp932 };
    static Encoding encodingOf(const QByteArray& content);

    // The raw value of `key` in `section`, blanks around it removed; nullopt when absent.
    static std::optional<QString> find(const QByteArray& content, const QString& section,
                                       const QString& key);

    // `content` with `key` of `section` set to `value`: the value part of an existing line
    // is replaced, a missing key is added at the end of its section, a missing section at
    // the end of the text.
    static QByteArray withValue(const QByteArray& content, const QString& section,
                                const QString& key, const QString& value);

    // True when the names and value can stand in a file without changing its structure.
    static bool isStorable(const QString& section, const QString& key, const QString& value);
    // isStorable, and every character has a code in the encoding of `content`.
    static bool isStorableIn(const QByteArray& content, const QString& section, const QString& key,
                             const QString& value);
};
