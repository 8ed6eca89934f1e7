#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"

// Another program in a child process: it opens the database and keeps it open idle, or holds
// it as a reader (a read inside its transaction) or a writer (an insert not yet committed),
// says so, and on the word writes the row LATER, commits and ends.
class OutsideConnection {
public:
    enum class Hold { Idle, Reader, Writer };

    // `path` empty: the installation's orvsys.mdb.
    explicit OutsideConnection(Hold hold, const QString& path = QString()) {
        if (::pipe(m_toChild) != 0 || ::pipe(m_fromChild) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toChild[1]);
            ::close(m_fromChild[0]);
            ::_exit(run(hold, path, m_toChild[0], m_fromChild[1]));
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
    static int run(Hold hold, const QString& path, int in, int out) {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(path.isEmpty() ? QStringLiteral("orvsys.mdb") : path) != 0) return 2;
        if (hold == Hold::Idle) {
            // open, no statement: the engine holds no lock at all
        } else if (hold == Hold::Reader) {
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
