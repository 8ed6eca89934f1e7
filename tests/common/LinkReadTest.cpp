// The installation's owner links a file the programs read to a root-only one: root's programs
// read none of it and name the link, its owner and what it names; the owner's link to the
// owner's own file is read as before. The tests run as root and give the links to another user.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "common/HandoffCsv.h"
#include "common/SettingsLinks.h"
#include "common/SystemIniCheck.h"
#include "platform/FilePlace.h"
#include "settings/IniFile.h"
#include "storekeep/DBCtl.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/HistoryTransfer.h"
#include "tests/FileOwnership.h"
#include "tests/common/CommonTestSupport.h"

namespace {

constexpr uid_t kOwner = 1234;  // the installation's owner

// A small SQLite database, as the history file, its template and a backup are.
QByteArray smallDatabase(const QString& folder) {
    const QString path = folder + QStringLiteral("/small.db");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QFile::remove(path);
    return bytes;
}

// What a reader made of the file: whether it got to the file's contents, and what it told.
struct Outcome {
    bool read = false;
    QString told;
};

struct Reader {
    const char* what;
    QByteArray content;  // what the file holds (empty: a small database)
    // Reads the file at `path` in the installation folder `orv`, with the box log of `env`.
    std::function<Outcome(const QString& path, const QString& orv, TestEnvironment& env)> read;
};

QString boxText(TestEnvironment& env) {
    const auto boxes = env.boxes();
    return boxes.isEmpty() ? QString() : boxes.last()[QStringLiteral("text")].toString();
}

const Reader kReaders[] = {
    {"hand-off", "title,\r\nA1,\r\n",
     [](const QString& path, const QString&, TestEnvironment&) {
         const auto text = HandoffCsv::readText(path);
         return Outcome{text && text->lines == QStringList{"title,", "A1,"}, QString()};
     }},
    {"ini value, and the start-up box", "[Print]\r\nYouCode=A1\r\n",
     [](const QString& path, const QString&, TestEnvironment& env) {
         const bool read = IniFile(path).getIniString("Print", "YouCode", "none") == "A1";
         SettingsLinks::tell({path});
         return Outcome{read, boxText(env)};
     }},
    {"system ini", "[FileName]\r\nORVPATH=/srv/orv\r\n",
     [](const QString&, const QString&, TestEnvironment& env) {
         c_IniFileIO io;
         const bool read = SystemIniCheck::OrvPathOrTell(io) == "/srv/orv";
         return Outcome{read, boxText(env)};
     }},
    {"history file", QByteArray(),
     [](const QString& path, const QString&, TestEnvironment&) {
         DBCtl live;
         HistoryTransfer history(live);
         const bool read = history.open(path);
         return Outcome{read, history.error().description};
     }},
    {"history template", QByteArray(),
     [](const QString& path, const QString&, TestEnvironment&) {
         DBCtl live;
         HistoryTransfer history(live);
         const bool read = history.create(path);
         return Outcome{read, history.error().description};
     }},
    {"backup to restore", QByteArray(),
     [](const QString& path, const QString& orv, TestEnvironment&) {
         // A database of another schema: read, then refused for what it holds.
         const EngineError err = DbFileReplace::replace(path, orv + "/DB/orvsys.mdb");
         return Outcome{err.number != EngineErr::NotAFile, err.description};
     }},
};

class LinkReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to another user";
    }
};

TEST_F(LinkReadTest, EachReaderFollowsALinkOnlyWhereItsOwnerOwnsWhatItNames) {
    for (const Reader& r : kReaders) {
        for (const bool ownersFile : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (ownersFile ? ": owner's file" : ": root's file"));
            TestEnvironment env;
            const QDir top(env.path());
            for (const char* sub : {"inst", "inst/Ini", "inst/DB", "secret"})
                ASSERT_TRUE(top.mkpath(sub));
            for (const char* sub : {"inst", "inst/Ini"})
                ASSERT_TRUE(FileOwnership::give(top.filePath(sub), kOwner, kOwner, 0775));
            ASSERT_TRUE(FileOwnership::give(top.filePath("secret"), 0, 0, 0700));
            const QString target = top.filePath(ownersFile ? "inst/own.x" : "secret/root.x");
            {
                QFile f(target);
                const QByteArray bytes =
                    r.content.isEmpty() ? smallDatabase(env.path()) : r.content;
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            }
            const uid_t owner = ownersFile ? kOwner : 0;
            ASSERT_TRUE(FileOwnership::give(target, owner, owner, 0600));
            // The system ini lies in the Windows folder; every other file in the installation.
            const QString link = QByteArray(r.what) == "system ini"
                                     ? top.filePath("Orvsys.ini")
                                     : top.filePath("inst/Ini/file.x");
            ASSERT_TRUE(QFile::link(target, link));
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOwner, kOwner), 0);

            const Outcome out = r.read(link, top.filePath("inst"), env);
            EXPECT_EQ(out.read, ownersFile);
            const QString refusal = FilePlace::refusedLink(link);
            if (ownersFile) {
                EXPECT_TRUE(refusal.isEmpty());
                EXPECT_FALSE(out.told.contains(QStringLiteral("リンク"))) << out.told.toStdString();
            } else {
                ASSERT_FALSE(refusal.isEmpty());
                EXPECT_TRUE(refusal.contains(QStringLiteral("「%1」").arg(link)));
                EXPECT_TRUE(refusal.contains(QStringLiteral("「%1」").arg(target)));
                // The hand-off's box is the voucher form's, shown in the program's own test.
                if (QByteArray(r.what) != "hand-off") {
                    EXPECT_TRUE(out.told.contains(refusal)) << out.told.toStdString();
                }
            }
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(FileOwnership::shapeOf(target), (FileOwnership::Shape{owner, owner, 0600}));
        }
    }
}

}  // namespace
