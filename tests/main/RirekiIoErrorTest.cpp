// A history save whose write of the history file the disk fails (EIO) says so: its box names the
// I/O error and the folder, never a write protection the folder does not have; the live data and
// the folder stay as they were, and the save works once the disk writes again.

#include <QDir>

#include "main/RirekiSave.h"
#include "tests/FailingWrites.h"
#include "tests/main/HistoryJobFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

using namespace HistoryRows;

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
        // Every write of the history file being saved (".RRK…" while it is made) fails.
        FailingWrites disk(QByteArray(), "/.RRK");
        EXPECT_EQ(save(), -1);
        EXPECT_GT(disk.failed(), 0);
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
