#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AccessRight.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessMark.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowCaptionLock.h"
#include "tests/EnvVar.h"
#include "tests/QtPrinters.h"
#include "tests/common/CommonTestSupport.h"

namespace {

// Helper mode of this test binary, run before main(): $ORV_LOCK_HELPER is "program:<name>",
// "prev:<name>", "race:<name>" or "window:<caption>". The helper takes the lock, prints one line
// (for "prev:" the result of PrevInstance) and holds the lock until its stdin closes. "race:"
// says "ready" and takes a bare mark (no lock file) once a first line came on stdin, so that
// several take it at one moment.
int runLockHelper(const QString& spec) {
    QString kind = spec.section(u':', 0, 0);
    const QString name = spec.section(u':', 1);
    std::unique_ptr<ProcessMark> mark;
    if (kind == u"race") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (int c = std::getchar(); c != '\n' && c != EOF;) c = std::getchar();
        mark = std::make_unique<ProcessMark>(RuntimeFolder::markName(kind, name));
        const ProcessMark::Outcome outcome = mark->take();
        std::printf("%s\n", outcome == ProcessMark::Outcome::Taken           ? "taken"
                            : outcome == ProcessMark::Outcome::HeldByAnother ? "held"
                                                                             : "failed");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    {
        std::unique_ptr<InstanceLock> program;
        std::unique_ptr<WindowCaptionLock> window;
        if (kind == u"program") {
            program = std::make_unique<InstanceLock>(name);
            std::printf("%s\n", program->tryLock() ? "locked" : "refused");
        } else if (kind == u"prev") {
            const bool previous = InstanceLock::PrevInstance(name);
            std::printf("%s\n", !previous                           ? "first"
                                : InstanceLock::heldByRunningCopy() ? "previous"
                                                                    : "previous, no copy");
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
    // `env`: variables set ("" to unset) for this copy alone, as a desktop or a console would.
    explicit Holder(const QString& spec, const QList<QPair<QString, QString>>& vars = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_LOCK_HELPER"), spec);
        for (const auto& [name, value] : vars) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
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
    void SetUp() override { ASSERT_FALSE(kHelperMode); }
    QTemporaryDir m_runtime;

private:
    EnvVar m_lockDir{"ORV_LOCK_DIR", m_runtime.path().toUtf8()};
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

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

constexpr uid_t kNobody = 65534;

// A folder of `owner`, as `mkdir -m <mode>` leaves it.
void plantFolder(const QString& path, mode_t mode, uid_t owner) {
    ASSERT_EQ(::mkdir(native(path).constData(), mode), 0);
    ASSERT_EQ(::chmod(native(path).constData(), mode), 0);
    ASSERT_EQ(::lchown(native(path).constData(), owner, owner), 0);
}

// The user's programs meet in one folder whatever the environment of each: a desktop's
// XDG_RUNTIME_DIR, a console without one, a HOME missing, relative or another user's, another
// TMPDIR. The second copy started in any of them is refused.
TEST(LockPlace, OneFolderForTheUserWhateverTheEnvironment) {
    EnvVar noSeam{"ORV_LOCK_DIR", QByteArray()};
    qunsetenv("ORV_LOCK_DIR");
    QTemporaryDir desktop;  // a private runtime folder of the user's, as a desktop gives
    QTemporaryDir other;
    const QString folder = RuntimeFolder::path();
    ASSERT_FALSE(folder.isEmpty()) << RuntimeFolder::refusal().toStdString();
    EXPECT_TRUE(isPrivateFolder(folder));
    // A name of this test's own: no real program of the user's is in the way.
    const QString program = QStringLiteral("LockPlace-%1").arg(::getpid());
    Holder first(QStringLiteral("prev:") + program,
                 {{QStringLiteral("XDG_RUNTIME_DIR"), desktop.path()}});
    ASSERT_EQ(first.answer(), QStringLiteral("first"));
    const QList<QPair<QString, QString>> consoles[] = {
        {{QStringLiteral("XDG_RUNTIME_DIR"), QString()}},
        {{QStringLiteral("XDG_RUNTIME_DIR"), QString()}, {QStringLiteral("HOME"), QString()}},
        {{QStringLiteral("HOME"), QStringLiteral("relative/home")}},
        {{QStringLiteral("HOME"), other.path()}, {QStringLiteral("TMPDIR"), other.path()}},
        {{QStringLiteral("XDG_RUNTIME_DIR"), other.path()}},
    };
    for (const auto& console : consoles) {
        Holder second(QStringLiteral("prev:") + program, console);
        EXPECT_EQ(second.answer(), QStringLiteral("previous"));
    }
    EXPECT_TRUE(QFileInfo::exists(RuntimeFolder::lockFile(QStringLiteral("program"), program)));
}

// $ORV_LOCK_DIR is used only where it is a private folder of the user's; else no lock is had,
// and the box says why.
TEST(LockPlace, AGivenFolderThatIsNotPrivateGivesNoLock) {
    QTemporaryDir tmp;
    const QString open = tmp.filePath(QStringLiteral("open"));
    plantFolder(open, 0755, ::geteuid());
    struct Case {
        const char* what;
        QString folder;
        QString refusal;
    };
    const Case cases[] = {
        {"missing", tmp.filePath(QStringLiteral("missing")),
         QStringLiteral("「%1」 を 作れません（ありません）。").arg(tmp.filePath("missing"))},
        {"open to others", open,
         QStringLiteral(
             "「%1」 は ユーザー 「%2」 の フォルダ（モード 0755）で、 このユーザー 専用 "
             "の フォルダ では ありません。")
             .arg(open, AccessRight::userName(::geteuid()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvVar lockDir{"ORV_LOCK_DIR", native(c.folder)};
        EXPECT_EQ(RuntimeFolder::path(), QString());
        EXPECT_EQ(RuntimeFolder::refusal(),
                  QStringLiteral("プログラム の ロック を 置く フォルダ が ありません。\r\n") +
                      c.refusal);
        InstanceLock lock(QStringLiteral("Main"));
        EXPECT_FALSE(lock.tryLock());
    }
}

// XDG_RUNTIME_DIR steers no lock; where it is no private folder of the user's, it is set to the
// locks' folder so that Qt does not warn; the user's own stays, for the desktop's sockets.
TEST_F(LockTest, XdgRuntimeDirIsSetOnlyWhereItIsNoPrivateFolderOfOurs) {
    QTemporaryDir xdg;
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
    };
    const Case cases[] = {{"open to others", 0755, ::geteuid()},
                          {"another user's (sudo -E)", 0700, kNobody},
                          {"ours and private", 0700, ::geteuid()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != ::geteuid() && ::geteuid() != 0) continue;
        ASSERT_EQ(::chmod(native(xdg.path()).constData(), c.mode), 0);
        ASSERT_EQ(::chown(native(xdg.path()).constData(), c.owner, c.owner), 0);
        EnvVar given{"XDG_RUNTIME_DIR", xdg.path().toUtf8()};
        const bool ours = c.owner == ::geteuid() && c.mode == 0700;
        EXPECT_EQ(RuntimeFolder::path(), m_runtime.path());
        RuntimeFolder::exportPath();
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), ours ? xdg.path() : m_runtime.path());
    }
    ::chown(native(xdg.path()).constData(), ::geteuid(), ::getegid());
    EnvVar unset{"XDG_RUNTIME_DIR", QByteArray()};
    qunsetenv("XDG_RUNTIME_DIR");
    RuntimeFolder::exportPath();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), m_runtime.path());
}

// A user without a home of their own, and a temp folder of the test's own, where another user
// may have planted anything at the names the locks' folder would take.
class TempFolderTest : public LockTest {
protected:
    QString name(int n) const {
        const QString base = QStringLiteral("orvane-%1").arg(::geteuid());
        return QDir(m_temp.path()).filePath(n ? base + QStringLiteral(".%1").arg(n) : base);
    }
    RuntimeFolder::Place place() const { return RuntimeFolder::placeFor({}, m_temp.path()); }
    QTemporaryDir m_temp;
};

TEST_F(TempFolderTest, APrivateFolderIsMadeAndKept) {
    EXPECT_EQ(place().path, name(0));
    EXPECT_TRUE(isPrivateFolder(name(0)));
    EXPECT_EQ(place().path, name(0));  // found again, not made anew
    EXPECT_EQ(place().refusal, QString());
}

TEST_F(TempFolderTest, ANameTakenByAnythingButAFolderOfOursIsSkipped) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant as another user";
    QTemporaryDir elsewhere;
    struct Case {
        const char* what;
        std::function<void(const QString&)> plant;
    };
    const Case cases[] = {
        {"another user's folder open to all (mkdir -m 755)",
         [](const QString& at) { plantFolder(at, 0755, kNobody); }},
        {"another user's private folder",
         [](const QString& at) { plantFolder(at, 0700, kNobody); }},
        {"a link to a private folder",
         [&](const QString& at) { ASSERT_TRUE(QFile::link(elsewhere.path(), at)); }},
        {"a file", [](const QString& at) { ASSERT_TRUE(QFile(at).open(QIODevice::WriteOnly)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(name(0));
        struct stat before {};
        ASSERT_EQ(::lstat(native(name(0)).constData(), &before), 0);
        EXPECT_EQ(place().path, name(1));
        EXPECT_TRUE(isPrivateFolder(name(1)));
        struct stat after {};  // what was planted is left as it was
        ASSERT_EQ(::lstat(native(name(0)).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        ::unlink(native(name(0)).constData());
        ::rmdir(native(name(0)).constData());
        ASSERT_EQ(::rmdir(native(name(1)).constData()), 0);
    }
    EXPECT_TRUE(isPrivateFolder(elsewhere.path()));
}

// The user's own folder left open (by the user or a tool) stays the one folder: it is narrowed,
// never passed over for another name.
TEST_F(TempFolderTest, OurFolderLeftOpenIsNarrowedAndKept) {
    for (const mode_t mode : {mode_t(0777), mode_t(0755), mode_t(01777), mode_t(02770)}) {
        SCOPED_TRACE(mode);
        plantFolder(name(0), mode, ::geteuid());
        EXPECT_EQ(place().path, name(0));
        EXPECT_TRUE(isPrivateFolder(name(0)));
        EXPECT_FALSE(QFileInfo::exists(name(1)));
        ASSERT_EQ(::rmdir(native(name(0)).constData()), 0);
    }
}

TEST_F(TempFolderTest, EveryProgramOfTheUserFindsTheSameFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant as another user";
    // The plant came first; a later one at .1 (removed again) must not split the programs.
    plantFolder(name(0), 0755, kNobody);
    ASSERT_EQ(::mkdir(native(name(2)).constData(), 0700), 0);
    EXPECT_EQ(place().path, name(2));
    EXPECT_FALSE(QFileInfo::exists(name(1)));
}

TEST_F(TempFolderTest, WithEveryNameTakenNoFolderIsUsedAndTheBoxNamesTheFolderAndItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant as another user";
    for (int n = 0; n <= 9; ++n) plantFolder(name(n), 0755, kNobody);
    EXPECT_EQ(place().path, QString());
    EXPECT_EQ(place().refusal,
              QStringLiteral("プログラム の ロック を 置く フォルダ が ありません。\r\n"
                             "「%1」 は ユーザー 「nobody」 の フォルダ（モード 0755）で、 この"
                             "ユーザー 専用 の フォルダ では ありません。\r\n"
                             "「%2」 から 「%3」 まで も 使えません。 取り除いてから もう一度 "
                             "起動して 下さい。")
                  .arg(name(0), name(1), name(9)));
}

TEST_F(TempFolderTest, ATempFolderThatCannotTakeAFolderIsNamedWithTheCause) {
    const QString missing = QDir(m_temp.path()).filePath(QStringLiteral("missing"));
    const RuntimeFolder::Place none = RuntimeFolder::placeFor({}, missing);
    EXPECT_EQ(none.path, QString());
    EXPECT_EQ(none.refusal,
              QStringLiteral("プログラム の ロック を 置く フォルダ が ありません。\r\n"
                             "「%1/orvane-%2」 を 作れません（ありません）。")
                  .arg(missing)
                  .arg(::geteuid()));
}

// A home of the user's own, as the system records it: the locks' folder lies there, whatever
// another user took in the temp folder.
class HomeFolderTest : public TempFolderTest {
protected:
    static QString inHome(const QString& home) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        return home + QStringLiteral("/.cache/orvane-") + QString::fromLatin1(host);
    }
    QTemporaryDir m_home;
};

TEST_F(HomeFolderTest, EveryNameInTheTempFolderTakenLeavesTheFolderInTheHome) {
    if (::geteuid() == 0)
        for (int n = 0; n <= 9; ++n) plantFolder(name(n), 0755, kNobody);
    const QString folder = inHome(m_home.path());
    const RuntimeFolder::Place found = RuntimeFolder::placeFor(m_home.path(), m_temp.path());
    EXPECT_EQ(found.path, folder);
    EXPECT_EQ(found.refusal, QString());
    EXPECT_TRUE(isPrivateFolder(folder));
    for (int n = 0; n <= 9; ++n) EXPECT_FALSE(isPrivateFolder(name(n)));  // none in the temp
}

TEST_F(HomeFolderTest, OnlyAPrivateFolderInTheUsersOwnHomeIsUsed) {
    QTemporaryDir elsewhere;
    struct Case {
        const char* what;
        std::function<void(const QString& home)> make;
        bool inHome;
        bool needsRoot;
    };
    const Case cases[] = {
        {"nothing there yet", [](const QString&) {}, true, false},
        {"a folder of ours others may enter",
         [](const QString& home) {
             ASSERT_TRUE(QDir().mkpath(inHome(home)));
             ASSERT_EQ(::chmod(native(inHome(home)).constData(), 0777), 0);
         },
         true, false},
        {"a link at the folder's name",
         [&](const QString& home) {
             ASSERT_TRUE(QDir().mkpath(QFileInfo(inHome(home)).path()));
             ASSERT_TRUE(QFile::link(elsewhere.path(), inHome(home)));
         },
         false, false},
        {"a file at .cache",
         [](const QString& home) {
             ASSERT_TRUE(QFile(home + QStringLiteral("/.cache")).open(QIODevice::WriteOnly));
         },
         false, false},
        {".cache open to all, where another may rename the folder",
         [](const QString& home) {
             ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cache")));
             ASSERT_EQ(::chmod(native(home + QStringLiteral("/.cache")).constData(), 0777), 0);
         },
         false, false},
        {"another user's home",
         [](const QString& home) { ASSERT_EQ(::chown(native(home).constData(), kNobody, 0), 0); },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        QTemporaryDir home;
        c.make(home.path());
        const QString expected = c.inHome ? inHome(home.path()) : name(0);
        EXPECT_EQ(RuntimeFolder::placeFor(home.path(), m_temp.path()).path, expected);
        EXPECT_TRUE(isPrivateFolder(expected));
        EXPECT_TRUE(isPrivateFolder(elsewhere.path()));
        ::rmdir(native(name(0)).constData());
        ::chown(native(home.path()).constData(), ::geteuid(), ::getegid());
    }
}

// The user's own folder left open to all (by the user or a tool) while another user put files
// at the locks' names, as live-looking as they like: none is a lock of the user's programs. The
// folder is narrowed, the program starts and its window is found by nobody but itself; a box
// names each such file and its owner. One that cannot be removed is named, and the start
// refused. The same in the home and in the temp folder.
TEST_F(HomeFolderTest, AnotherUsersFileAtALocksNameIsNoLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant as another user";
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("boxes.log"));
    EnvVar boxLog{"ORV_MSGBOX_LOG", log.toUtf8()};
    // A lock as QLockFile writes it, naming this very process: alive, and the program it names.
    const QByteArray alive =
        QByteArray::number(::getpid()) + '\n' +
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
        QSysInfo::machineHostName().toUtf8() + '\n';
    struct Case {
        const char* what;
        QString spec;  // the helper that starts
        QString kind, name;
        bool folder;  // a folder holding a file, which cannot be removed as one
        QString answer;
    };
    const Case cases[] = {
        {"the program's lock", QStringLiteral("prev:Main"), QStringLiteral("program"),
         QStringLiteral("Main"), false, QStringLiteral("first")},
        {"the window's lock", QStringLiteral("window:") + kMainCaption, QStringLiteral("window"),
         kMainCaption, false, QStringLiteral("locked")},
        {"a folder at the program's lock", QStringLiteral("prev:Main"), QStringLiteral("program"),
         QStringLiteral("Main"), true, QStringLiteral("previous, no copy")},
    };
    for (const QString& home : {m_home.path(), QString()}) {
        SCOPED_TRACE(home.isEmpty() ? "in the temp folder" : "in the home");
        const QString folder = home.isEmpty() ? name(0) : inHome(home);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QFile::remove(log);
            ASSERT_EQ(RuntimeFolder::placeFor(home, m_temp.path()).path, folder);
            const QString lock = QDir(folder).filePath(
                QFileInfo(RuntimeFolder::lockFile(c.kind, c.name)).fileName());
            ASSERT_EQ(::chmod(native(folder).constData(), 0777), 0);
            if (c.folder) {
                ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/inside")));
                ASSERT_EQ(::lchown(native(lock + QStringLiteral("/inside")).constData(), kNobody,
                                   kNobody),
                          0);
            } else {
                QFile f(lock);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(alive);
            }
            ASSERT_EQ(::lchown(native(lock).constData(), kNobody, kNobody), 0);

            // The start finds its folder (narrowing it) and takes its locks there.
            ASSERT_EQ(RuntimeFolder::placeFor(home, m_temp.path()).path, folder);
            EXPECT_TRUE(isPrivateFolder(folder));
            EnvVar lockDir{"ORV_LOCK_DIR", native(folder)};
            Holder started(c.spec);
            EXPECT_EQ(started.answer(), c.answer);
            const QList<QJsonObject> boxes = readBoxLog(log);
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0]["text"].toString().startsWith(
                QStringLiteral("ロック ファイル 「%1」 は ユーザー 「nobody」 の %2 で、")
                    .arg(lock,
                         c.folder ? QStringLiteral("フォルダ") : QStringLiteral("通常のファイル"))))
                << boxes[0]["text"].toString().toStdString();
            EXPECT_EQ(boxes[0]["title"].toString(),
                      c.folder ? QStringLiteral("起動エラー") : QStringLiteral("起動"));
            if (c.kind == u"window") {
                EXPECT_TRUE(WindowCaptionLock::WindowExists(c.name));
            }
            started.release();
            struct stat st {};
            if (c.folder) {
                ASSERT_EQ(::lstat(native(lock).constData(), &st), 0);  // left for the user
                EXPECT_EQ(st.st_uid, kNobody);
                QDir(lock).removeRecursively();
            } else {
                EXPECT_FALSE(::lstat(native(lock).constData(), &st) == 0 && st.st_uid == kNobody);
            }
        }
        EXPECT_FALSE(QFileInfo::exists(name(1)));
    }
}

// What a user does while a program runs -- clearing ~/.cache, the home's mode or the host
// name changed -- may move the locks' folder or take the lock files away: the running copy is
// found all the same, its program and its window.
TEST_F(LockTest, ACopyIsFoundWhateverBecameOfItsLockFiles) {
    Holder first(QStringLiteral("prev:Main"));
    ASSERT_EQ(first.answer(), QStringLiteral("first"));
    Holder window(QStringLiteral("window:") + kMainCaption);
    ASSERT_EQ(window.answer(), QStringLiteral("locked"));
    ASSERT_TRUE(QDir(m_runtime.path()).removeRecursively());
    ASSERT_EQ(::mkdir(native(m_runtime.path()).constData(), 0700), 0);
    EXPECT_EQ(Holder(QStringLiteral("prev:Main")).answer(), QStringLiteral("previous"));
    EXPECT_TRUE(WindowCaptionLock::WindowExists(kMainCaption));
    EXPECT_FALSE(WindowCaptionLock(kMainCaption).isLocked());
    first.release();
    window.release();
    EXPECT_EQ(Holder(QStringLiteral("prev:Main")).answer(), QStringLiteral("first"));
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMainCaption));
}

// Marks taken at one moment, with no lock file to settle it: exactly one is had.
TEST_F(LockTest, OfMarksTakenAtOnceOneIsHad) {
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 6; ++i) {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_LOCK_HELPER"), QStringLiteral("race:Main"));
        copy->setProcessEnvironment(env);
        copy->start(QCoreApplication::applicationFilePath(), QStringList());
        ASSERT_TRUE(copy->waitForStarted(10000));
        copies.push_back(std::move(copy));
    }
    auto lineOf = [](QProcess& copy) {
        while (!copy.canReadLine() && copy.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(copy.readLine()).trimmed();
    };
    for (auto& copy : copies) ASSERT_EQ(lineOf(*copy), QStringLiteral("ready"));
    for (auto& copy : copies) copy->write("go\n");
    for (auto& copy : copies) copy->waitForBytesWritten(10000);
    QStringList answers;
    for (auto& copy : copies) answers << lineOf(*copy);
    EXPECT_EQ(answers.count(QStringLiteral("taken")), 1) << answers.join(u' ').toStdString();
    EXPECT_EQ(answers.count(QStringLiteral("held")), 5) << answers.join(u' ').toStdString();
    for (auto& copy : copies) {
        copy->closeWriteChannel();
        copy->waitForFinished(10000);
    }
}

// Anyone may make an unnamed memory file of any name: another user's, even one stamped before
// every copy of this user's, is no copy and no window of this user's.
TEST_F(LockTest, AnotherUsersMarkIsNone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    const QByteArray names[] = {
        RuntimeFolder::markName(QStringLiteral("program"), QStringLiteral("Main")).toLatin1(),
        RuntimeFolder::markName(QStringLiteral("window"), kMainCaption).toLatin1()};
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t other = ::fork();
    if (other == 0) {  // only system calls from here on
        if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(1);
        for (const QByteArray& name : names) {
            const int fd = ::memfd_create(name.constData(), MFD_ALLOW_SEALING);
            const qint64 early = 0;
            if (fd < 0 || ::write(fd, &early, sizeof early) != sizeof early ||
                ::fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_WRITE) != 0)
                ::_exit(1);
        }
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::close(hold[1]);
        while (::read(hold[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other user's marks are made";
    EXPECT_EQ(Holder(QStringLiteral("prev:Main")).answer(), QStringLiteral("first"));
    EXPECT_FALSE(WindowCaptionLock::WindowExists(kMainCaption));
    ::close(hold[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_EQ(status, 0);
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

// A lock that cannot be had with no running copy behind it is told apart from a running copy.
TEST_F(LockTest, OnlyALiveHolderIsARunningCopy) {
    const QString stuck =
        RuntimeFolder::lockFile(QStringLiteral("program"), QStringLiteral("Stuck"));
    ASSERT_TRUE(QDir().mkdir(stuck));  // no lock file can be made there, nor removed
    EXPECT_EQ(Holder(QStringLiteral("prev:Stuck")).answer(), QStringLiteral("previous, no copy"));
    QDir().rmdir(stuck);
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
