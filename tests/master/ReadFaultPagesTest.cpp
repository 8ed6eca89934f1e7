// A read of the data file that the disk refuses (an I/O error) or gives short, in a look-up, a
// search or the checks of a registration or a delete, is told in one Japanese box naming the data
// folder and the cause: no English box of the store's before it, no box calling a registered code
// new or unregistered, and nothing stored or deleted unchecked. The next read the disk allows
// works without a restart.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <cerrno>
#include <functional>

#include "master/HanPage.h"
#include "tests/FaultyDisk.h"
#include "tests/master/MasterFixture.h"

namespace {

class ReadFaultPagesTest : public MasterFixture {
protected:
    QString folder() const { return QFileInfo(dbPath()).absolutePath(); }
    QString causeLine(int sysErrno) const {
        return "フォルダ 「" + folder() + "」 の " +
               (sysErrno == EIO ? QStringLiteral("データファイルを 読み書きできなかったため"
                                                 "（装置の読み書きに失敗しました）、")
                                : QStringLiteral("データファイルを 読み込めなかったため（ディスク"
                                                 "から 途中までしか 読めませんでした）、"));
    }
};

TEST_F(ReadFaultPagesTest, EachRoadTellsTheDiskOnceAndWorksWhenItReadsAgain) {
    addProduct("P1", "一");
    addProduct("P2", "二");
    insert("KokyakuTB", {"Code", "Name", "NyuKyk", "SyuKyk"}, {"K1", "取引先", "1", "1"});
    insert("UsrTB", {"Code", "Name", "Pwd", "Bikou"}, {"U1", "担当", "", ""});
    showForm();
    const QStringList entry = {"P3", "三", "1", "1", "1", "1", "0", "個"};
    const auto typeEntry = [&] {
        ListPage& p = list(0);
        for (int c = 0; c < entry.size(); ++c) p.Sprd->SetText(c + 1, p.Sprd->MaxRows(), entry[c]);
    };
    const auto shownCodes = [&](int page) {
        QStringList codes;
        for (int r = 1; r < list(page).Sprd->MaxRows(); ++r)
            codes << list(page).Sprd->GetText(1, r);
        return codes;
    };
    struct Road {
        const char* what;
        int page;
        QString title;
        QString notDone;                // the box's second line
        QString again;                  // what it asks
        std::function<void()> prepare;  // before each try
        std::function<void()> act;
        QStringList answers;           // to the questions of a try that reads
        std::function<bool()> worked;  // after a try the disk allowed
    };
    const QString products = g_ListIniFileIO->MasTab(0);
    const auto searched = [](const QString& page) {
        return "「 " + page + " 」 の検索ができませんでした。";
    };
    const QString pressSearch = "再度 「検索」 を押して下さい。";
    const std::vector<Road> roads = {
        {"product look-up",
         0,
         "検索エラー",
         searched(products),
         pressSearch,
         [&] { enter(0, QString()); },
         [&] { enter(0, "P1"); },
         {},
         [&] { return shownCodes(0) == QStringList{"P1"}; }},
        {"partner look-up",
         2,
         "検索エラー",
         searched(g_ListIniFileIO->MasTab(2)),
         pressSearch,
         [&] { enter(2, QString()); },
         [&] { enter(2, "K1"); },
         {},
         [&] { return shownCodes(2) == QStringList{"K1"}; }},
        {"staff look-up",
         3,
         "検索エラー",
         searched(g_ListIniFileIO->MasTab(3)),
         pressSearch,
         [&] { enter(3, QString()); },
         [&] { enter(3, "U1"); },
         {},
         [&] { return shownCodes(3) == QStringList{"U1"}; }},
        {"pattern search",
         0,
         "検索エラー",
         searched(products),
         pressSearch,
         [&] { enter(0, QString()); },
         [&] { enter(0, "P*"); },
         {},
         [&] {
             return shownCodes(0) == QStringList({"P1", "P2"});
         }},
        {"registration",
         0,
         "登録エラー",
         "「 " + products + " 」 の登録ができませんでした。",
         "入力した行を 再度、登録して下さい。",
         [&] {
             enter(0, QString());
             typeEntry();
         },
         [&] { list(0).Sprd_Change(9, list(0).Sprd->MaxRows()); },
         {},
         [&] {
             return count("Master WHERE Code='P3'") == 1 && count("ZaikoTB WHERE Code='P3'") == 1;
         }},
        {"delete",
         0,
         "削除エラー",
         "「 " + products + " 」 の削除ができませんでした。",
         "再度 「削除」 を押して下さい。",
         [&] {
             enter(0, QString());
             enter(0, "P2");
             list(0).Sprd->SetActiveCell(1, 1);
         },
         [&] { list(0).cmdDelete_Click(); },
         {"yes", "ok"},
         [&] { return count("Master WHERE Code='P2'") == 0; }},
    };
    for (const Road& road : roads) {
        for (const int sysErrno : {EIO, 0}) {
            SCOPED_TRACE(std::string(road.what) + (sysErrno ? " EIO" : " short"));
            m_form->SSTab_mas->setCurrentIndex(road.page);
            road.prepare();
            QCoreApplication::processEvents();  // the idle read ends: the next one reads the disk
            const int products = count("Master");
            QFile::remove(boxLog());
            answer(road.answers);
            {
                FaultyDisk disk(".mdb", FaultyDisk::Op::Read, sysErrno);
                road.act();
                EXPECT_TRUE(disk.struck());
            }
            ASSERT_EQ(boxTitles(), QStringList{road.title});
            EXPECT_EQ(boxes()[0]["icon"].toString(), "critical");
            EXPECT_EQ(boxes()[0]["text"].toString(),
                      causeLine(sysErrno) + "\r\n" + road.notDone +
                          "\r\n\r\n　ディスクや 装置を 確かめてから、" + road.again + "　　");
            EXPECT_EQ(count("Master"), products);
            EXPECT_FALSE(g_DBCtl->holdsWriteLock());
        }
        // The disk reads again: the same window does what was asked.
        road.prepare();
        QCoreApplication::processEvents();
        QFile::remove(boxLog());
        answer(road.answers);
        road.act();
        EXPECT_TRUE(road.worked()) << road.what;
        EXPECT_FALSE(boxTitles().contains("Storekeep")) << road.what;
    }
}

// The bill-of-materials page's look-up of the finished product: a read that failed is no
// unregistered product.
TEST_F(ReadFaultPagesTest, TheFinishedProductLookUpNamesTheDiskNotAMissingProduct) {
    addProduct("P1", "一");
    frmMaster& f = showForm();
    f.SSTab_mas->setCurrentIndex(1);
    HanPage& han = *static_cast<HanPage*>(f.page(1));
    const auto choose = [&] {
        han.txtbarhan->setText("P1");
        short key = 13;
        han.txtbarhan_KeyPress(key);
    };
    for (const int sysErrno : {EIO, 0}) {
        SCOPED_TRACE(sysErrno);
        QCoreApplication::processEvents();
        QFile::remove(boxLog());
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, sysErrno);
            choose();
            EXPECT_TRUE(disk.struck());
        }
        ASSERT_EQ(boxTitles(), QStringList{"検索エラー"});
        EXPECT_EQ(
            boxes()[0]["text"].toString(),
            causeLine(sysErrno) + "\r\n「 " + g_ListIniFileIO->MasTab(1) +
                " 」 の検索ができませんでした。\r\n\r\n　ディスクや 装置を 確かめてから、再度 "
                "「検索」 を押して下さい。　　");
        EXPECT_TRUE(han.lblCode->text().isEmpty());
    }
    QFile::remove(boxLog());
    choose();
    EXPECT_EQ(han.lblCode->text(), "P1");
    EXPECT_TRUE(boxTitles().isEmpty());
}

}  // namespace
