#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/frm_DirFile.h"
#include "master/frmBackUp.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "tests/FailingReads.h"
#include "tests/FaultyDisk.h"
#include "tests/QtPrinters.h"
#include "tests/SmallDisk.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/DialogLeave.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/common/FormFontCheck.h"
#include "tests/storekeep/CommittingWriter.h"

namespace {}  // namespace

namespace {

// Runs `act` on the chooser each time one is shown, as the user would.
class ChooserDriver : public QObject {
public:
    std::function<void(frm_DirFile&)> act;
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* chooser = qobject_cast<frm_DirFile*>(watched);
        if (chooser && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, chooser, [this, chooser] {
                if (act) act(*chooser);
            });
        }
        return false;
    }
};

// An installation with a live database holding product LIVE, the template beside it, a
// backup folder, and the dialog over the program's connection.
class frmBackUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        orv = QDir(env.path()).filePath("orv");
        bk = QDir(env.path()).filePath("bk");
        for (const QString& d : {orv + "/DB", orv + "/Ini", bk}) ASSERT_TRUE(QDir().mkpath(d));
        env.writeSystemIni("[FileName]\r\nORVPATH=" + orv + "\r\n");
        live = orv + "/DB/orvsys.mdb";
        for (const QString& f : {live, orv + "/DB/orvorg.mdb"}) {
            ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, f));
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        }
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true}};
        });
        sysIni = std::make_unique<c_IniFileIO>();
        listIni = std::make_unique<c_ListIniFileIO>();
        listIni->setPath(orv + "/Ini");
        db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(), 0);
        db->SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'LIVE','n' ) ");
        db->DBCommite();
        qApp->installEventFilter(&driver);
    }
    void TearDown() override {
        qApp->removeEventFilter(&driver);
        frm_DirFile::setVolumeLister(nullptr);
        db.reset();
    }

    void answers(const char* words) {
        qputenv("ORV_MSGBOX_ANSWERS", words);
        MsgBoxResetAnswers();
    }
    // The titles of the boxes shown, without the chooser's own confirmations.
    QStringList titles() const {
        QStringList t;
        for (const QJsonObject& box : env.boxes())
            if (box.value("title").toString() != "決定の確認") t << box.value("title").toString();
        return t;
    }
    QJsonObject lastBox() const {
        return env.boxes().isEmpty() ? QJsonObject() : env.boxes().last();
    }

    // Shows the dialog modally and runs `during` once it is open; the result of exec().
    int run(frmBackUp& dialog, const std::function<void()>& during) {
        QTimer::singleShot(0, &dialog, during);
        QTimer::singleShot(20000, &dialog, [] {
            ADD_FAILURE() << "dialog still open";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(-1);
        });
        return dialog.exec();
    }
    // Saves under `name` in the backup folder through the chooser.
    void chooseToSave(const QString& name) {
        driver.act = [this, name](frm_DirFile& c) {
            c.setDirPath(bk);
            c.txtFileName->setText(name);
            c.CmdOK->click();
        };
    }
    void chooseToLoad(const QString& file) {
        driver.act = [this, file](frm_DirFile& c) {
            c.setDirPath(bk);
            EXPECT_TRUE(c.clickFile(file)) << c.FileNames().join(',').toStdString();
            c.CmdOK->click();
        };
    }

    // Runs a load answered No (no save first) that the error box refuses: the dialog stays,
    // ready for another try, with the focus on 決定; then leaves it.
    void runRefusedLoad(frmBackUp& dialog) {
        run(dialog, [&] {
            dialog.CmdOK->click();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.CmdOK->isEnabled());
            EXPECT_EQ(dialog.focusWidget(), dialog.CmdOK);
            dialog.CmdEnd->click();
        });
        EXPECT_EQ(titles(),
                  (QStringList{"保存の確認", " ファイル管理 （ 情報の保存・読込 ） エラー"}));
    }

    // An older file under the name the save will use.
    void writeOlderBackup() {
        QFile old(bk + "/data1.orv");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }

    // The product codes of a database file.
    static QString products(const QString& path) {
        DBCtl d;
        d.setDBErrorMsgFlg(false);
        if (d.DBInit(path) != 0) return "<cannot open>";
        QStringList codes;
        if (d.CurOpen("SELECT Code from Master ORDER BY Code") == 0)
            for (; !d.DBCur()->atEnd(); d.DBCur()->MoveNext()) codes << d.DBCur()->Field(0);
        d.Class_Terminate();
        return codes.join(',');
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TestEnvironment env;
    QString orv, bk, live;
    std::unique_ptr<c_IniFileIO> sysIni;
    std::unique_ptr<c_ListIniFileIO> listIni;
    std::unique_ptr<DBCtl> db;
    ChooserDriver driver;
};

