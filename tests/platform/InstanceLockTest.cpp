#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowCaptionLock.h"
#include "tests/QtPrinters.h"

namespace {

// Helper mode of this test binary, run before main(): $ORV_LOCK_HELPER is "program:<name>",
// "prev:<name>" or "window:<caption>". The helper takes the lock, prints one line (for
// "prev:" the result of PrevInstance) and holds the lock until its stdin closes.
int runLockHelper(const QString& spec) {
    const QString kind = spec.section(u':', 0, 0);
    const QString name = spec.section(u':', 1);
    {
        std::unique_ptr<InstanceLock> program;
        std::unique_ptr<WindowCaptionLock> window;
        if (kind == u"program") {
            program = std::make_unique<InstanceLock>(name);
            std::printf("%s\n", program->tryLock() ? "locked" : "refused");
        } else if (kind == u"prev") {
            std::printf("%s\n", InstanceLock::PrevInstance(name) ? "previous" : "first");
        } else {
            window = std::make_unique<WindowCaptionLock>(name);
            std::printf("%s\n", window->isLocked() ? "locked" : "refused");
        }
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}

const bool kHelperMode = [] {
    const char* spec = std::getenv("ORV_LOCK_HELPER");
    if (spec) std::exit(runLockHelper(QString::fromUtf8(spec)));
    return false;
}();

// A copy of this binary holding a lock.
class Holder {
public:
    explicit Holder(const QString& spec) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_LOCK_HELPER"), spec);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        m_process.waitForStarted(5000);
        m_process.waitForReadyRead(10000);
        m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~Holder() { release(); }
    QString answer() const { return m_answer; }
    void release() {  // a clean end
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    void crash() {  // dies holding the lock
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QString m_answer;
};

const QString kMasterCaption =
    QStringLiteral(" 基本情報 登録  　【 マスタ管理 】　　Orvane System Co.,Ltd.");
const QString kMainCaption =
    QStringLiteral(" ミルカＱＺ　　【 入出荷在庫管理 】　　Orvane System Co.,Ltd.");

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(kHelperMode);
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QTemporaryDir m_runtime;

private:
    QByteArray m_saved;
    bool m_hadRuntime = false;
};

TEST_F(LockTest, LockFilesAreNamedByHashInTheRuntimeFolder) {
    const QString hostile = QStringLiteral("../../etc/passwd\n*");
    const QString file = RuntimeFolder::lockFile(QStringLiteral("window"), hostile);
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(m_runtime.path()).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvane-window-[0-9a-f]{32}\\.lock$"))
                    .match(QFileInfo(file).fileName())
                    .hasMatch())
        << file.toStdString();
    EXPECT_EQ(file, RuntimeFolder::lockFile(QStringLiteral("window"), hostile));
    EXPECT_NE(RuntimeFolder::lockFile(QStringLiteral("window"), kMainCaption),
              RuntimeFolder::lockFile(QStringLiteral("window"), kMasterCaption));
    EXPECT_NE(RuntimeFolder::lockFile(QStringLiteral("window"), kMainCaption),
              RuntimeFolder::lockFile(QStringLiteral("program"), kMainCaption));
}

TEST_F(LockTest, WithoutXdgRuntimeDirAPrivateFolderUnderTempIsUsed) {
    QTemporaryDir temp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString expected = QDir(temp.path()).filePath(QStringLiteral("orvane-%1").arg(getuid()));

    ASSERT_EQ(::mkdir(QFile::encodeName(expected).constData(), 0777), 0);
    ::chmod(QFile::encodeName(expected).constData(), 0777);  // too open: made private
    EXPECT_EQ(RuntimeFolder::path(), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in its place is not followed.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected));
    EXPECT_EQ(RuntimeFolder::path(), QString());
    EXPECT_EQ(RuntimeFolder::lockFile(QStringLiteral("program"), QStringLiteral("Main")),
              QString());
    qputenv("TMPDIR", savedTmp);
}

TEST_F(LockTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
    Holder first(QStringLiteral("prev:Main"));
    EXPECT_EQ(first.answer(), QStringLiteral("first"));
    {
        Holder second(QStringLiteral("prev:Main"));
        EXPECT_EQ(second.answer(), QStringLiteral("previous"));
        Holder master(QStringLiteral("prev:Master"));  // another program is no previous copy
        EXPECT_EQ(master.answer(), QStringLiteral("first"));
    }
    InstanceLock probe(QStringLiteral("Main"));
    EXPECT_FALSE(probe.tryLock());
    first.release();
    EXPECT_TRUE(probe.tryLock());
    probe.unlock();
}

TEST_F(LockTest, ProgramLockOfACrashedCopyDoesNotBlock) {
    Holder crashed(QStringLiteral("program:Main"));
    ASSERT_EQ(crashed.answer(), QStringLiteral("locked"));
    crashed.crash();
    InstanceLock next(QStringLiteral("Main"));
    EXPECT_TRUE(next.tryLock());
}

TEST_F(LockTest, WindowOfAnotherProcessIsFoundByItsExactCaption) {
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMasterCaption));
    Holder master(QStringLiteral("window:") + kMasterCaption);
    ASSERT_EQ(master.answer(), QStringLiteral("locked"));
    EXPECT_TRUE(WindowCaptionLock::WindowExists(kMasterCaption));
    EXPECT_TRUE(WindowCaptionLock::WindowExists(kMasterCaption));  // looking takes nothing away
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMainCaption));
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMasterCaption.trimmed()));
    master.release();
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMasterCaption));
}

TEST_F(LockTest, WindowOfACrashedProcessNoLongerExists) {
    Holder master(QStringLiteral("window:") + kMasterCaption);
    ASSERT_EQ(master.answer(), QStringLiteral("locked"));
    master.crash();
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMasterCaption));
}

TEST_F(LockTest, WindowOfThisProcessExistsWhileItsLockLives) {
    auto window = std::make_unique<QObject>();
    auto* lock = new WindowCaptionLock(kMainCaption, window.get());
    EXPECT_TRUE(lock->isLocked());
    EXPECT_TRUE(WindowCaptionLock::WindowExists(kMainCaption));
    window.reset();  // the window goes, and its lock with it
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMainCaption));
}

}  // namespace
