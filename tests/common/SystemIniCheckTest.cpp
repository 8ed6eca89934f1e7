// A system ini that gives no installation folder is named in the start-up box with what is wrong
// with it; what is no regular file is never opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/SystemIniCheck.h"
#include "tests/common/CommonTestSupport.h"

namespace {

// Each expected text is the file's name plus the fault, then Lost, then Place when a file has to
// be put there, or Write when only the key has to be written.
const QString Title = QStringLiteral("インストールフォルダが分かりません");
const QString Lost =
    QStringLiteral("\r\nインストールフォルダ（データファイルのある所）が分かりません。\r\n\r\n");
const QString Place = QStringLiteral(
    "セクション［FileName］に ORVPATH=インストールフォルダ を書いたファイルを置いてから、"
    "もう一度起動して下さい。");
const QString Write = QStringLiteral(
    "セクション［FileName］に ORVPATH=インストールフォルダ を書いてから、もう一度起動して下さい。");

TEST(SystemIniCheck, AnIniWithoutTheInstallationFolderIsNamedWithItsFault) {
    const struct {
        const char* name;
        // Left empty in the missing case, so nothing is at the path.
        std::function<void(const QString&)> make;  // puts it at the ini's path
        QString says;                              // after the file's name
    } cases[] = {
        {"missing", [](const QString&) {}, QStringLiteral("が見つかりません。") + Lost + Place},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0644), 0); },
         QStringLiteral("は通常のファイルではありません（名前付きパイプです）。") + Lost +
             QStringLiteral("それを移動するか削除して、") + Place},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
         QStringLiteral("は通常のファイルではありません（フォルダです）。") + Lost +
             QStringLiteral("それを移動するか削除して、") + Place},
        {"a link to a device",
         [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), p)); },
         QStringLiteral("は通常のファイルではありません（デバイスです）。") + Lost +
             QStringLiteral("それを移動するか削除して、") + Place},
        {"junk",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The explicit length writes the bytes past the zero bytes too. The ORVPATH lines sit
             // before any section or under another one, never under [FileName], so the key counts
             // as absent.
             f.write("\x89PNG\r\n\x1a\n\0\0junk ORVPATH=/x\n[Comm]\nORVPATH=/y\n", 44);
         },
         QStringLiteral("のセクション［FileName］に キー ORVPATH がありません。") + Lost + Write},
        {"an empty value",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // A value of only spaces counts as empty, not as a folder named by blanks.
             f.write("[FileName]\r\nORVPATH=  \r\n");
         },
         QStringLiteral("のセクション［FileName］の キー ORVPATH が空です。") + Lost + Write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment per case, so each case's ini path and recorded boxes are its own.
        TestEnvironment env;
        const QString ini = env.path() + QStringLiteral("/Orvsys.ini");
        c.make(ini);
        c_IniFileIO io;
        // An empty result is how a fault is reported; the box then says why.
        EXPECT_EQ(SystemIniCheck::OrvPathOrTell(io), QString());
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), Title);
        EXPECT_EQ(boxes[0]["icon"].toString(), QStringLiteral("critical"));
        EXPECT_EQ(boxes[0]["text"].toString(),
                  QStringLiteral("システム設定ファイル｢") + ini + QStringLiteral("｣") + c.says);
    }
}

TEST(SystemIniCheck, AnIniThatNamesTheFolderGivesItWithoutABox) {
    TestEnvironment env;
    env.writeSystemIni(QStringLiteral("[FileName]\r\nORVPATH=/srv/orv\r\n"));
    c_IniFileIO io;
    // The value comes back as written, and with no box shown.
    EXPECT_EQ(SystemIniCheck::OrvPathOrTell(io), QStringLiteral("/srv/orv"));
    EXPECT_TRUE(env.boxes().isEmpty());
}

// Root reads every file: the unreadable case is looked at as another user would see it.
TEST(SystemIniCheck, AnUnreadableIniSaysSo) {
    // Built directly as a fault value: the kind, the file's path, 0, EACCES and an empty last
    // field. EACCES picks the missing-permission reason in the text.
    c_IniFileIO::OrvPathFault f{c_IniFileIO::OrvPathFault::Kind::Unreadable,
                                QStringLiteral("/home/u/.config/orvane/Orvsys.ini"),
                                0,
                                EACCES,
                                {}};
    EXPECT_EQ(SystemIniCheck::Failure(f).text,
              QStringLiteral("システム設定ファイル｢/home/u/.config/orvane/Orvsys.ini｣を読めません"
                             "（読み取りの権限がありません）。") +
                  Lost + QStringLiteral("読めるようにしてから、もう一度起動して下さい。"));
}

}  // namespace
