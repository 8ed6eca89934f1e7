#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "invoxa/PrintIniBatch.h"

namespace {

constexpr auto kWrite =
    QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The batch obeys the write rule of a single key: a read-only file, or a file in a read-only
// folder, is left exactly as it was, for root as for any other user.
TEST(PrintIniBatchTest, ReadOnlyFileOrFolderIsLeftAlone) {
    for (const bool lockFolder : {false, true}) {
        QTemporaryDir root;
        const QString file = root.filePath("OrvPrint.ini");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Company]\r\nMyCompany=old\r\n");
        f.close();
        const QString locked = lockFolder ? root.path() : file;
        QFile::setPermissions(locked, QFileInfo(locked).permissions() & ~kWrite);
        const QFile::Permissions before = QFileInfo(file).permissions();

        PrintIniBatch batch;
        batch.add("Company", "MyCompany", "new");
        batch.add("Rpt_Tax", "ParTax", "8");
        EXPECT_FALSE(batch.write(file)) << lockFolder;
        EXPECT_EQ(bytes(file), "[Company]\r\nMyCompany=old\r\n") << lockFolder;
        EXPECT_EQ(QFileInfo(file).permissions(), before) << lockFolder;
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"OrvPrint.ini"})
            << lockFolder << ": no temporary file left";
        QFile::setPermissions(root.path(),
                              QFileInfo(root.path()).permissions() | QFile::WriteOwner);
    }
}

}  // namespace
