#pragma once

// A socat pty pair standing in for the reader: the program opens readerPath(), the test writes
// what the reader sends into the other end. Header only, shared by the platform and common
// tests.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class PtyPair {
public:
    PtyPair() {
        m_reader = m_dir.filePath(QStringLiteral("reader"));
        m_host = m_dir.filePath(QStringLiteral("host"));
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + m_reader,
                                                QStringLiteral("pty,raw,echo=0,link=") + m_host});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000 &&
               !(QFileInfo::exists(m_reader) && QFileInfo::exists(m_host)))
            QThread::msleep(10);
        m_hostFd = ::open(QFile::encodeName(m_host).constData(), O_RDWR | O_NOCTTY);
    }
    ~PtyPair() {
        if (m_watchFd >= 0) ::close(m_watchFd);
        closeHost();
        m_socat.kill();
        m_socat.waitForFinished(2000);
    }

    bool ok() const { return m_hostFd >= 0; }
    QString readerPath() const { return m_reader; }

    // What the reader sends.
    bool send(const QByteArray& bytes) {
        if (m_hostFd < 0) return false;
        return ::write(m_hostFd, bytes.constData(), bytes.size()) == bytes.size();
    }
    void closeHost() {
        if (m_hostFd >= 0) ::close(m_hostFd);
        m_hostFd = -1;
    }
    // A look at the reader's device of the test's own, made before the program's port opens.
    bool watchReader() {
        m_watchFd =
            ::open(QFile::encodeName(m_reader).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        return m_watchFd >= 0;
    }
    // Waits, without running the event loop (so the program takes nothing meanwhile), until the
    // device holds `n` bytes that nobody has read.
    bool waitUnread(int n, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        int unread = 0;
        while (::ioctl(m_watchFd, FIONREAD, &unread) == 0 && unread < n) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(1);
        }
        return unread >= n;
    }

    // socat gone: the reader's device goes away.
    void stop() {
        closeHost();
        m_socat.kill();
        m_socat.waitForFinished(2000);
    }

private:
    QTemporaryDir m_dir;
    QString m_reader;
    QString m_host;
    QProcess m_socat;
    int m_hostFd = -1;
    int m_watchFd = -1;
};

// Runs the event loop until `done` holds or `ms` have passed. The bound holds on a busy machine
// and costs nothing when `done` comes as it should.
template <typename Pred>
bool waitUntil(Pred done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
