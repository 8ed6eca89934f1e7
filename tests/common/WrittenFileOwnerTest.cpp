// The hand-off file, an ini file and a printed PDF as root writes them into folders that belong
// to another user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "common/HandoffCsv.h"
#include "platform/QtPrintDevice.h"
#include "settings/IniFile.h"
#include "tests/FileOwnership.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1234;
constexpr uid_t kNobody = 65534;

using FileOwnership::AsUser;
using FileOwnership::give;
using FileOwnership::Shape;
using FileOwnership::shapeOf;

bool handOff(const QString& path) { return HandoffCsv::write(path, {{"title"}, {"A1"}}).ok(); }

// One page drawn into the print folder; the file it became.
QString printOnePage() {
    QtPrintDevice device;
    device.setDocName(QStringLiteral("Bar"));
    if (!device.beginDoc() || !device.startPage() || !device.fillRect(QRect(100, 100, 50, 50)) ||
        !device.endPage() || !device.endDoc())
        return QString();
    return device.lastFile();
}

class WrittenFileOwnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        ASSERT_TRUE(dir.isValid());
        m_mask = ::umask(022);
        // Each folder is the owner's and open to the owner's group, as an installation shared by
        // two users is.
        ASSERT_TRUE(give(dir.path(), 0, 0, 0755));
        for (const char* sub : {"exe", "Ini", "print"}) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(sub));
            ASSERT_TRUE(give(dir.filePath(sub), kOwner, kGroup, 0775));
        }
        qputenv("ORV_PRINT_DIR", QFile::encodeName(dir.filePath("print")));
    }
    void TearDown() override {
        if (::geteuid() != 0) return;
        qunsetenv("ORV_PRINT_DIR");
        ::umask(m_mask);
    }

    QString csv() const { return dir.filePath("Ini/FileCsv.csv"); }

    QTemporaryDir dir;

private:
    mode_t m_mask = 022;
};

TEST_F(WrittenFileOwnerTest, EachFileTakesItsFoldersOwnerOrKeepsTheOneItReplaces) {
    const Shape owners{kOwner, kGroup, 0664};
    const QString ini = dir.filePath("Ini/OrvPrint.ini");
    const auto ownersFile = [&] { return handOff(csv()) && give(csv(), kOwner, kGroup, 0664); };
    const struct Case {
        const char* what;
        uid_t uid;  // who writes: root, or a member of the owner's group
        std::function<bool()> before;
        std::function<bool()> write;
        QString file;
        Shape expected;
    } cases[] = {
        {"hand-off made new", 0, {}, [&] { return handOff(csv()); }, csv(), owners},
        {"hand-off over the owner's 0664 file", 0, ownersFile, [&] { return handOff(csv()); },
         csv(), owners},
        // A new file the member cannot give away: the group's, which the owner is in.
        {"hand-off by a group member over the owner's file", kNobody, ownersFile,
         [&] { return handOff(csv()); }, csv(), Shape{kNobody, kGroup, 0664}},
        {"hand-off made new by a group member", kNobody, [&] { return QFile::remove(csv()); },
         [&] { return handOff(csv()); }, csv(), Shape{kNobody, kGroup, 0664}},
        {"print ini made new",
         0,
         {},
         [&] { return IniFile(ini).putIniString("Voucher", "No", "1") == 1; },
         ini,
         owners},
        // A printed page is the user's own; it holds the shop's data, so with no data file to
        // say otherwise nobody else gets a right to it, whatever the umask.
        {"PDF",
         0,
         {},
         [&] { return printOnePage() == dir.filePath("print/Bar-0001.pdf"); },
         dir.filePath("print/Bar-0001.pdf"),
         Shape{0, 0, 0600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) {
            ASSERT_TRUE(c.before());
        }
        bool written = false;
        if (c.uid != 0) {
            AsUser member(c.uid, kGroup);
            ASSERT_TRUE(member.ok());
            written = c.write();
        } else {
            written = c.write();
        }
        ASSERT_TRUE(written);
        EXPECT_EQ(shapeOf(c.file), c.expected);
    }
    EXPECT_EQ(HandoffCsv::readLines(csv()).value(), (QStringList{"title,", "A1,"}));
}

}  // namespace
