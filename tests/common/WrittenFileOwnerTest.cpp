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
#include <ostream>

#include "common/HandoffCsv.h"
#include "platform/QtPrintDevice.h"
#include "settings/IniFile.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1234;
constexpr uid_t kNobody = 65534;

struct Shape {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) {
    return out << s.uid << ':' << s.gid << " 0" << std::oct << s.mode << std::dec;
}

std::optional<Shape> shapeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Shape{st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

bool give(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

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

    QString csv() const { return dir.filePath("exe/FileCsv.csv"); }

    QTemporaryDir dir;

private:
    mode_t m_mask = 022;
};

TEST_F(WrittenFileOwnerTest, EachFileTakesItsFoldersOwnerOrKeepsTheOneItReplaces) {
    const Shape owners{kOwner, kGroup, 0664};
    const QString ini = dir.filePath("Ini/OrvPrint.ini");
    QString pdf;
    const struct Case {
        const char* what;
        uid_t uid;  // who writes: root, or a member of the owner's group
        std::function<bool()> before;
        std::function<bool()> write;
        std::function<QString()> file;
        Shape expected;
    } cases[] = {
        {"hand-off made new", 0, {}, [&] { return handOff(csv()); }, [&] { return csv(); }, owners},
        {"hand-off over the owner's 0664 file", 0,
         [&] { return handOff(csv()) && give(csv(), kOwner, kGroup, 0664); },
         [&] { return handOff(csv()); }, [&] { return csv(); }, owners},
        {"hand-off by a group member over the owner's file", kNobody,
         [&] { return handOff(csv()) && give(csv(), kOwner, kGroup, 0664); },
         [&] { return handOff(csv()); }, [&] { return csv(); }, owners},
        {"hand-off made new by a group member",
         kNobody,
         [&] { return QFile::remove(csv()); },
         [&] { return handOff(csv()); },
         [&] { return csv(); },
         {kNobody, kGroup, 0664}},
        {"print ini made new",
         0,
         {},
         [&] { return IniFile(ini).putIniString("Voucher", "No", "1") == 1; },
         [&] { return ini; },
         owners},
        // A printed page is the user's own, with the user's usual mode.
        {"PDF",
         0,
         {},
         [&] {
             pdf = printOnePage();
             return !pdf.isEmpty();
         },
         [&] { return pdf; },
         {0, 0, 0644}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) ASSERT_TRUE(c.before());
        if (c.uid != 0) {
            ASSERT_EQ(::setegid(kGroup), 0);
            ASSERT_EQ(::seteuid(c.uid), 0);
        }
        const bool written = c.write();
        if (c.uid != 0 && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
        ASSERT_TRUE(written);
        EXPECT_EQ(shapeOf(c.file()), c.expected);
    }
    EXPECT_EQ(HandoffCsv::readLines(csv()).value(), (QStringList{"title,", "A1,"}));
}

}  // namespace
