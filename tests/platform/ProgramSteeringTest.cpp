// The programs' folder is found whatever an upgrade did to the running program's file, and a
// program that cannot run is named with its cause before anything is done for it.
#include "platform/ProgramSteering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

namespace {

bool copied(const QString& from, const QString& to) {
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
}

// As a package manager upgrades: the new file written beside it, then renamed over it.
bool upgraded(const QString& program) {
    const QString next = QFileInfo(program).absolutePath() + "/.next";
    return copied(program, next) && ::rename(QFile::encodeName(next).constData(),
                                             QFile::encodeName(program).constData()) == 0;
}

}  // namespace

// A running program (a copy of sleep in <tmp>/inst/exe) looked at through its /proc link.
TEST(ProgramSteering, FindsTheRunningProgramsFolderWhateverBecameOfItsFile) {
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty());
    struct Case {
        const char* what;
        const char* startedAs;  // relative to <tmp>
        std::function<bool(const QString& program)> after;
    };
    const Case cases[] = {
        {"as started", "inst/exe/prog", [](const QString&) { return true; }},
        {"upgraded while it runs", "inst/exe/prog", upgraded},
        {"removed while it runs", "inst/exe/prog",
         [](const QString& p) { return QFile::remove(p); }},
        {"started through a link to its folder", "link/prog", upgraded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(QDir(tmp.path()).mkpath("inst/exe"));
        ASSERT_TRUE(QFile::link(tmp.filePath("inst/exe"), tmp.filePath("link")));
        const QString exe = QDir(tmp.filePath("inst/exe")).canonicalPath();
        ASSERT_TRUE(copied(sleep, exe + "/prog"));
        QProcess running;
        running.start(tmp.filePath(c.startedAs), {"60"});
        ASSERT_TRUE(running.waitForStarted());
        const QString link = QStringLiteral("/proc/%1/exe").arg(running.processId());
        ASSERT_TRUE(c.after(exe + "/prog"));
        EXPECT_EQ(ProgramSteering::folderOfProgram(link), exe);
        running.kill();
        running.waitForFinished();
    }
}

// Each refusal names the path and its cause; a program that can run gets none.
TEST(ProgramSteering, SaysWhyAProgramCannotRun) {
    QTemporaryDir tmp;
    const QString program = tmp.filePath("Invoxa");
    struct Case {
        const char* what;
        std::function<bool()> shape;
        QString cause;  // empty: it can run
    };
    const auto file = [&](QFile::Permissions p) {
        QFile f(program);
        return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n") > 0 && f.setPermissions(p);
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {"missing", [] { return true; }, QStringLiteral("が ありません。")},
        {"a folder", [&] { return QDir().mkdir(program); }, QStringLiteral("は フォルダ で")},
        {"not executable", [&] { return file(rw); },
         QStringLiteral("モード 0600）を 実行 できません（権限がありません）。")},
        {"executable", [&] { return file(rw | QFile::ExeOwner); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(program);
        QDir().rmdir(program);
        ASSERT_TRUE(c.shape());
        const QString why = ProgramSteering::whyNotRunnable(program);
        if (c.cause.isEmpty()) {
            EXPECT_EQ(why, QString());
        } else {
            EXPECT_TRUE(why.startsWith("「" + program + "」")) << why.toStdString();
            EXPECT_TRUE(why.contains(c.cause)) << why.toStdString();
            EXPECT_EQ(ProgramSteering::startRefusal(program), why);
        }
    }
}

// The programs are started from the folder this one was started from as named, links kept, so
// that a link switched later leads to the new folder; only a name that led to this program.
TEST(ProgramSteering, StartsFromTheFolderAsNamedWhereItLedToThisProgram) {
    const QString exe = ProgramSteering::programsFolder();
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    QTemporaryDir tmp;
    ASSERT_TRUE(QFile::link(exe, tmp.filePath("named")));
    ASSERT_TRUE(QFile::link(exe + "/" + self, tmp.filePath("launcher")));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("other"));
    ASSERT_TRUE(QFile::copy("/bin/true", tmp.filePath("other/" + self)));
    const struct {
        const char* what;
        QString name;
        QString folder;
    } cases[] = {
        {"through a link to its folder", tmp.filePath("named/" + self), tmp.filePath("named")},
        {"through a link to the program", tmp.filePath("launcher"), exe},
        {"a name that leads elsewhere", tmp.filePath("other/" + self), exe},
        {"a bare name not on PATH", self, exe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSteering::noteStartName(QFile::encodeName(c.name).constData());
        EXPECT_EQ(ProgramSteering::startFolder(), c.folder);
    }
    ProgramSteering::noteStartName(nullptr);
    EXPECT_EQ(ProgramSteering::startFolder(), exe);
}

// A name through a folder or link another user owns is not followed: that user could point it
// at programs of theirs at any time. The programs start from this one's own folder instead, and
// a start through that name is refused naming what the other user may change, whoever owns the
// folder the name makes look like the installation.
TEST(ProgramSteering, NeverStartsThroughAFolderOrLinkAnotherUserMayChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    constexpr uid_t kOther = 65534;
    const QString exe = ProgramSteering::programsFolder();
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    QTemporaryDir tmp;
    const auto own = [](const QString& path, uid_t uid) {
        return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
    };
    ASSERT_TRUE(QDir(tmp.path()).mkpath("pub") && QDir(tmp.path()).mkpath("mine"));
    ASSERT_TRUE(QFile::link(exe, tmp.filePath("pub/lnk")) &&
                QFile::link(exe, tmp.filePath("mine/lnk")));
    ASSERT_TRUE(own(tmp.filePath("pub"), kOther) && own(tmp.filePath("mine/lnk"), kOther));
    const struct {
        const char* what;
        QString name;
        QString other;  // what the refusal names
    } cases[] = {
        {"a folder of another user on the way", tmp.filePath("pub/lnk/" + self),
         tmp.filePath("pub")},
        {"a link another user owns", tmp.filePath("mine/lnk/" + self), tmp.filePath("mine/lnk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSteering::noteStartName(QFile::encodeName(c.name).constData());
        EXPECT_EQ(ProgramSteering::startFolder(), exe);
        const QString why = ProgramSteering::startRefusal(c.name);
        EXPECT_TRUE(why.startsWith("「" + c.other + "」")) << why.toStdString();
        EXPECT_TRUE(why.contains("ユーザー 「nobody」 も 書き換えられます。")) << why.toStdString();
    }
    ProgramSteering::noteStartName(nullptr);
}