TEST_F(frmBackUpTest, SaveWritesTheBackupReleasesTheConnectionAndRemembersTheFile) {
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    EXPECT_EQ(dialog.lblNowFileName->text(), "（ 新規作成 ）");
    EXPECT_TRUE(dialog.optSave->isChecked());
    chooseToSave("data1");
    run(dialog, [&] { dialog.BarEtc("P"); });
    EXPECT_FALSE(frmBackUp::g_Cancel);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(titles(), QStringList{"保存の完了"});
    EXPECT_EQ(lastBox()["text"].toString(),
              "現在使用している情報を ファイルに保存しました。　　　\r\n\r\n「 " + bk +
                  "/data1.orv 」　　　");
    EXPECT_EQ(products(bk + "/data1.orv"), "LIVE");
    EXPECT_EQ(listIni->BackUpPath(), bk);
    EXPECT_EQ(listIni->BackFileName(), "data1");
    frmBackUp again(db, sysIni.get(), listIni.get());
    EXPECT_EQ(again.lblNowFileName->text(), "data1.orv");
}

// A name typed with the extension gets it once more: the box names the file written.
TEST_F(frmBackUpTest, TheCompletionBoxNamesTheFileReallyWritten) {
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("mid.orv");
    run(dialog, [&] { dialog.BarEtc("P"); });
    EXPECT_EQ(titles(), QStringList{"保存の完了"});
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{"mid.orv.orv"});
    EXPECT_EQ(lastBox()["text"].toString(),
              "現在使用している情報を ファイルに保存しました。　　　\r\n\r\n「 " + bk +
                  "/mid.orv.orv 」　　　");
}

TEST_F(frmBackUpTest, SavingOverAnExistingFileAnsweredNoWritesNothingAndKeepsTheDatabaseOpen) {
    writeOlderBackup();
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes,no");  // the chooser's 決定, then the overwrite question
    run(dialog, [&] {
        dialog.CmdOK->click();
        EXPECT_TRUE(dialog.CmdOK->isEnabled());
        EXPECT_TRUE(dialog.CmdEnd->isEnabled());
        dialog.BarEtc("T");
    });
    EXPECT_EQ(titles(), QStringList{"上書きの確認"});
    EXPECT_EQ(bytes(bk + "/data1.orv"), "older");
    EXPECT_TRUE(frmBackUp::g_Cancel);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isOpen());
}

TEST_F(frmBackUpTest, LoadAfterSavingFirstReplacesTheDataWithTheChosenBackup) {
    {
        // A backup holding other data, made while the program runs.
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, bk + "/old.orv"));
        QFile::setPermissions(bk + "/old.orv", QFile::ReadOwner | QFile::WriteOwner);
        DBCtl other;
        ASSERT_EQ(other.DBInit(bk + "/old.orv"), 0);
        other.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'OLD1','n' ) ");
        other.DBCommite();
    }
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optRead->setChecked(true);
    int round = 0;
    driver.act = [&](frm_DirFile& c) {
        c.setDirPath(bk);
        if (round++ == 0) {  // the save asked for first
            c.txtFileName->setText("before");
        } else {
            EXPECT_FALSE(c.txtFileName->isEnabled());
            EXPECT_TRUE(c.clickFile("old.orv"));
        }
        c.CmdOK->click();
    };
    answers("yes");
    EXPECT_EQ(run(dialog, [&] { dialog.CmdOK->click(); }), QDialog::Accepted);
    EXPECT_EQ(titles(), (QStringList{"保存の確認", "保存の完了", "読込の完了"}));
    EXPECT_EQ(products(bk + "/before.orv"), "LIVE");
    EXPECT_EQ(products(live), "OLD1");
    EXPECT_EQ(listIni->BackUpPath(), bk);
    EXPECT_EQ(listIni->BackFileName(), "old");
    EXPECT_FALSE(frmBackUp::g_Cancel);
}

TEST_F(frmBackUpTest, AGarbageFileIsRefusedWithTheLiveDataAndTheKeysIntact) {
    QFile junk(bk + "/junk.orv");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no database\r\n");
    junk.close();
    listIni->setBackUpPath("/kept");
    listIni->setBackFileName("kept");
    db->DBRollback();
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optRead->setChecked(true);
    chooseToLoad("junk.orv");
    answers("no");
    const QByteArray before = bytes(live);
    runRefusedLoad(dialog);
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=3343)　　　\r\n\r\n"
              "　　　「" +
                  bk +
                  "/junk.orv」は データファイルとして 読めません。\r\n"
                  "　　　（ 完全な データファイルではありません ）\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(lastBox()["icon"].toString(), "critical");
    EXPECT_EQ(bytes(live), before);
    EXPECT_EQ(listIni->BackUpPath(), "/kept");
    EXPECT_EQ(listIni->BackFileName(), "kept");
    EXPECT_FALSE(frmBackUp::g_Cancel);  // closed: the caller opens it again
    EXPECT_EQ(products(live), "LIVE");
}

