// A rewrite of an ini file starts from a whole read of it and puts its result in place only while
// the file is still as read: another program writing the file in place (cut, then written anew,
// as a text editor does) or a read the disk answers short never makes a rewrite store less than
// the file held. What cannot be read whole is not written, and the box is told why.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "platform/KeptFileReplace.h"
#include "platform/WholeRead.h"
#include "settings/IniFile.h"
#include "tests/settings/IniTestSupport.h"

namespace {

const QByteArray kWhole =
    "[Company]\r\nMyCompany=Orvane\r\nMyTel=03-0000\r\n[Custom]\r\nYouCode=K001\r\n"
    "[Rpt_Date]\r\nDenpyouNum=41\r\n[Rpt_Opt]\r\nFontPich=\xe5\xb0\x8f\r\n";
// Where another writer had got to: [Company] cut inside MyCompany, the rest not yet there.
const QByteArray kCut = kWhole.left(20);
const QByteArray kExtra = "[Extra]\r\nAddedBy=editor\r\n";

class IniWholeReadTest : public ::testing::Test {
protected:
    void TearDown() override {
        WholeRead::setAfterRead(nullptr);
        KeptFileReplace::setBeforeRename(nullptr);
    }
    bool nextNumber() const { return ini.putIniString("Rpt_Date", "DenpyouNum", "42") == 1; }

    QTemporaryDir dir;
    QString path = dir.filePath("OrvPrint.ini");
    IniFile ini{path};
};

// What happens at the n-th read (from 1): the file changed in place, the bytes cut, an error.
using AtRead = std::function<int(int n, const QString& path, QByteArray* bytes)>;

struct ReadCase {
    const char* name;
    QByteArray before;  // the file when the rewrite starts
    AtRead atRead;
    bool written;
    const char* why;  // a word of the refusal's line
};

TEST_F(IniWholeReadTest, ARewriteStartsOnlyFromAWholeReadOfTheFile) {
    const ReadCase cases[] = {
        {"another writer finishes the file during the first read", kCut,
         [](int n, const QString& p, QByteArray*) {
             if (n == 1) TempWinDir::write(p, kWhole);
             return 0;
         },
         true, ""},
        {"the disk answers the first read short", kWhole,
         [](int n, const QString&, QByteArray* bytes) {
             if (n == 1) bytes->truncate(20);
             return 0;
         },
         true, ""},
        {"the disk answers every read short", kWhole,
         [](int, const QString&, QByteArray* bytes) {
             bytes->truncate(20);
             return 0;
         },
         false, "最後まで 読み込めませんでした"},
        {"another writer never stops", kWhole,
         [](int n, const QString& p, QByteArray*) {
             TempWinDir::write(p, kWhole + ";" + QByteArray(n, '+') + "\r\n");
             return 0;
         },
         false, "書き換えている 途中"},
        {"the read fails with an I/O error", kWhole,
         [](int, const QString&, QByteArray*) { return EIO; }, false,
         "読み込めませんでした（装置の読み書きに失敗しました）"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWinDir::write(path, c.before);
        int reads = 0;
        WholeRead::setAfterRead(
            [&](const QString& p, QByteArray* bytes) { return c.atRead(++reads, p, bytes); });
        const QByteArray heldBefore = TempWinDir::read(path);
        EXPECT_EQ(nextNumber(), c.written);
        WholeRead::setAfterRead(nullptr);
        const QByteArray after = TempWinDir::read(path);
        const QString why = IniFile::whyNotWritten(path);
        if (c.written) {
            EXPECT_EQ(after, QByteArray(kWhole).replace("DenpyouNum=41", "DenpyouNum=42"));
            EXPECT_EQ(why, QString());
        } else {
            // Nothing of this program's: the file holds what it held, or what the other wrote.
            EXPECT_TRUE(after.startsWith(kWhole)) << after.constData();
            EXPECT_GE(after.size(), heldBefore.size());
            EXPECT_TRUE(why.contains(QStringLiteral("「%1」").arg(path))) << why.toStdString();
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("権限"))) << why.toStdString();
        }
    }
}

// Another program writes the file in place between this one's read and its rename: the rewrite
// starts again from what the other wrote, and keeps it.
TEST_F(IniWholeReadTest, AFileChangedBeforeTheRenameIsReadAgainAndWhatTheOtherWroteIsKept) {
    struct Case {
        const char* name;
        QList<QByteArray> writes;  // what the other writer leaves at each rename, in turn
    };
    const Case cases[] = {
        {"a key added", {kWhole + kExtra}},
        {"cut, then written anew with a key added", {kCut, kWhole + kExtra}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWinDir::write(path, kWhole);
        int renames = 0;
        KeptFileReplace::setBeforeRename([&](const QString& p) {
            if (renames < c.writes.size()) TempWinDir::write(p, c.writes[renames]);
            ++renames;
        });
        EXPECT_TRUE(nextNumber());
        EXPECT_EQ(renames, c.writes.size() + 1);
        EXPECT_EQ(TempWinDir::read(path),
                  QByteArray(kWhole).replace("DenpyouNum=41", "DenpyouNum=42") + kExtra);
    }
}

TEST_F(IniWholeReadTest, AFileChangedBeforeEveryRenameIsLeftAsTheOtherWroteIt) {
    TempWinDir::write(path, kWhole);
    int renames = 0;
    KeptFileReplace::setBeforeRename([&](const QString& p) {
        ++renames;
        TempWinDir::write(p, kWhole + ";" + QByteArray(renames, '+') + "\r\n");
    });
    EXPECT_FALSE(nextNumber());
    EXPECT_GT(renames, 1);
    EXPECT_EQ(TempWinDir::read(path), kWhole + ";" + QByteArray(renames, '+') + "\r\n");
    const QString why = IniFile::whyNotWritten(path);
    EXPECT_TRUE(
        why.contains(QStringLiteral("「%1」 は 他のプログラム が 書き換えている 途中").arg(path)))
        << why.toStdString();
    // Beside it nothing is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"OrvPrint.ini"});
}

// A read that finds a file being rewritten waits for it to hold still before it counts it: a
// value read meanwhile is the one the file holds once written.
TEST_F(IniWholeReadTest, AValueIsReadFromTheFileOnceItHoldsStill) {
    TempWinDir::write(path, kCut);
    int reads = 0;
    WholeRead::setAfterRead([&](const QString& p, QByteArray*) {
        if (++reads == 1) TempWinDir::write(p, kWhole);
        return 0;
    });
    EXPECT_EQ(ini.iniRead("Rpt_Date", "DenpyouNum"), "41");
    EXPECT_EQ(reads, 2);
}

}  // namespace
