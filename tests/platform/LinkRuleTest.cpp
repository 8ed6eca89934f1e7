// Links another user planted where the suite writes: followed only where whoever owns the link
// owns what it names (or the link is root's or the running user's); otherwise the write is
// refused naming the link, and nothing anywhere changes. The tests run as root, so the links are
// given to another user with lchown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/QtPrintDevice.h"

namespace {

constexpr uid_t kOwner = 1234;  // the installation's owner
constexpr gid_t kGroup = 1234;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The installation, the owner's and open to the group, and beside it a root-only folder.
class Site {
public:
    Site() {
        for (const char* sub : {"inst", "inst/exe", "secret"}) QDir(dir.path()).mkdir(sub);
        m_ok = give("inst", kOwner, kGroup, 0775) && give("inst/exe", kOwner, kGroup, 0775) &&
               give("secret", 0, 0, 0700) && put("secret/root.txt", "root's own\n", 0, 0600) &&
               put("inst/own.txt", "owner's own\n", kOwner, 0664);
    }
    bool ok() const { return m_ok; }

    QString at(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    bool give(const char* name, uid_t uid, gid_t gid, mode_t mode) const {
        const QByteArray path = QFile::encodeName(at(name));
        return ::lchown(path.constData(), uid, gid) == 0 &&
               (mode == 0 || ::chmod(path.constData(), mode) == 0);
    }
    bool put(const char* name, const QByteArray& bytes, uid_t uid, mode_t mode) const {
        QFile f(at(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
        f.close();
        return give(name, uid, uid, mode);
    }
    // A link at `name` to `to`, owned by `uid`.
    void link(const char* to, const char* name, uid_t uid) const {
        ASSERT_TRUE(QFile::link(at(to), at(name)));
        ASSERT_TRUE(give(name, uid, uid, 0));
    }

    QTemporaryDir dir;

private:
    bool m_ok = false;
};

class LinkRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to another user";
    }
};

constexpr const char* csv = "inst/exe/FileCsv.csv";

struct Case {
    const char* what;
    std::function<void(Site&)> plant;
    const char* writtenAt;    // the file that takes the new text; null when refused
    const char* refusedLink;  // the link the refusal names
};

// Links planted at the hand-off's name, and where a write through them lands.
const std::vector<Case>& linkCases() {
    static const std::vector<Case> cases = {
        {"owner's link to a root-only file",
         [](Site& s) { s.link("secret/root.txt", csv, kOwner); }, nullptr, csv},
        {"owner's dangling link into a root-only folder",
         [](Site& s) { s.link("secret/made.txt", csv, kOwner); }, nullptr, csv},
        {"owner's link to the owner's own file",
         [](Site& s) { s.link("inst/own.txt", csv, kOwner); }, "inst/own.txt", nullptr},
        {"owner's dangling link in the owner's folder",
         [](Site& s) { s.link("inst/made.txt", csv, kOwner); }, "inst/made.txt", nullptr},
        {"root's link to a root-only file", [](Site& s) { s.link("secret/root.txt", csv, 0); },
         "secret/root.txt", nullptr},
        {"owner's link to a root-only folder on the way",
         [](Site& s) {
             ASSERT_TRUE(QDir(s.at("inst/exe")).removeRecursively());
             s.link("secret", "inst/exe", kOwner);
         },
         nullptr, "inst/exe"},
        {"root's link to the owner's link to a root-only file",
         [](Site& s) {
             s.link("secret/root.txt", "inst/hop", kOwner);
             s.link("inst/hop", csv, 0);
         },
         nullptr, "inst/hop"},
        {"owner's link to a root file that the owner's link names",
         [](Site& s) {
             s.link("secret/root.txt", "inst/hop", kOwner);
             s.link("inst/hop", csv, kOwner);
         },
         nullptr, "inst/hop"},
    };
    return cases;
}

TEST_F(LinkRuleTest, ALinkIsFollowedOnlyWhereItsOwnerOwnsWhatItNames) {
    for (const Case& c : linkCases()) {
        SCOPED_TRACE(c.what);
        Site s;
        ASSERT_TRUE(s.ok());
        c.plant(s);
        const QByteArray root = bytesOf(s.at("secret/root.txt"));
        const QStringList secret = QDir(s.at("secret")).entryList(QDir::AllEntries | QDir::Hidden);

        KeptFileReplace::Failure failure;
        const bool written = KeptFileReplace::write(s.at(csv), "new\r\n", &failure);
        EXPECT_EQ(written, c.writtenAt != nullptr) << failure.text().toStdString();
        if (c.writtenAt) {
            EXPECT_EQ(bytesOf(s.at(c.writtenAt)), "new\r\n");
            EXPECT_TRUE(QFileInfo(s.at(csv)).isSymLink()) << "the link stays a link";
            EXPECT_EQ(FilePlace::target(s.at(csv)), s.at(c.writtenAt));
            if (QByteArray(c.writtenAt) == "secret/root.txt") continue;
        } else {
            EXPECT_EQ(failure.step, KeptFileReplace::Failure::Step::Walk);
            const QString line = failure.text();
            EXPECT_TRUE(line.contains(QStringLiteral("「%1」").arg(s.at(c.refusedLink))))
                << line.toStdString();
            EXPECT_EQ(line, FilePlace::refusedLink(s.at(csv)));
            EXPECT_EQ(line, FilePlace::whyNotWritable(s.at(csv)));
        }
        EXPECT_EQ(bytesOf(s.at("secret/root.txt")), root);
        EXPECT_EQ(QDir(s.at("secret")).entryList(QDir::AllEntries | QDir::Hidden), secret);
    }
}

// A read follows the same links a write would: through a link it may not follow nothing is read,
// and the refusal names the link; otherwise what the link leads to is read, or found missing.
TEST_F(LinkRuleTest, AReadFollowsALinkOnlyWhereAWriteWould) {
    for (const Case& c : linkCases()) {
        SCOPED_TRACE(c.what);
        Site s;
        ASSERT_TRUE(s.ok());
        c.plant(s);
        const QString path = s.at(csv);
        FilePlace::Kind kind = FilePlace::Kind::Regular;
        const std::optional<QByteArray> bytes = FilePlace::readRegular(path, &kind);
        EXPECT_EQ(FilePlace::kindOf(path), kind);
        if (c.refusedLink) {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(kind, FilePlace::Kind::Refused);
            EXPECT_EQ(FilePlace::openRegular(path), -1);
            EXPECT_TRUE(FilePlace::refusedLink(path).contains(
                QStringLiteral("「%1」").arg(s.at(c.refusedLink))));
        } else if (QFileInfo::exists(s.at(c.writtenAt))) {
            EXPECT_EQ(kind, FilePlace::Kind::Regular);
            EXPECT_EQ(bytes, bytesOf(s.at(c.writtenAt)));
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(kind, FilePlace::Kind::NoAccess);
        }
    }
}

// A link the running user owns is the user's own choice, whoever owns what it names.
// A link to a missing file on the way to nothing, a link at the end that the rule lets: target()
// names the file the write goes to, as it did.
TEST_F(LinkRuleTest, TargetOfAFollowedLinkIsTheFileItLeadsTo) {
    Site s;
    ASSERT_TRUE(s.ok());
    s.link("inst/own.txt", "inst/exe/a", kOwner);
    s.link("inst/exe/a", "inst/exe/b", 0);
    s.link("inst/nowhere.txt", "inst/exe/c", kOwner);
    EXPECT_EQ(FilePlace::target(s.at("inst/exe/b")), s.at("inst/own.txt"));
    EXPECT_EQ(FilePlace::target(s.at("inst/exe/c")), s.at("inst/nowhere.txt"));
    EXPECT_EQ(FilePlace::target(s.at("inst/own.txt")), s.at("inst/own.txt"));
    EXPECT_TRUE(FilePlace::refusedLink(s.at("inst/exe/b")).isEmpty());
}

// Whatever stands at the name and is no regular file is named and left alone, at once: a FIFO
// never holds the write in open().
TEST_F(LinkRuleTest, AFifoOrAFolderAtTheNameIsRefusedAndLeftAlone) {
    const struct {
        const char* what;
        std::function<void(Site&)> plant;
        std::function<bool(const QString&)> stillThere;
    } cases[] = {
        {"fifo",
         [](Site& s) {
             ::mkfifo(QFile::encodeName(s.at("inst/exe/FileCsv.csv")).constData(), 0666);
         },
         [](const QString& csv) {
             struct stat st {};
             return ::lstat(QFile::encodeName(csv).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
         }},
        {"folder", [](Site& s) { QDir().mkdir(s.at("inst/exe/FileCsv.csv")); },
         [](const QString& csv) { return QFileInfo(csv).isDir(); }},
        {"owner's link to a fifo in the owner's folder",
         [](Site& s) {
             ::mkfifo(QFile::encodeName(s.at("inst/pipe")).constData(), 0666);
             s.give("inst/pipe", kOwner, kGroup, 0);
             s.link("inst/pipe", "inst/exe/FileCsv.csv", kOwner);
         },
         [](const QString& csv) { return QFileInfo(csv).isSymLink(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Site s;
        ASSERT_TRUE(s.ok());
        c.plant(s);
        const QString csv = s.at("inst/exe/FileCsv.csv");
        KeptFileReplace::Failure failure;
        EXPECT_FALSE(KeptFileReplace::write(csv, "new\r\n", &failure));
        EXPECT_EQ(failure.step, KeptFileReplace::Failure::Step::NotRegular);
        EXPECT_TRUE(failure.text().contains(QStringLiteral("通常の ファイル では ありません")))
            << failure.text().toStdString();
        EXPECT_TRUE(c.stillThere(csv));
        EXPECT_EQ(
            QDir(s.at("inst/exe"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            QStringList{"FileCsv.csv"});
    }
}

// $ORV_PRINT_DIR through the owner's link to a root-only folder: root's document is refused
// naming the link, and nothing is made in that folder.
TEST_F(LinkRuleTest, APrintFolderBehindAnotherUsersLinkIsRefused) {
    Site s;
    ASSERT_TRUE(s.ok());
    s.link("secret", "inst/print", kOwner);
    qputenv("ORV_PRINT_DIR", QFile::encodeName(s.at("inst/print")));
    QtPrintDevice device;
    device.setDocName(QStringLiteral("Bar"));
    EXPECT_FALSE(device.beginDoc());
    qunsetenv("ORV_PRINT_DIR");
    EXPECT_EQ(device.errorText(),
              PrintDevice::failureLine(PrintDevice::Failure::FolderLocked, s.at("inst/print"),
                                       {0, FilePlace::refusedLink(s.at("inst/print"))}));
    EXPECT_TRUE(device.errorText().contains(QStringLiteral("リンク")))
        << device.errorText().toStdString();
    EXPECT_EQ(QDir(s.at("secret"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"root.txt"});
}

}  // namespace