// A backup of another version of the schema is refused with the number the README gives for any
// difference, and the box names the table and column that differ; nothing is copied.
TEST_F(frmBackUpTest, ABackupOfAnotherSchemaIsRefusedNamingWhatDiffers) {
    const struct {
        const char* name;
        const char* statement;
        QString cause;
    } cases[] = {
        {"a column missing", "ALTER TABLE UsrTB DROP COLUMN Pwd",
         "表「UsrTB」に列「Pwd」がありません。"},
        {"an extra column", "ALTER TABLE Master ADD COLUMN Memo TEXT",
         "表「Master」にこのシステムにない列「Memo」があります。"},
        {"a table missing", "DROP TABLE HSeihinTB", "表「HSeihinTB」がありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = bk + "/other.orv";
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, c.statement, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        if (!db) {
            db = std::make_unique<DBCtl>();
            ASSERT_EQ(db->DBInit(), 0);
        }
        QFile log(env.logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.close();
        const QByteArray before = bytes(live);
        frmBackUp dialog(db, sysIni.get(), listIni.get());
        dialog.optRead->setChecked(true);
        chooseToLoad("other.orv");
        answers("no");
        runRefusedLoad(dialog);
        EXPECT_EQ(lastBox()["text"].toString(),
                  "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=3343)　　　\r\n\r\n"
                  "　　　「" +
                      file +
                      "」は このシステムのデータファイルではありません。\r\n"
                      "　　　" +
                      c.cause +
                      "\r\n\r\n"
                      "　　　準備 ・ 確認した後に、再度、実行して下さい。");
        EXPECT_EQ(bytes(live), before);
        EXPECT_EQ(
            QDir(orv + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"orvorg.mdb", "orvsys.mdb", "orvtmp.mdb"}));
        EXPECT_EQ(products(live), "LIVE");
        db.reset();
    }
}

// A chosen backup that is no regular file once its link is followed (here swapped for a link to
// /dev/zero after it was clicked in the list, as another user could) is refused with the box
// before a byte is read: the data, the keys and the dialog stay.
TEST_F(frmBackUpTest, ALoadOfWhatIsNoRegularFileIsRefusedSayingWhy) {
    const QString chosen = bk + "/data2.orv";
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, chosen));
    listIni->setBackUpPath("/kept");
    listIni->setBackFileName("kept");
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optRead->setChecked(true);
    driver.act = [&](frm_DirFile& c) {
        c.setDirPath(bk);
        EXPECT_TRUE(c.clickFile("data2.orv"));
        ASSERT_TRUE(QFile::remove(chosen));
        ASSERT_TRUE(QFile::link("/dev/zero", chosen));
        c.CmdOK->click();
    };
    answers("no");
    const QByteArray before = bytes(live);
    runRefusedLoad(dialog);
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=53)　　　\r\n\r\n"
              "　　　「" +
                  chosen +
                  "」は 通常のファイルではありません。\r\n"
                  "　　　（ パイプ ・ デバイス ・ フォルダ などは 読み込めません ）\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(bytes(live), before);
    EXPECT_FALSE(QFileInfo::exists(orv + "/DB/.orvsys.mdb.restore"));
    EXPECT_EQ(listIni->BackUpPath(), "/kept");
    EXPECT_EQ(listIni->BackFileName(), "kept");
    EXPECT_EQ(products(live), "LIVE");
}

// A FIFO beside the chosen backup, where the engine would open its journal, is named in the box
// at once; nothing is read and the live data stays.
TEST_F(frmBackUpTest, ALoadOfABackupWithAFifoForItsJournalNamesIt) {
    const QString chosen = bk + "/data2.orv";
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, chosen));
    ASSERT_EQ(::mkfifo(QFile::encodeName(chosen + "-journal").constData(), 0600), 0);
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optRead->setChecked(true);
    driver.act = [&](frm_DirFile& c) {
        c.setDirPath(bk);
        EXPECT_TRUE(c.clickFile("data2.orv"));
        c.CmdOK->click();
    };
    answers("no");
    const QByteArray before = bytes(live);
    runRefusedLoad(dialog);
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=3055)　　　\r\n\r\n"
              "　　　「" +
                  chosen +
                  "-journal」 は 通常の ファイル では ありません（名前付きパイプ）。\r\n"
                  "　　　この 名前 は データベース が 使います。取り除いてから、もう一度 "
                  "実行して下さい。\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(bytes(live), before);
    EXPECT_EQ(products(live), "LIVE");
}

