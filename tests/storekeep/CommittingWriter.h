#pragma once

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <string>

// Another program that commits receipts of about 3 KB into a database in a loop, one
// transaction each, a millisecond apart, until it is told to stop (at the latest after 60 seconds).
// Runs in a child process on its own connection, with a busy wait so that it waits out the reader's
// lock.
class CommittingWriter {
public:
    explicit CommittingWriter(const QString& path) {
        if (::pipe(m_stop) != 0 || ::pipe(m_report) != 0) return;
        const QByteArray name = path.toUtf8();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_stop[1]);
            ::close(m_report[0]);
            ::_exit(run(name.constData(), m_stop[0], m_report[1]));
        }
        ::close(m_stop[0]);
        ::close(m_report[1]);
    }
    ~CommittingWriter() { stop(); }
    CommittingWriter(const CommittingWriter&) = delete;
    CommittingWriter& operator=(const CommittingWriter&) = delete;

    // Blocks until the writer has made its first commits; false when it could not.
    bool running() {
        char c = 0;
        return m_pid > 0 && ::read(m_report[0], &c, 1) == 1 && c == 'R';
    }

    // Stops the writer after its current commit; the number of commits it made, or -1.
    int stop() {
        if (m_pid <= 0) return -1;
        ::close(m_stop[1]);
        int commits = -1;
        if (::read(m_report[0], &commits, sizeof commits) != sizeof commits) commits = -1;
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_report[0]);
        m_pid = -1;
        return commits;
    }

private:
    static int run(const char* path, int stop, int report) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
        sqlite3_busy_timeout(db, 20000);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO InpTB (Code, Name, Bikou, InpDate, UpdDate) "
                               "VALUES ('W' || ?1, 'writer', ?2, 'W' || ?1, 'W' || ?1)",
                               -1, &insert, nullptr) != SQLITE_OK)
            return 3;
        const std::string remark(3000, 'w');
        int commits = 0;
        const time_t until = ::time(nullptr) + 60;
        pollfd told{stop, POLLIN, 0};
        while (::poll(&told, 1, 0) == 0 && ::time(nullptr) < until) {
            sqlite3_bind_int(insert, 1, commits);
            sqlite3_bind_text(insert, 2, remark.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) return 4;
            sqlite3_reset(insert);
            // A moment between commits, as between a busy program's units of work: the
            // engine does not queue readers, and a writer that never pauses starves them.
            ::usleep(1000);
            if (++commits == 3) {
                const char c = 'R';
                if (::write(report, &c, 1) != 1) return 5;
            }
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
        return ::write(report, &commits, sizeof commits) == sizeof commits ? 0 : 5;
    }

    int m_stop[2] = {-1, -1};
    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
};
