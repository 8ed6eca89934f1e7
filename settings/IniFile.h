#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/KeptFileReplace.h"
#include "platform/WholeRead.h"

// Access to one ini file, value by value, as the settings classes need it. Every read opens
// and reads the file; every write replaces the file through a new file and a rename (never in
// place, see KeptFileReplace; links followed only as FilePlace lets),
// keeping its owner, group and mode, its encoding (UTF-8, or code page 932 for a file carried
// over from the old system) and its line ends. Nothing stays open between calls.
//
// A file counts as read-only, whoever runs, when its owner's write permission is off (as the
// Windows read-only attribute would): root is refused like everyone else. A folder the same
// way, since the temporary file is made beside the file.
class IniFile {
public:
    // Longest value a read returns, in code-page-932 bytes.
    static constexpr int MaxValueBytes = 254;
    // Deepest nesting of "%name%" references that is expanded.
    static constexpr int MaxExpansionDepth = 32;

    explicit IniFile(const QString& fileName = QString());

    // `name` in the Windows folder (where every settings file lies until told otherwise).
    static QString inWindowsFolder(const QString& name);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // The stored value cut to MaxValueBytes, or `def` when the file, section or key is absent.
    QString getIniString(const QString& section, const QString& key, const QString& def) const;
    // Non-zero when written. A missing file is created when its folder exists.
    short putIniString(const QString& section, const QString& key, const QString& value) const;
    // Several values written in one go: all of them, or none and the file untouched (a value
    // the file's encoding cannot hold, a read-only file or folder, a failed write).
    struct Entry {
        QString section, key, value;
    };
    bool putAll(const QList<Entry>& entries) const;
    // Replaces the file's text by `change` of it (the empty text when the file is absent);
    // `change` answers nullopt to refuse. The change is made to a whole read of the file, and
    // put in place only while the file is still as read: a file another program changes
    // meanwhile is read again, and one that cannot be read whole is not written at all (it
    // would lose what the read missed). False, and the file untouched, when the file or its
    // folder is missing or read-only, it cannot be read whole, `change` refuses or the write
    // fails.
    using Change = std::function<std::optional<QByteArray>(const QByteArray&)>;
    bool rewrite(const Change& change) const;
    // Why the last write of the file `fileName` in this process failed, as a line for the
    // user's box (a full disk, the size limit, a read-only file or folder, a link not followed,
    // a read that failed or came back short, a file another program kept changing...); empty when
    // it succeeded, when its text was refused, or when none was made.
    static QString whyNotWritten(const QString& fileName);
    // `text` with each "%name%" replaced by [FileName] name of this file.
    QString expandIniVar(const QString& text) const;
    // The value as every property get delivers it: raw value, references expanded.
    QString iniRead(const QString& section, const QString& key) const;
    // The decimal text of the write's result.
    QString iniWrite(const QString& section, const QString& key, const QString& value) const;

    // The file's bytes; nullopt when it is missing, unreadable or no regular file.
    std::optional<QByteArray> content() const;

    // A kept copy: read while `copy` is empty, then answered from it.
    QString keptRead(QString& copy, const QString& section, const QString& key) const;

private:
    // Rounds of read, change and write before a file another program keeps changing is left.
    static constexpr int MaxRewriteRounds = 4;

    static bool rewriteAt(const QString& path, const Change& change, QString* why);
    static QString notWholeText(const QString& path, const WholeRead::Result& read);
    static void remember(const QString& path, const QString& why);

    QString m_fileName;
};