// 「保存の完了」 only for a copy that passes the engine's integrity check: while another program
// commits receipts, and (refused with the file box) for a live file that is damaged.
TEST_F(frmBackUpTest, SaveIsCompleteOnlyForASoundCopyWhileAnotherProgramCommits) {
    for (int i = 0; i < 1000; ++i)
        db->SQLData(QStringLiteral(" INSERT INTO InpTB ( Code , Bikou , InpDate ) VALUES ( 'S', ") +
                    SqlText::literal(QString(3000, u's')) + ", " +
                    SqlText::literal(QString::number(100000 + i)) + " ) ");
    db->DBCommite();
    {
        CommittingWriter writer(live);
        ASSERT_TRUE(writer.running());
        frmBackUp dialog(db, sysIni.get(), listIni.get());
        chooseToSave("data1");
        run(dialog, [&] { dialog.BarEtc("P"); });
        EXPECT_GT(writer.stop(), 3);
    }
    EXPECT_EQ(titles(), QStringList{"保存の完了"});
    EXPECT_EQ(integrityVerdict(bk + "/data1.orv"), "ok");

    {
        QFile f(live);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() / 2));
        f.write(QByteArray(3000, '\x5a'));
    }
    const QByteArray saved = bytes(bk + "/data1.orv");
    frmBackUp again(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes,yes");  // the chooser's 決定, then the overwrite question
    run(again, [&] {
        again.BarEtc("P");
        again.CmdEnd->click();
    });
    EXPECT_EQ(titles().mid(1),
              (QStringList{"上書きの確認", " ファイル管理 （ 情報の保存・読込 ） エラー"}));
    EXPECT_TRUE(lastBox()["text"].toString().contains("(Err=3049)"));
    EXPECT_EQ(bytes(bk + "/data1.orv"), saved);
}

TEST_F(frmBackUpTest, InitialiseEmptiesTheDataAndClearsTheKeys) {
    listIni->setBackUpPath(bk);
    listIni->setBackFileName("data1");
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optInit->setChecked(true);
    answers("no,yes");
    EXPECT_EQ(run(dialog, [&] { dialog.CmdOK->click(); }), QDialog::Accepted);
    EXPECT_EQ(titles(),
              (QStringList{"保存の確認", "初期化（クリア）の確認", "初期化（クリア）の完了"}));
    EXPECT_EQ(driver.shown, 0);
    EXPECT_EQ(products(live), "");
    EXPECT_EQ(listIni->BackUpPath(), "");
    EXPECT_EQ(listIni->BackFileName(), "");
}

// An OrvList.ini that cannot be written: the save, the load and the reset are done and their
// completion box says so, adding that the folder and file name were not remembered; the keys
// keep what they held.
TEST_F(frmBackUpTest, AReadOnlyListIniIsNamedInTheCompletionBox) {
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, bk + "/old.orv"));
    QFile::setPermissions(bk + "/old.orv", QFile::ReadOwner | QFile::WriteOwner);
    const QString note =
        "\r\n\r\n　※ 保存場所とファイル名は 記録できませんでした。　　　\r\n"
        "　　（ OrvList.ini に 書き込みできません ）";
    const struct {
        const char* what;
        QRadioButton* frmBackUp::*option;
        const char* answers;
        const char* done;   // the completion box's title
        const char* after;  // the products of the live file afterwards
    } cases[] = {
        {"save", &frmBackUp::optSave, "", "保存の完了", "LIVE"},
        {"load", &frmBackUp::optRead, "no", "読込の完了", ""},
        {"reset", &frmBackUp::optInit, "no,yes", "初期化（クリア）の完了", ""},
    };
    const QString iniFile = orv + "/Ini/OrvList.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(iniFile, QFile::ReadOwner | QFile::WriteOwner);
        listIni->setBackUpPath("/kept");
        listIni->setBackFileName("kept");
        ASSERT_EQ(listIni->BackFileName(), "kept");
        ASSERT_TRUE(QFile::setPermissions(iniFile, QFile::ReadOwner | QFile::ReadGroup));
        if (!db) {  // closed by the case before, as the program opens it again
            db = std::make_unique<DBCtl>();
            ASSERT_EQ(db->DBInit(), 0);
        }
        QFile::remove(bk + "/data1.orv");
        frmBackUp dialog(db, sysIni.get(), listIni.get());
        (dialog.*c.option)->setChecked(true);
        if (c.option == &frmBackUp::optSave)
            chooseToSave("data1");
        else
            chooseToLoad("old.orv");
        answers(c.answers);
        EXPECT_EQ(run(dialog, [&] { dialog.CmdOK->click(); }), QDialog::Accepted);
        EXPECT_EQ(titles().last(), QString::fromUtf8(c.done));
        EXPECT_EQ(lastBox()["icon"].toString(), "information");
        EXPECT_TRUE(lastBox()["text"].toString().endsWith(note))
            << lastBox()["text"].toString().toStdString();
        EXPECT_EQ(products(live), c.after);
        if (c.option == &frmBackUp::optSave) {
            EXPECT_EQ(products(bk + "/data1.orv"), "LIVE");
        }
        EXPECT_EQ(listIni->BackUpPath(), "/kept");
        EXPECT_EQ(listIni->BackFileName(), "kept");
    }
    QFile::setPermissions(iniFile, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(frmBackUpTest, CancelAndNoChangeNothing) {
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.optInit->setChecked(true);
    answers("cancel,no,no");
    run(dialog, [&] {
        dialog.CmdOK->click();  // 保存の確認: Cancel
        dialog.CmdOK->click();  // 保存の確認: No, then 初期化（クリア）の確認: No
        dialog.BarEtc("T");
    });
    EXPECT_EQ(titles(), (QStringList{"保存の確認", "保存の確認", "初期化（クリア）の確認"}));
    EXPECT_TRUE(frmBackUp::g_Cancel);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(products(live), "LIVE");
}

TEST_F(frmBackUpTest, AFullDiskKeepsTheOlderBackupAndShowsItsHint) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a disk of its own";
    writeOlderBackup();
    SmallDisk disk(bk, 1024 * 1024);
    ASSERT_TRUE(disk.ok()) << disk.why().toStdString();
    disk.fill();
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes,yes");
    run(dialog, [&] {
        dialog.CmdOK->click();
        dialog.CmdEnd->click();
    });
    EXPECT_EQ(titles(),
              (QStringList{"上書きの確認", " ファイル管理 （ 情報の保存・読込 ） エラー"}));
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=61)　　　\r\n\r\n"
              "　　　空き容量が不足しています。\r\n\r\n"
              "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(bytes(bk + "/data1.orv"), "older");
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), (QStringList{"data1.orv", "filler"}));
    EXPECT_EQ(listIni->BackFileName(), "");
}

