/*
 * Gathers the hand-off file's stat fields and the stored customer code into one value that can be
 * compared.
 */
#include "invoxa/HandoffIdentity.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/IniFile.h"

namespace {

qint64 nanoseconds(const struct timespec& t) {
    // Joins seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

HandoffIdentity HandoffIdentity::of(const QString& printIni) {
    HandoffIdentity id;
    const QString file = QFileInfo(printIni).dir().filePath(QStringLiteral("FileCsv.csv"));
    struct stat st {};
    // If stat fails, fileFound stays false and the file fields stay zero, so two missing files
    // compare equal unless youCode differs.
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        id.fileFound = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modifiedNs = nanoseconds(st.st_mtim);
        id.changedNs = nanoseconds(st.st_ctim);
    }
    id.youCode = IniFile(printIni).getIniString(QStringLiteral("Custom"), QStringLiteral("YouCode"),
                                                QString());
    return id;
}
