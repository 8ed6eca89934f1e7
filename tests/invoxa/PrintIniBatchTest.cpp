#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/HandoffCsv.h"
#include "invoxa/HandoffIdentity.h"
#include "invoxa/PrintIniBatch.h"
#include "invoxa/VoucherPrintRun.h"
#include "settings/IniFile.h"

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

// A print stores the customer block only over the hand-off it was read from. Whatever replaced
// the pair meanwhile (another hand-off of another customer, or of the same one with new lines)
// keeps its customer and person in charge; the sender block, remarks and options are stored as
// always. Unchanged, everything is stored.
TEST(PrintIniBatchTest, AStoreAfterANewerHandoffKeepsItsCustomer) {
    const QList<QStringList> k001Lines = {{"コード", "商品名"}, {"P1", "ボルト"}};
    const QList<QStringList> k003Lines = {{"コード", "商品名"}, {"P3", "ナット"}, {"P4", "座金"}};
    const struct {
        const char* what;
        QString code;
        QList<QStringList> lines;
        bool keepsHandoff;
    } cases[] = {
        {"unchanged", "K001", k001Lines, false},
        {"another customer's hand-off", "K003", k003Lines, true},
        {"the same customer handed over again", "K001", k001Lines, true},
        {"another code beside the same file", "K003", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString ini = root.filePath("OrvPrint.ini");
        const QString csv = root.filePath("FileCsv.csv");
        ASSERT_TRUE(HandoffCsv::write(csv, k001Lines).ok());
        IniFile(ini).putAll({{"Custom", "YouCode", "K001"},
                             {"Custom", "YouCompany", "得意先一"},
                             {"Company", "MyTan ", "担当一"}});
        const HandoffIdentity read = HandoffIdentity::of(ini);

        // What happens meanwhile: Main's hand-off puts a new file in place and the customer.
        if (!c.lines.isEmpty() && c.keepsHandoff) {
            ASSERT_TRUE(HandoffCsv::write(csv, c.lines).ok());
        }
        if (c.keepsHandoff)
            IniFile(ini).putAll({{"Custom", "YouCode", c.code},
                                 {"Custom", "YouCompany", "得意先三"},
                                 {"Custom", "YouTel", "03-3"},
                                 {"Company", "MyTan ", "担当三"}});
        const QByteArray handed = bytes(csv);

        PrintIniBatch values;
        values.add("Company", "MyCompany", "自社");
        values.addHandoff("Company", "MyTan ", "担当一");
        values.addHandoff("Custom", "YouCompany", "得意先一（編集）");
        values.addHandoff("Custom", "YouTel", "03-1");
        values.add("Rpt_Date", "Tekiyou", "摘要");
        QString why;
        const auto stored = VoucherPrintRun::storeEntryValues(ini, values, read, &why);
        EXPECT_EQ(stored, c.keepsHandoff ? VoucherPrintRun::Stored::AllButHandoff
                                         : VoucherPrintRun::Stored::All);
        const IniFile f(ini);
        EXPECT_EQ(f.getIniString("Company", "MyCompany", ""), "自社");
        EXPECT_EQ(f.getIniString("Rpt_Date", "Tekiyou", ""), "摘要");
        EXPECT_EQ(f.getIniString("Custom", "YouCode", ""), c.keepsHandoff ? c.code : "K001");
        EXPECT_EQ(f.getIniString("Custom", "YouCompany", ""),
                  c.keepsHandoff ? "得意先三" : "得意先一（編集）");
        EXPECT_EQ(f.getIniString("Custom", "YouTel", ""), c.keepsHandoff ? "03-3" : "03-1");
        EXPECT_EQ(f.getIniString("Company", "MyTan ", ""), c.keepsHandoff ? "担当三" : "担当一");
        EXPECT_EQ(bytes(csv), handed);
    }
}

}  // namespace