// The limit on the size of a file this program may write stops the copy on a disk with room:
// the box names the limit and the file, never a full disk.
TEST_F(frmBackUpTest, AFileSizeLimitIsNamedNotTheDisk) {
    writeOlderBackup();
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes,yes");
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    run(dialog, [&] {
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        dialog.CmdOK->click();
        setrlimit(RLIMIT_FSIZE, &saved);
        dialog.CmdEnd->click();
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(titles(),
              (QStringList{"上書きの確認", " ファイル管理 （ 情報の保存・読込 ） エラー"}));
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=61)　　　\r\n\r\n"
              "　　　このプログラムが書けるファイルの大きさが 4 KB までに 制限されているため"
              "（ulimit -f）、\r\n　　　「" +
                  bk +
                  "/data1.orv」 を 書き込めませんでした。\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(bytes(bk + "/data1.orv"), "older");
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{"data1.orv"});
    EXPECT_EQ(listIni->BackFileName(), "");
}

// A write of the backup that the disk refuses (an I/O error) is named, with the backup's folder
// and file, as a full disk and the size limit are; the older backup stays as it was.
TEST_F(frmBackUpTest, AnIoErrorWritingTheBackupIsNamed) {
    writeOlderBackup();
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes,yes");
    {
        FaultyDisk disk(".new", FaultyDisk::Op::Write, EIO);
        run(dialog, [&] {
            dialog.CmdOK->click();
            dialog.CmdEnd->click();
        });
        EXPECT_TRUE(disk.struck());
    }
    EXPECT_EQ(titles(),
              (QStringList{"上書きの確認", " ファイル管理 （ 情報の保存・読込 ） エラー"}));
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=57)　　　\r\n\r\n"
              "　　　フォルダ 「" +
                  bk +
                  "」 の ファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、"
                  "\r\n　　　「" +
                  bk +
                  "/data1.orv」 を 書き込めませんでした。\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_EQ(bytes(bk + "/data1.orv"), "older");
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{"data1.orv"});
    EXPECT_EQ(listIni->BackFileName(), "");
}

