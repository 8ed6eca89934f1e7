// A started program that cannot run, or ends at once, is told with its cause; one that runs
// reports back what it has done.
#include "platform/ProgramLaunch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

bool program(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray head(const QString& path, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

}  // namespace

// What the kernel refuses to run is never handed to a shell: each is named with its cause.
TEST(ProgramLaunch, AProgramThatCannotBeExecutedIsNamedWithItsCause) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Invoxa");
    const struct {
        const char* what;
        QByteArray content;
        QString cause;
    } cases[] = {
        {"interpreter missing", "#!/nonexistent/sh\necho hi\n",
         "「" + path + "」 の 1行目 が 指す プログラム 「/nonexistent/sh」 が ありません。"},
        {"empty", "", "「" + path + "」 は 空 の ファイル で、 プログラム では ありません。"},
        {"text", "これは説明書です\n",
         "「" + path +
             "」 は プログラム では ありません（実行できる 形式 では ない ファイル です）。"},
        {"a program's first bytes alone", head("/bin/true", 64),
         "「" + path +
             "」 は 壊れているか、 この コンピューター では 動かない 形式 の プログラム です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(program(path, c.content));
        int error = 0;
        const auto launch = ProgramLaunch::start(path, {}, &error);
        EXPECT_EQ(launch, nullptr);
        EXPECT_NE(error, 0);
        EXPECT_EQ(ProgramLaunch::whyNotExecuted(path, error), c.cause);
    }
    EXPECT_EQ(ProgramLaunch::whyNotExecuted(tmp.filePath("gone"), ENOENT),
              "「" + tmp.filePath("gone") + "」 が ありません。");
}

// The started program's end is seen with its status or signal; what it reports first counts.
TEST(ProgramLaunch, TellsHowAStartedProgramEndedOrWhatItReported) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("prog");
    const QByteArray report = "printf R > \"/proc/self/fd/$" +
                              QByteArray(ProgramLaunch::reportEnvironmentName()) + "\"\n";
    const struct {
        const char* what;
        QByteArray script;
        char mark;
        QString ended;  // empty: still running or not looked at
    } cases[] = {
        {"exits 3", "#!/bin/sh\nexit 3\n", 0, "終了 しました（終了コード 3）"},
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n", 0,
         "異常終了 しました（シグナル 11、 不正な メモリ 参照）"},
        {"reports, then lives on", "#!/bin/sh\n" + report + "exec sleep 30\n", 'R', {}},
        {"reports, then ends", "#!/bin/sh\n" + report + "exit 0\n", 'R', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(program(path, c.script));
        int error = 0;
        auto launch = ProgramLaunch::start(path, {{"EXTRA", "1"}}, &error);
        ASSERT_NE(launch, nullptr) << error;
        const auto outcome = launch->waitFor("R", 20000);
        EXPECT_EQ(outcome.mark, c.mark);
        if (!c.ended.isEmpty()) {
            ASSERT_TRUE(outcome.status.has_value());
            EXPECT_EQ(ProgramLaunch::endedText(*outcome.status), c.ended);
        }
        if (!outcome.status) ::kill(launch->pid(), SIGKILL);
    }
}
