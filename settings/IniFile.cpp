#include "settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>

#include "platform/Cp932Text.h"
#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/SystemErrorText.h"
#include "platform/WholeRead.h"
#include "platform/WinPaths.h"
#include "settings/IniText.h"

namespace {

constexpr QLatin1String kFileNameSection("FileName");

// The file as named, or when that is not there, the same path in this platform's spelling
// ('\' as separator, folders matched without regard to case).
QString localPath(const QString& fileName) {
    if (!fileName.contains(u'\\') && QFileInfo::exists(fileName)) return fileName;
    return WinPaths::nativePath(fileName);
}

// The last failed write of each file, for the box that tells of it.
QHash<QString, QString>& failures() {
    static QHash<QString, QString> byFile;
    return byFile;
}

QMutex& failuresLock() {
    static QMutex lock;
    return lock;
}

}  // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

QString IniFile::inWindowsFolder(const QString& name) {
    return WinPaths::join(WinPaths::windowsFolder(), name);
}

QString IniFile::getIniString(const QString& section, const QString& key,
                              const QString& def) const {
    const std::optional<QByteArray> bytes = content();
    const auto value = bytes ? IniText::find(*bytes, section, key) : std::nullopt;
    return Cp932Text::leftBytes(value ? *value : def, MaxValueBytes);
}

std::optional<QByteArray> IniFile::content() const {
    // Never opened when it is no regular file: a FIFO would wait for a writer for good.
    const FilePlace::Place place = FilePlace::resolve(localPath(m_fileName));
    if (!place.ok() || !place.exists || !S_ISREG(place.st.st_mode)) return std::nullopt;
    // A file another program is writing is read again once it holds still; one that never
    // does is read as far as it went, as before.
    const WholeRead::Result read = WholeRead::of(place);
    if (read.outcome == WholeRead::Outcome::Failed) return std::nullopt;
    return read.bytes;
}

short IniFile::putIniString(const QString& section, const QString& key,
                            const QString& value) const {
    if (!IniText::isStorable(section, key, value)) return 0;
    const bool written = rewrite([&](const QByteArray& content) -> std::optional<QByteArray> {
        if (!IniText::isStorableIn(content, section, key, value)) return std::nullopt;
        return IniText::withValue(content, section, key, value);
    });
    return written ? 1 : 0;
}

bool IniFile::putAll(const QList<Entry>& entries) const {
    for (const Entry& e : entries)
        if (!IniText::isStorable(e.section, e.key, e.value)) return false;
    return rewrite([&entries](QByteArray content) -> std::optional<QByteArray> {
        for (const Entry& e : entries) {
            if (!IniText::isStorableIn(content, e.section, e.key, e.value)) return std::nullopt;
            content = IniText::withValue(content, e.section, e.key, e.value);
        }
        return content;
    });
}

bool IniFile::rewrite(const Change& change) const {
    const QString path = localPath(m_fileName);
    QString why;
    const bool written = rewriteAt(path, change, &why);
    remember(path, written ? QString() : why);
    return written;
}

bool IniFile::rewriteAt(const QString& path, const Change& change, QString* why) {
    // Each round starts from a whole read of what is there; another program that changes the
    // file between the read and the rename makes the round start again from what it wrote.
    KeptFileReplace::Failure failure;
    for (int round = 0; round < MaxRewriteRounds; ++round) {
        // Looked at as the replacement will: a link not to be followed, a missing folder, a
        // FIFO at the name are refused before anything is read.
        const FilePlace::Place place = FilePlace::resolve(path);
        if (!place.ok()) {
            failure = {KeptFileReplace::Failure::Step::Walk, place.error,
                       place.failedAt.isEmpty() ? path : place.failedAt, place.refusal};
            *why = failure.text();
            return false;
        }
        if (place.exists && !S_ISREG(place.st.st_mode)) {
            failure = {KeptFileReplace::Failure::Step::NotRegular, EINVAL, place.path, QString()};
            *why = failure.text();
            return false;
        }
        const WholeRead::Result read = WholeRead::of(place);
        if (!read.whole()) {
            *why = notWholeText(place.path, read);
            return false;
        }
        const std::optional<QByteArray> changed = change(read.bytes);
        if (!changed) return false;  // the caller names the text it refused
        KeptFileReplace replace;
        if (!replace.stage(path, *changed, &failure)) break;
        const WholeRead::Look look = read.look;
        if (replace.commit(&failure, [&place, &look] { return WholeRead::unchanged(place, look); }))
            return true;
        if (failure.step != KeptFileReplace::Failure::Step::Changed) break;
    }
    *why = failure.text();
    return false;
}

QString IniFile::notWholeText(const QString& path, const WholeRead::Result& read) {
    switch (read.outcome) {
        case WholeRead::Outcome::Failed:
            return QStringLiteral("「%1」 を 読み込めませんでした（%2）。")
                .arg(path, systemErrorText(read.error ? read.error : EIO));
        case WholeRead::Outcome::Short:
            return QStringLiteral(
                       "「%1」 を 最後まで 読み込めませんでした（%2 バイト の ファイル が "
                       "%3 バイト しか 読めませんでした）。")
                .arg(path)
                .arg(read.look.size)
                .arg(read.bytes.size());
        case WholeRead::Outcome::Changing:
        case WholeRead::Outcome::Whole:
            break;
    }
    return QStringLiteral("「%1」 は 他のプログラム が 書き換えている 途中 です。").arg(path);
}

void IniFile::remember(const QString& path, const QString& why) {
    const QString key = QFileInfo(path).absoluteFilePath();
    const QMutexLocker lock(&failuresLock());
    if (why.isEmpty())
        failures().remove(key);
    else
        failures().insert(key, why);
}

QString IniFile::whyNotWritten(const QString& fileName) {
    const QString key = QFileInfo(localPath(fileName)).absoluteFilePath();
    const QMutexLocker lock(&failuresLock());
    return failures().value(key);
}

QString IniFile::expandIniVar(const QString& text) const {
    QString result = text;
    for (int depth = 0; depth < MaxExpansionDepth; ++depth) {
        const qsizetype a = result.indexOf(u'%');
        if (a < 0) return result;
        const qsizetype c = result.indexOf(u'%', a + 1);
        if (c < 0) return result;  // a single "%" is plain text
        const QString name = result.mid(a + 1, c - a - 1);
        const QString value = getIniString(kFileNameSection, name, QString());
        result = result.left(a) + value + result.mid(c + 1);
    }
    // References that lead back to themselves stop here, the rest left as they stand.
    return result;
}

QString IniFile::iniRead(const QString& section, const QString& key) const {
    const QString v = getIniString(section, key, QString());
    return v.isEmpty() ? v : expandIniVar(v);
}

QString IniFile::iniWrite(const QString& section, const QString& key, const QString& value) const {
    return QString::number(putIniString(section, key, value));
}

QString IniFile::keptRead(QString& copy, const QString& section, const QString& key) const {
    if (copy.isEmpty()) copy = iniRead(section, key);
    return copy;
}