// A load or reset whose read of the backup or the template the disk fails or cuts short, and a
// file that is no whole data file: the box names the file and why; the data stays, and once the
// disk reads again the same 決定 does the work.
TEST_F(frmBackUpTest, AReadOfTheFileToLoadThatFailsOrEndsShortIsNamed) {
    const QString backup = bk + "/data2.orv";
    const QString templ = orv + "/DB/orvorg.mdb";
    {
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, backup));
        QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner);
        DBCtl other;
        ASSERT_EQ(other.DBInit(backup), 0);
        other.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'BK01','n' ) ");
        other.DBCommite();
    }
    const QByteArray whole = bytes(backup);
    const QString head = "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=";
    const QString tail = "\r\n\r\n　　　準備 ・ 確認した後に、再度、実行して下さい。";
    const QString ioLine =
        "　　　フォルダ 「%1」 の ファイルを 読み書きできなかったため"
        "（装置の読み書きに失敗しました）、\r\n　　　「%2」 を 読み込めませんでした。";
    const QString shortLine =
        "　　　「%1」は 最後まで 読めませんでした。\r\n"
        "　　　（ 読み込みが ファイルの途中で 終わりました ）";
    enum class Fault { Eio, Cut, CutOnDisk };
    struct Case {
        const char* what;
        bool reset;
        Fault fault;
        qint64 cut;
        QString text;  // after the error number
    };
    const QList<Case> cases = {
        {"load, EIO", false, Fault::Eio, 0, "57)　　　\r\n\r\n" + ioLine.arg(bk, backup)},
        {"load, read ends at 0", false, Fault::Cut, 0, "62)　　　\r\n\r\n" + shortLine.arg(backup)},
        {"load, read ends after a page", false, Fault::Cut, 4096,
         "62)　　　\r\n\r\n" + shortLine.arg(backup)},
        {"reset, EIO", true, Fault::Eio, 0, "57)　　　\r\n\r\n" + ioLine.arg(orv + "/DB", templ)},
        {"reset, read ends after a page", true, Fault::Cut, 4096,
         "62)　　　\r\n\r\n" + shortLine.arg(templ)},
        {"load, a file cut on the disk", false, Fault::CutOnDisk, 4096,
         "62)　　　\r\n\r\n　　　「" + backup +
             "」は 途中で切れていて、完全な データファイルではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        const QString source = c.reset ? templ : backup;
        const QByteArray sourceBytes = bytes(source);
        if (c.fault == Fault::CutOnDisk) {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(c.cut));
        }
        listIni->setBackUpPath("/kept");
        listIni->setBackFileName("kept");
        if (!db) {
            db = std::make_unique<DBCtl>();
            ASSERT_EQ(db->DBInit(), 0);
        }
        const QByteArray before = bytes(live);
        frmBackUp dialog(db, sysIni.get(), listIni.get());
        (c.reset ? dialog.optInit : dialog.optRead)->setChecked(true);
        chooseToLoad("data2.orv");
        answers("no,yes,ok,no,yes,ok");
        int struck = 0;
        const int result = run(dialog, [&] {
            {
                std::unique_ptr<FailingReads> disk;
                if (c.fault == Fault::Eio) disk = std::make_unique<FailingReads>(source);
                if (c.fault == Fault::Cut) disk = std::make_unique<FailingReads>(source, c.cut);
                dialog.CmdOK->click();
                if (disk) struck = disk->struck();
            }
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(lastBox()["text"].toString(), head + c.text + tail);
            EXPECT_EQ(bytes(live), before);
            EXPECT_EQ(
                QDir(orv + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                (QStringList{"orvorg.mdb", "orvsys.mdb", "orvtmp.mdb"}));
            EXPECT_EQ(listIni->BackFileName(), "kept");
            if (c.fault == Fault::CutOnDisk) {
                dialog.CmdEnd->click();
                return;
            }
            dialog.CmdOK->click();  // the disk reads again
        });
        if (c.fault == Fault::Eio || c.fault == Fault::Cut) {
            EXPECT_GT(struck, 0);
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(products(live), c.reset ? "" : "BK01");
        } else {
            EXPECT_EQ(products(live), "LIVE");
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sourceBytes);
        }
        // The next case starts from LIVE again.
        db.reset();
        ASSERT_TRUE(QFile::remove(live));
        ASSERT_TRUE(QFile::copy(templ, live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(), 0);
        db->SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'LIVE','n' ) ");
        db->DBCommite();
    }
}

