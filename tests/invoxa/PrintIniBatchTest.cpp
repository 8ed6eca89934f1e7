#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "invoxa/PrintIniBatch.h"
#include "settings/IniFile.h"

namespace {

// The batch obeys the same write rule as a single key: a read-only file or folder is left
// exactly as it was, for root as for any other user.
TEST(PrintIniBatchTest, ReadOnlyFileOrFolderIsLeftAlone) {
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto openFolder = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QByteArray old = "[Company]\r\nMyCompany=old\r\n";
    const struct {
        const char* what;
        bool fileReadOnly, folderReadOnly, written;
    } cases[] = {
        {"normal", false, false, true},
        {"read-only file", true, false, false},
        {"read-only folder", false, true, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        const QString file = root.filePath("OrvPrint.ini");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        if (c.fileReadOnly) QFile::setPermissions(file, readOnly);
        if (c.folderReadOnly) QFile::setPermissions(root.path(), openFolder);
        const QFile::Permissions before = QFileInfo(file).permissions();

        PrintIniBatch batch;
        batch.add("Company", "MyCompany", "new");
        batch.add("Rpt_Tax", "ParTax", "8");
        EXPECT_EQ(batch.write(file), c.written) << c.what;
        const IniFile ini(file);
        EXPECT_EQ(ini.getIniString("Company", "MyCompany", ""), c.written ? "new" : "old")
            << c.what;
        EXPECT_EQ(ini.getIniString("Rpt_Tax", "ParTax", ""), c.written ? "8" : "") << c.what;
        EXPECT_EQ(QFileInfo(file).permissions(), before) << c.what;
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"OrvPrint.ini"})
            << c.what << ": no temporary file left";
        QFile::setPermissions(root.path(), openFolder | QFile::WriteOwner);
    }
}

}  // namespace
