// The compaction at open while another program's connection holds the database: the file is
// opened as it is, never swapped for a new one, and that connection's later write is kept.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "StoreFixture.h"

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Another program in a child process: it opens the database and holds it as a reader (a read
// inside its transaction) or a writer (an insert not yet committed), says so, and on the word
// writes the row LATER, commits and ends.
class OutsideConnection {
public:
    enum class Hold { Reader, Writer };

    explicit OutsideConnection(Hold hold) {
        if (::pipe(m_toChild) != 0 || ::pipe(m_fromChild) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toChild[1]);
            ::close(m_fromChild[0]);
            ::_exit(run(hold, m_toChild[0], m_fromChild[1]));
        }
        ::close(m_toChild[0]);
        ::close(m_fromChild[1]);
    }
    ~OutsideConnection() {
        ::close(m_toChild[1]);
        ::close(m_fromChild[0]);
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Blocks until the child holds the database; false when it failed to.
    bool held() {
        char c = 0;
        return m_pid > 0 && ::read(m_fromChild[0], &c, 1) == 1 && c == 'H';
    }

    // Lets the child write LATER and end; its exit code (0 when the row was committed).
    int writeAndEnd() {
        const char go = 'W';
        if (::write(m_toChild[1], &go, 1) != 1) return -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static int run(Hold hold, int in, int out) {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit() != 0) return 2;
        if (hold == Hold::Reader) {
            if (db.CurOpen("SELECT Code from Master") != 0) return 3;
        } else {
            db.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'EARLY','n' ) ");
            if (db.Status() != 0) return 3;
        }
        const char c = 'H';
        if (::write(out, &c, 1) != 1) return 4;
        char go = 0;
        if (::read(in, &go, 1) != 1) return 4;
        db.CurClose();
        db.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'LATER','n' ) ");
        if (db.Status() != 0) return 5;
        try {
            db.DBCommite();
        } catch (const OrvError&) {
            return 6;
        }
        db.Class_Terminate();
        return 0;
    }

    int m_toChild[2] = {-1, -1};
    int m_fromChild[2] = {-1, -1};
    pid_t m_pid = -1;
};

class CompactionHeldTest : public StoreFixture {
protected:
    QString products() {
        auto db = openDb();
        const QString codes = scalar(*db, "SELECT group_concat(Code) FROM Master");
        db->Class_Terminate();
        return codes;
    }
};

TEST_F(CompactionHeldTest, AHeldFileIsOpenedAsItIsAndTheHoldersWriteIsKept) {
    const struct {
        const char* name;
        OutsideConnection::Hold hold;
        const char* after;
    } cases[] = {
        {"reader", OutsideConnection::Hold::Reader, "LATER"},
        {"writer", OutsideConnection::Hold::Writer, "EARLY,LATER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath);
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(boxLog);
        OutsideConnection outside(c.hold);
        ASSERT_TRUE(outside.held());
        const ino_t before = inodeOf(dbPath);

        QElapsedTimer clock;
        clock.start();
        DBCtl db;
        EXPECT_EQ(db.DBInit(), 0);
        EXPECT_LT(clock.elapsed(), 5000);  // one short wait for the lock, no retries
        EXPECT_EQ(db.Status(), 0);
        EXPECT_EQ(inodeOf(dbPath), before);  // the file the holder has is still the database
        EXPECT_EQ(scalar(db, "SELECT Count(*) FROM Master"), "0");  // nothing committed yet
        EXPECT_TRUE(boxes().isEmpty());
        db.Class_Terminate();

        EXPECT_EQ(outside.writeAndEnd(), 0);
        EXPECT_EQ(products().toStdString(), c.after);
        // Held by nobody now: the next open compacts again, into a new file.
        EXPECT_NE(inodeOf(dbPath), before);
    }
}

TEST_F(CompactionHeldTest, CompactingAHeldClosedFileIsRefusedAndTouchesNothing) {
    OutsideConnection outside(OutsideConnection::Hold::Writer);
    ASSERT_TRUE(outside.held());
    const ino_t before = inodeOf(dbPath);
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    EXPECT_EQ(db.DBInit(), 0);
    db.DBClose();
    EXPECT_EQ(db.DBCompact(), -1);
    EXPECT_EQ(db.Status(), -1);
    EXPECT_EQ(db.DBErrorNo(), "3196");
    EXPECT_EQ(inodeOf(dbPath), before);
    EXPECT_EQ(outside.writeAndEnd(), 0);
    EXPECT_EQ(products().toStdString(), "EARLY,LATER");
}

}  // namespace