TEST_F(frmBackUpTest, LeavingTheChooserWithoutConfirmingWritesNothingAndChangesNoKey) {
    // A name no other test uses, so that a save into the root folder would be seen.
    const QString name = QStringLiteral("orv-cancel-%1").arg(QCoreApplication::applicationPid());
    const QString atRoot = "/" + name + ".orv";
    const auto removeStray = qScopeGuard([&] { QFile::remove(atRoot); });
    listIni->setBackUpPath(bk);
    listIni->setBackFileName(name);
    const QString iniFile = orv + "/Ini/OrvList.ini";
    const QByteArray iniBefore = bytes(iniFile);
    const QByteArray liveBefore = bytes(live);
    struct Case {
        const char* what;
        bool load;
    };
    for (const Case& c : {Case{"save", false}, Case{"load", true}}) {
        for (LeaveBy how : kAllLeaves) {
            SCOPED_TRACE(std::string(c.what) + " / " + LeaveByName(how));
            QFile::remove(env.logPath());
            frmBackUp dialog(db, sysIni.get(), listIni.get());
            (c.load ? dialog.optRead : dialog.optSave)->setChecked(true);
            driver.act = [&](frm_DirFile& chooser) {
                if (!c.load) {
                    EXPECT_EQ(chooser.txtFileName->text(), name);
                }
                Leave(chooser, how);
            };
            answers("no");  // the load's question: go straight to the chooser
            run(dialog, [&] {
                dialog.CmdOK->click();
                // The dialog stays as it was, ready to run again.
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(dialog.CmdOK->isEnabled());
                EXPECT_TRUE(dialog.CmdEnd->isEnabled());
                EXPECT_TRUE(dialog.isScanning());
                dialog.CmdEnd->click();
            });
            EXPECT_EQ(titles(), c.load ? QStringList{"保存の確認"} : QStringList{});
            EXPECT_TRUE(frmBackUp::g_Cancel);
            ASSERT_NE(db, nullptr);
            EXPECT_TRUE(db->isOpen());
        }
    }
    EXPECT_EQ(driver.shown, 6);
    EXPECT_FALSE(QFile::exists(atRoot));
    EXPECT_TRUE(QDir(bk).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(bytes(iniFile), iniBefore);
    EXPECT_EQ(bytes(live), liveBefore);
}

// However the user leaves the chooser, 決定 has the focus again, as it had before, and Enter or
// Space there runs the chosen operation again (here: the chooser opens once more).
TEST_F(frmBackUpTest, EveryWayBackFromTheChooserGivesTheFocusBackToTheConfirmButton) {
    const struct Case {
        const char* what;
        bool load;
        const char* answers;  // the load's question, then the chooser's confirmation
        bool saveFirst;       // the first chooser saves, as the load's question asked
    } cases[] = {
        {"save", false, "", false},
        {"load", true, "no,no", false},
        {"load after a save first", true, "yes,yes,ok,no", true},
    };
    const struct {
        const char* name;
        Qt::Key key;
        QString text;
    } keys[] = {{"Enter", Qt::Key_Return, "\r"}, {"Space", Qt::Key_Space, " "}};
    // Each way back is followed by both keys over the cases.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (size_t j = 0; j < std::size(kAllLeaves); ++j) {
            const LeaveBy how = kAllLeaves[j];
            const auto& k = keys[(i + j) % 2];
            {
                SCOPED_TRACE(std::string(c.what) + " / " + LeaveByName(how) + " / " + k.name);
                if (!db) {
                    db = std::make_unique<DBCtl>();
                    ASSERT_EQ(db->DBInit(), 0);
                }
                QFile::remove(bk + "/first.orv");
                frmBackUp dialog(db, sysIni.get(), listIni.get());
                (c.load ? dialog.optRead : dialog.optSave)->setChecked(true);
                int round = 0;
                driver.shown = 0;
                driver.act = [&](frm_DirFile& chooser) {
                    if (c.saveFirst && round++ == 0) {
                        chooser.setDirPath(bk);
                        chooser.txtFileName->setText("first");
                        chooser.CmdOK->click();
                    } else {
                        Leave(chooser, how);
                    }
                };
                answers(c.answers);
                run(dialog, [&] {
                    focuslook::PressFrom(dialog, dialog.CmdOK, dialog.CmdOK);
                    EXPECT_TRUE(focuslook::FocusBackOn(dialog, dialog.CmdOK));
                    const int before = driver.shown;
                    QWidget* target =
                        QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
                    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
                    QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text);
                    QApplication::sendEvent(target, &press);
                    QApplication::sendEvent(target, &release);
                    QApplication::setActiveWindow(&dialog);
                    QApplication::processEvents();
                    EXPECT_EQ(driver.shown, before + 1) << "決定 was not pressed";
                    EXPECT_TRUE(focuslook::FocusBackOn(dialog, dialog.CmdOK));
                    dialog.CmdEnd->click();
                });
            }
        }
    }
}

TEST_F(frmBackUpTest, EveryControlDrawsInTheFormsFont) {
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    dialog.show();
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             dialog.lblTitle, dialog.lblSetumei[1], dialog.lblNowFileName, dialog.optRead,
             dialog.CmdOK, dialog.CmdEnd})
        ExpectDrawnIn(w, kFormDefaultFont);
}

