// A read of the data file that the disk refuses, or gives short, is told as the disk's failure
// with the system's error, never as a damaged file; a file really damaged still says so.
#include <QFile>
#include <cerrno>
#include <cstring>

#include "StoreFixture.h"
#include "tests/FaultyDisk.h"

namespace {

class ReadFaultTest : public StoreFixture {};

TEST_F(ReadFaultTest, AReadTheDiskRefusesIsAnIoErrorAndTheFileStaysWhole) {
    auto db = openDb();
    const QString read = QStringLiteral("SELECT Count(*) AS n FROM Master");
    QByteArray whole = fileBytes(dbPath);
    // Another program's commit, as far as the connection can tell: its change counter moves, so
    // the next read goes to the disk for every page.
    const auto changedOnDisk = [&] {
        whole[27] = static_cast<char>(whole[27] + 1);
        QFile f(dbPath);
        return f.open(QIODevice::ReadWrite) && f.seek(27) && f.write(whole.mid(27, 1)) == 1;
    };

    const struct {
        const char* what;
        int sysErrno;  // the failed read's system error; 0: a read that comes back short
        int nth;       // the read that fails: the second is page 1
        QString errorNo;
        int failedErrno;
        QString text;
    } faults[] = {
        {"refused", EIO, 1, "3043", EIO,
         "Error number: 3043\rdisk I/O error: " + QString::fromLocal8Bit(std::strerror(EIO))},
        {"short", 0, 2, "3043", EngineError::ShortRead,
         "Error number: 3043\rdisk I/O error: a read came back short of what the file holds"},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(c.what);
        QFile::remove(boxLog);
        ASSERT_TRUE(changedOnDisk());
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, c.sysErrno, c.nth);
            EXPECT_EQ(db->CurOpen(read), -102);
            EXPECT_TRUE(disk.struck());
        }
        EXPECT_EQ(db->DBErrorNo(), c.errorNo);
        EXPECT_EQ(db->failedErrno(), c.failedErrno);
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0]["text"].toString(), c.text);
        // The disk reads again: the same connection reads the whole file.
        EXPECT_EQ(scalar(*db, read), "0");
        EXPECT_EQ(fileBytes(dbPath), whole);
    }
}

// A page the disk gave short is not kept: the engine would fill it with zeros and keep it, and
// every later read of the table would call the file damaged (or find nothing) until another
// program wrote the file.
TEST_F(ReadFaultTest, APageReadShortIsReadAgainFromTheDiskNextTime) {
    auto db = openDb();
    for (int i = 0; i < 300; ++i)  // the table and its index over several pages
        db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('P%1', 'n')")
                        .arg(i, 3, 10, QLatin1Char('0')));
    db->DBCommite();
    const QString read = QStringLiteral("SELECT Name FROM Master WHERE Code = 'P100'");
    // Each read of the look-up in turn: the change counter, page 1, the index's and the
    // table's pages.
    for (int nth = 1; nth <= 5; ++nth) {
        SCOPED_TRACE(nth);
        QByteArray whole = fileBytes(dbPath);
        whole[27] = static_cast<char>(whole[27] + 1);  // read anew, as after another's commit
        {
            QFile f(dbPath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(27) &&
                        f.write(whole.mid(27, 1)) == 1);
        }
        QFile::remove(boxLog);
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, 0, nth);
            EXPECT_EQ(db->CurOpen(read), -102);
            ASSERT_TRUE(disk.struck());
        }
        EXPECT_EQ(db->DBErrorNo(), "3043");
        EXPECT_EQ(db->failedErrno(), EngineError::ShortRead);
        EXPECT_EQ(boxes().size(), 1);
        EXPECT_EQ(scalar(*db, read), "n");
        db->DBRollback();
        EXPECT_EQ(scalar(*db, read), "n");
    }
}

// An open (its check, its compaction, the open itself) whose read of a sound file comes back
// short, whichever read it is: the file is never called damaged, and the next open works.
TEST_F(ReadFaultTest, AnOpenWhoseReadComesBackShortNeverCallsTheFileDamaged) {
    {
        auto db = openDb();
        db->SQLData("INSERT INTO Master (Code, Name) VALUES ('P001', 'n')");
        db->DBCommite();
    }
    bool struck = true;
    int nth = 0;
    while (struck && nth < 200) {
        SCOPED_TRACE(++nth);
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        DBResult r;
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, 0, nth);
            r = db.DBInit();
            struck = disk.struck();
        }
        EXPECT_NE(db.openFault(), DBCtl::OpenFault::NotADatabase);
        if (r != 0) {
            EXPECT_EQ(db.DBErrorNo(), "3043");
        } else {
            EXPECT_EQ(scalar(db, "SELECT Name FROM Master WHERE Code = 'P001'"), "n");
        }
    }
    EXPECT_FALSE(struck);  // every read of an open was tried
    EXPECT_EQ(scalar(*openDb(), "SELECT Name FROM Master WHERE Code = 'P001'"), "n");
}

// The product table's page really damaged: that is what the box says.
TEST_F(ReadFaultTest, ADamagedPageIsStillDamage) {
    auto db = openDb();
    const int pageSize = scalar(*db, "PRAGMA page_size").toInt();
    const qint64 masterPage =
        scalar(*db, "SELECT rootpage FROM sqlite_master WHERE name = 'Master'").toLongLong();
    ASSERT_GT(masterPage, 1);
    const QString read = QStringLiteral("SELECT * FROM Master");  // the table's own pages
    const QByteArray whole = fileBytes(dbPath);
    QByteArray damaged = whole;
    for (qint64 i = (masterPage - 1) * pageSize; i < masterPage * pageSize; ++i)
        damaged[i] = static_cast<char>(0xA5 ^ i);
    damaged[27] = static_cast<char>(damaged[27] + 1);  // read anew
    {
        QFile f(dbPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(damaged), damaged.size());
    }
    QFile::remove(boxLog);
    EXPECT_EQ(db->CurOpen(read), -102);
    EXPECT_EQ(db->DBErrorNo(), "3049");
    EXPECT_EQ(db->failedErrno(), 0);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0]["text"].toString().startsWith("Error number: 3049\r"));
}

}  // namespace
