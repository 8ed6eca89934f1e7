// A history save whose write of the history file the disk fails (EIO) says so: its box names the
// I/O error and the folder, never a write protection the folder does not have; the live data and
// the folder stay as they were, and the save works once the disk writes again.
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstdio>

#include "main/RirekiSave.h"
#include "tests/main/HistoryJobFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

using namespace HistoryRows;

// Every write of a history file being saved (named ".RRK…" while it is made) fails with EIO, as
// a failing disk's does, while the object lives.
class FailingHistoryWrites {
public:
    FailingHistoryWrites() {
        sqlite3_initialize();
        m_unix = sqlite3_vfs_find("unix");
        s_real = reinterpret_cast<Pwrite>(m_unix->xGetSystemCall(m_unix, "pwrite64"));
        m_unix->xSetSystemCall(m_unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(write));
    }
    ~FailingHistoryWrites() {
        m_unix->xSetSystemCall(m_unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(s_real));
    }
    FailingHistoryWrites(const FailingHistoryWrites&) = delete;
    FailingHistoryWrites& operator=(const FailingHistoryWrites&) = delete;
    static inline int failed = 0;

private:
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    static ssize_t write(int fd, const void* buf, size_t count, off_t offset) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)).contains("/.RRK")) {
            ++failed;
            errno = EIO;
            return -1;
        }
        return s_real(fd, buf, count, offset);
    }
    sqlite3_vfs* m_unix = nullptr;
    static inline Pwrite s_real = nullptr;
};

class RirekiIoErrorTest : public HistoryJobFixture {
protected:
    void SetUp() override {
        HistoryJobFixture::SetUp();
        stock(*live, "A", "10", "0");
        receipt(*live, "20250105080000", "A", "20250105", "0000003");
        receipt(*live, "20250201080000", "A", "20250201", "0000001");
        live->DBCommite();
    }
    QStringList state() {
        return dump(*live, "SELECT * FROM InpTB ORDER BY InpDate") +
               dump(*live, "SELECT Code, ZaikoSuu, KuriSuu FROM ZaikoTB ORDER BY Code");
    }
    int save() {
        RirekiSave job(*live, listIni);
        return job.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, kFile, "rrk");
    }
};

TEST_F(RirekiIoErrorTest, ASaveTheDiskFailsNamesTheIoErrorAndKeepsEverything) {
    const QStringList before = state();
    {
        FailingHistoryWrites disk;
        EXPECT_EQ(save(), -1);
        EXPECT_GT(FailingHistoryWrites::failed, 0);
    }
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].value("title").toString(), QStringLiteral(" 履歴の保存 エラー"));
    EXPECT_EQ(boxes()[0].value("text").toString(),
              QStringLiteral("「 履歴の保存 」 に失敗しました。　(Err=57)　　　　　　　　　　　　　"
                             "\r\n\r\n　　　フォルダ 「") +
                  folder +
                  QStringLiteral("」 の 履歴ファイル を 書き込めませんでした"
                                 "（装置の読み書きに失敗しました）。\r\n\r\n"
                                 "　　　準備 ・ 確認した後に、再度、実行して下さい。"));
    live->DBRollback();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

    EXPECT_EQ(save(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{kFile});
}

}  // namespace