// A reset by a user who cannot give a new data file its owner or group: a user who may write
// the file (a member of its group, or its owner in a group the user is not in) puts the empty
// data into the file itself, which keeps owner, group, mode and inode; a user who may not write
// it is refused with a box that names why and who can do it, and the file is left as it was.
TEST_F(frmBackUpTest, AResetByAUserWhoCannotGiveTheFileItsOwnerWritesInPlaceOrSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    for (const QString& d : {env.path(), orv})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(orv + "/DB").constData(), 0777), 0);
    for (const QString& f : {env.path() + "/Orvsys.ini", orv + "/DB/orvorg.mdb"})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);
    const QString head =
        "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=70)　　　\r\n\r\n"
        "　　　書き込み禁止になっています。\r\n\r\n"
        "　　　「" +
        live;
    const QString tail = "\r\n\r\n　　　準備 ・ 確認した後に、再度、実行して下さい。";
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;  // 1234: a group the running user (65534) is not in
        mode_t mode;
        QString reason;  // empty: the reset is made
    } cases[] = {
        {"another user's file the user may not write", 1234, 1234, 0644,
         "」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 "
         "グループ 「1234」、 モード 0644）。\r\n"
         "　　　このユーザーでは 所有者を変えずに 置き換えられないため、\r\n"
         "　　　中止しました。　「1234」 か 管理者（root） で 実行して下さい。"},
        {"another user's file the user's group may write", 1234, 65534, 0660, ""},
        {"the user's own file in a group the user is not in", 65534, 1234, 0666, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile log(env.logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.close();
        ASSERT_EQ(::chmod(QFile::encodeName(env.logPath()).constData(), 0666), 0);
        ASSERT_EQ(::chown(QFile::encodeName(live).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(live).constData(), c.mode), 0);
        const QByteArray before = bytes(live);
        struct stat old {};
        ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &old), 0);

        frmBackUp dialog(db, sysIni.get(), listIni.get());
        dialog.optInit->setChecked(true);
        answers("no,yes");
        {
            // The dialog run by another user, who may write the data folder.
            ASSERT_EQ(::setegid(65534), 0);
            ASSERT_EQ(::seteuid(65534), 0);
            const auto back = qScopeGuard([] {
                if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
            });
            run(dialog, [&] {
                dialog.CmdOK->click();
                if (dialog.isVisible()) dialog.CmdEnd->click();
            });
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_ino, old.st_ino);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(titles(), (QStringList{"保存の確認", "初期化（クリア）の確認",
                                             "初期化（クリア）の完了"}));
            EXPECT_EQ(products(live), "");
        } else {
            EXPECT_EQ(titles(), (QStringList{"保存の確認", "初期化（クリア）の確認",
                                             " ファイル管理 （ 情報の保存・読込 ） エラー"}));
            EXPECT_EQ(lastBox()["text"].toString(), head + c.reason + tail);
            EXPECT_EQ(bytes(live), before);
            EXPECT_EQ(products(live), "LIVE");
        }
        // The next case starts from the live data again.
        db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(live), 0);
        if (c.reason.isEmpty()) {
            db->SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'LIVE','n' ) ");
            db->DBCommite();
        }
    }
}

// A save into a folder this user may not write (another employee's, remembered in the shared
// settings) keeps its number and names the folder and who may write it.
TEST_F(frmBackUpTest, ASaveIntoAFolderTheUserMayNotWriteNamesTheFolderAndItsRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    for (const QString& d : {env.path(), orv, orv + "/Ini", bk})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(orv + "/DB").constData(), 0777), 0);
    for (const QString& f : {env.path() + "/Orvsys.ini", live})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0666), 0);
    ASSERT_EQ(::chown(QFile::encodeName(bk).constData(), 1234, 1234), 0);
    QFile log(env.logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log.close();
    ASSERT_EQ(::chmod(QFile::encodeName(env.logPath()).constData(), 0666), 0);
    frmBackUp dialog(db, sysIni.get(), listIni.get());
    chooseToSave("data1");
    answers("yes");
    {
        ASSERT_EQ(::setegid(65534), 0);
        ASSERT_EQ(::seteuid(65534), 0);
        const auto back = qScopeGuard([] {
            if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
        });
        run(dialog, [&] {
            dialog.CmdOK->click();
            if (dialog.isVisible()) dialog.CmdEnd->click();
        });
    }
    EXPECT_EQ(titles(), QStringList{" ファイル管理 （ 情報の保存・読込 ） エラー"});
    EXPECT_EQ(lastBox()["text"].toString(),
              "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=70)　　　\r\n\r\n"
              "　　　書き込み禁止になっています。\r\n\r\n"
              "　　　フォルダ 「" +
                  bk +
                  "」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 "
                  "グループ 「1234」、 モード 0755）。\r\n\r\n"
                  "　　　準備 ・ 確認した後に、再度、実行して下さい。");
    EXPECT_FALSE(QFileInfo::exists(bk + "/data1.orv"));
}

TEST(frmBackUpHints, HintsByErrorNumber) {
    EXPECT_EQ(frmBackUp::ErrorHint(7),
              "　　　メモリ不足です。　他のアプリケーションを終了して下さい。");
    EXPECT_EQ(frmBackUp::ErrorHint(52), "　　　デバイス（ドライブ）の準備ができていません。");
    for (int n : {70, 75, 76})
        EXPECT_EQ(frmBackUp::ErrorHint(n), "　　　書き込み禁止になっています。");
    for (int n : {53, 68, 3196, 3343}) EXPECT_EQ(frmBackUp::ErrorHint(n), "");
}

}  // namespace
