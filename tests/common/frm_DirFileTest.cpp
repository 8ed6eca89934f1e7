/*
 * Tests for frm_DirFile, the dialog that chooses a drive, a folder and a file to load or save. The
 * fixture builds a folder tree and writes a system ini that names the installation folder and a
 * user-dirs file for the two jump buttons. It also replaces the drive list with two volumes and
 * feeds scanner input through ScanQueue. Before a dialog is made, the static g_Syori (operation
 * word) and g_Write (save or load) set which lists are enabled, the band colour and the start
 * folder. The results come back in g_DirName, g_FileName and g_FullFileName, and MsgBox answers
 * are scripted with answers(). Tests that act as another user run only as root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/frm_DirFile.h"
#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "tests/EnvVar.h"
#include "tests/FileOwnership.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/DialogLeave.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/common/FormFontCheck.h"

namespace {

// A ScanSource that the test fills: arrive() queues a scan and asks the dispatcher to deliver it.
// takeScan() hands scans out first in, first out, and gives an empty string when none is waiting.
class ScanQueue : public ScanSource {
public:
    void arrive(const QString& scan) {
        m_waiting << scan;
        ScanDispatcher::instance().scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    QString takeScan() override { return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst(); }

private:
    QStringList m_waiting;
};

// The operation words put into g_Syori. Each one chooses its own stored folder in OrvList.ini:
// [Rireki] for the history and [BackUp] for the backup.
const QString kRireki = QStringLiteral("履歴");
const QString kBackUp = QStringLiteral("バックアップ");

// A tree of folders and files, the settings objects over it, the boxes caught in a log and
// a drive list of two volumes: "/" (ready) and "/not-ready" (a drive without its medium).
class frm_DirFileTest : public ::testing::Test {
protected:
    // The history folder holds two matching names in different letter case and one text file, and
    // "other" holds one more history file. The current folder is set to the installation, where a
    // dialog without a stored folder starts.
    void SetUp() override {
        root = QDir(env.path()).filePath(QStringLiteral("tree"));
        for (const char* sub : {"install/Ini", "hist", "other", "empty", "Docs", "Desk"})
            QDir().mkpath(path(sub));
        for (const char* file : {"hist/RRK20250101-20250131.rrk", "hist/rrk20250201-20250228.RRK",
                                 "hist/notes.txt", "other/RRK20240101-20241231.rrk"})
            touch(file);
        env.writeSystemIni(QStringLiteral("[FileName]\r\nORVPATH=%1\r\n").arg(path("install")));
        writeUserDirs(path("Docs"), path("Desk"));
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true},
                                              {QStringLiteral("/not-ready"), false}};
        });
        ScanDispatcher::instance().setSource(&scans);
        frm_DirFile::g_Syori = kRireki;
        frm_DirFile::g_Write = false;
        QDir::setCurrent(path("install"));
    }
    // The queue dies with the fixture, so it is detached here. The current folder is moved off the
    // tree, which goes away with the environment.
    void TearDown() override {
        ScanDispatcher::instance().setSource(nullptr);
        frm_DirFile::setVolumeLister(nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    QString path(const char* relative) const { return root + u'/' + QString::fromUtf8(relative); }
    // Opening for writing creates an empty file, which is closed when the QFile leaves the scope.
    void touch(const char* relative) {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Written in the user-dirs.dirs format into the folder that XDG_CONFIG_HOME points to, where
    // the dialog finds the Documents and Desktop folders for its jump buttons.
    void writeUserDirs(const QString& docs, const QString& desk) {
        QFile f(QDir(env.path()).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\nXDG_DESKTOP_DIR=\"%2\"\n")
                    .arg(docs, desk)
                    .toUtf8());
    }
    // An empty path writes an empty value, which stands for no remembered folder.
    void setStoredFolders(const QString& rireki, const QString& backup) {
        QFile f(path("install/Ini/OrvList.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[Rireki]\r\nRirekiPath=%1\r\n[BackUp]\r\nBackUpPath=%2\r\n")
                    .arg(rireki, backup)
                    .toUtf8());
    }

    // A dialog as a caller makes it: settings read now (the user's folders included).
    std::unique_ptr<frm_DirFile> make() {
        // New settings objects are made on each call, so changes to the ini since the last dialog
        // are read. The fixture owns them, and the dialog only gets their pointers.
        sysIni = std::make_unique<c_IniFileIO>();
        listIni = std::make_unique<c_ListIniFileIO>();
        listIni->setPath(path("install/Ini"));
        auto dialog = std::make_unique<frm_DirFile>(sysIni.get(), listIni.get());
        // The tests' default pattern. A dialog made without one uses *.orv.
        dialog->setPattern(QStringLiteral("RRK*.rrk"));
        return dialog;
    }

    // Shows the dialog modally; `during` runs once it is open. Returns whether it was
    // confirmed.
    bool run(frm_DirFile& dialog, const std::function<void()>& during) {
        // With the dialog as context, the call runs only once exec() has started its loop, which
        // is when the dialog can take input.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            during();
        });
        // The guard closes the dialog as rejected after 10 s, so a dialog that fails to close
        // fails the test instead of blocking it.
        QTimer::singleShot(10000, &dialog, [&] {
            ADD_FAILURE() << "dialog still open";
            dialog.done(0);
        });
        return dialog.exec() == QDialog::Accepted;
    }

    // The answers are given in order, separated by commas; for example "no,yes" answers No to the
    // first box and Yes to the second. Resetting makes the next box start reading from the first
    // answer again.
    void answers(const char* words) {
        qputenv("ORV_MSGBOX_ANSWERS", words);
        MsgBoxResetAnswers();
    }

    QStringList boxTitles() const {
        QStringList titles;
        for (const QJsonObject& box : env.boxes()) titles << box.value("title").toString();
        return titles;
    }

    TestEnvironment env;
    EnvVar xdg{"XDG_CONFIG_HOME", env.path().toUtf8()};
    QString root;
    ScanQueue scans;
    std::unique_ptr<c_IniFileIO> sysIni;
    std::unique_ptr<c_ListIniFileIO> listIni;
};

// A dialog without settings objects still empties results preset by an earlier caller and starts
// on the current folder and the "/" drive.
TEST_F(frm_DirFileTest, LoadsWithItsTextsOnTheCurrentFolderAndEmptiesTheResults) {
    frm_DirFile::g_DirName = QStringLiteral("old");
    frm_DirFile::g_FileName = QStringLiteral("old");
    frm_DirFile::g_FullFileName = QStringLiteral("old");
    frm_DirFile dialog(nullptr, nullptr);
    EXPECT_EQ(frm_DirFile::g_DirName, QString());
    EXPECT_EQ(frm_DirFile::g_FileName, QString());
    EXPECT_EQ(frm_DirFile::g_FullFileName, QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" ファイルの保存場所"));
    EXPECT_EQ(dialog.lblTitle->text(), QStringLiteral("タイトル"));
    EXPECT_EQ(dialog.lblDrv->text(), QStringLiteral("１． ドライブ"));
    EXPECT_EQ(dialog.lblDir->text(), QStringLiteral("２． フォルダ （ディレクトリ）"));
    EXPECT_EQ(dialog.lblFile->text(), QStringLiteral("３． ファイル"));
    EXPECT_EQ(dialog.lblFileName->text(), QStringLiteral("ファイル名"));
    EXPECT_EQ(dialog.cmdMyDoc->text(), QStringLiteral("My Documents"));
    EXPECT_EQ(dialog.cmdDeskTop->text(), QStringLiteral("デスクトップ"));
    EXPECT_EQ(dialog.CmdOK->text(), QStringLiteral("決定"));
    EXPECT_EQ(dialog.CmdEnd->text(), QStringLiteral("戻る"));
    EXPECT_EQ(dialog.Pattern(), QStringLiteral("*.orv"));
    EXPECT_EQ(dialog.DirPath(), path("install"));
    EXPECT_EQ(dialog.Drive(), QStringLiteral("/"));
}

// Loading history enables only the file list, and saving history enables neither list. A backup
// save enables the name box as well. The band is green for a load and magenta for a save. An
// unknown word ignores both stored folders and starts in the current folder.
TEST_F(frm_DirFileTest, OperationAndDirectionSetListsBandAndStartFolder) {
    setStoredFolders(path("hist"), path("other"));
    struct Case {
        QString syori;
        bool write;
        bool fileList, nameBox;
        QColor band;
        const char* start;
    };
    const QColor magenta(255, 0, 255), green(0, 255, 0);
    for (const Case& c : {Case{kRireki, false, true, false, green, "hist"},
                          Case{kRireki, true, false, false, magenta, "hist"},
                          Case{kBackUp, false, true, false, green, "other"},
                          Case{kBackUp, true, true, true, magenta, "other"},
                          Case{QStringLiteral("他"), false, true, true, green, "install"}}) {
        SCOPED_TRACE(c.syori.toStdString() + (c.write ? " write" : " read"));
        frm_DirFile::g_Syori = c.syori;
        frm_DirFile::g_Write = c.write;
        auto dialog = make();
        dialog->show();
        EXPECT_EQ(dialog->FileList->isEnabled(), c.fileList);
        EXPECT_EQ(dialog->txtFileName->isEnabled(), c.nameBox);
        EXPECT_EQ(dialog->lblTitle_Back->palette().color(QPalette::Window), c.band);
        EXPECT_EQ(dialog->DirPath(), path(c.start));
        dialog->hide();
    }
}

TEST_F(frm_DirFileTest, AStoredFolderThatIsGoneLeavesTheListsWhereTheyAreWithoutABox) {
    // A remembered folder that does not exist leaves the dialog in the current folder, and no box
    // is logged.
    setStoredFolders(path("removed"), QString());
    auto dialog = make();
    dialog->show();
    EXPECT_EQ(dialog->DirPath(), path("install"));
    EXPECT_TRUE(env.boxes().isEmpty());
}

// The folders are remembered in the shared settings: another employee's choice, or the
// installation folder (root's), may be one this user cannot use. The chooser then opens in the
// user's home folder, not in a folder where the save must fail or that cannot be entered; a
// folder the user may read stays the start of a load.
TEST_F(frm_DirFileTest, AFolderThisUserCannotUseForTheWorkStartsInTheUsersHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    constexpr uid_t kUser = 65534;
    QDir().mkpath(path("home"));
    QDir().mkpath(path("closed"));
    for (const QString& d : {env.path(), root, path("install"), path("install/Ini"), path("other")})
        ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    ASSERT_TRUE(FileOwnership::give(path("closed"), 0, 0, 0700));
    ASSERT_TRUE(FileOwnership::give(path("home"), kUser, kUser, 0755));
    for (const char* f : {"Orvsys.ini", "user-dirs.dirs"})
        ::chmod(QFile::encodeName(QDir(env.path()).filePath(f)).constData(), 0644);
    EnvVar home{"HOME", path("home").toUtf8()};
    const struct {
        const char* what;
        bool write;
        const char* stored;  // "" for none: the current folder, the installation's
        const char* start;
    } cases[] = {
        {"a save into another's folder the user may read", true, "other", "home"},
        {"a load from that folder", false, "other", "other"},
        {"a load from a folder the user may not enter", false, "closed", "install"},
        {"a save with no folder remembered", true, "", "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setStoredFolders(QString(), *c.stored ? path(c.stored) : QString());
        ::chmod(QFile::encodeName(path("install/Ini/OrvList.ini")).constData(), 0644);
        frm_DirFile::g_Syori = kBackUp;
        frm_DirFile::g_Write = c.write;
        // The settings are read under the user's identity, because make() runs inside this scope.
        // A save falls back to home whenever the folder cannot be written, while a load keeps any
        // folder the user can read.
        FileOwnership::AsUser user(kUser, kUser);
        ASSERT_TRUE(user.ok());
        auto dialog = make();
        dialog->show();
        EXPECT_EQ(dialog->DirPath(), path(c.start));
        dialog->hide();
    }
}

// A backup this user may not read (another employee's private one) is listed all the same;
// choosing it names the file, its owner, group and mode and the missing right, and the dialog
// stays for another choice.
TEST_F(frm_DirFileTest, AFileThisUserMayNotReadIsListedAndItsRefusalSaysWhoseItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    constexpr uid_t kUser = 65534;
    for (const QString& d : {env.path(), root, path("install"), path("install/Ini"), path("other")})
        ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    for (const char* f : {"Orvsys.ini", "user-dirs.dirs"})
        ::chmod(QFile::encodeName(QDir(env.path()).filePath(f)).constData(), 0644);
    // Both files are 0600: "mine" belongs to the user, and "theirs" to root, so only "theirs"
    // cannot be read.
    touch("other/mine.orv");
    touch("other/theirs.orv");
    ASSERT_TRUE(FileOwnership::give(path("other/mine.orv"), kUser, kUser, 0600));
    ASSERT_TRUE(FileOwnership::give(path("other/theirs.orv"), 0, 0, 0600));
    QFile log(env.logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    // The box log is handed to the user so that boxes raised while acting as the user can still be
    // recorded.
    ASSERT_TRUE(FileOwnership::give(env.logPath(), kUser, kUser, 0600));
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = false;
    FileOwnership::AsUser user(kUser, kUser);
    ASSERT_TRUE(user.ok());
    auto dialog = make();
    dialog->setPattern(QStringLiteral("*.orv"));
    dialog->setDirPath(path("other"));
    EXPECT_EQ(dialog->FileNames(),
              (QStringList{QStringLiteral("mine.orv"), QStringLiteral("theirs.orv")}));
    // "ok" answers the refusal box and "yes" answers the confirm box for the readable file.
    answers("ok,yes");
    EXPECT_TRUE(run(*dialog, [&] {
        ASSERT_TRUE(dialog->clickFile(QStringLiteral("theirs.orv")));
        dialog->CmdOK->click();
        // After the refusal the dialog is still open and still taking scans, ready for another
        // choice.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isScanning());
        ASSERT_TRUE(dialog->clickFile(QStringLiteral("mine.orv")));
        dialog->CmdOK->click();
    }));
    EXPECT_EQ(boxTitles(),
              (QStringList{QStringLiteral("ファイル 読込エラー"), QStringLiteral("決定の確認")}));
    const QString text = env.boxes().front().value("text").toString();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral(
            "「%1」 を 読む 権利 が ユーザー 「nobody」 に ありません（持ち主 「root」、 "
            "グループ 「root」、 モード 0600）。")
            .arg(path("other/theirs.orv"))))
        << text.toStdString();
    EXPECT_EQ(frm_DirFile::g_FullFileName, path("other/mine.orv"));
}

// The shared settings that offer a backup's name kept from this user (root's 0600 OrvList.ini):
// the box for the missing name says why none was offered, naming the file, its owner, group and
// mode and the right this user lacks. One this user may read adds nothing.
TEST_F(frm_DirFileTest, ABackupNameTheSettingsKeepFromTheUserIsNamedWithTheMissingName) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    constexpr uid_t kUser = 65534;
    for (const QString& d : {env.path(), root, path("install"), path("install/Ini")})
        ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    // "other" belongs to the user, so a save there is allowed and only the missing name is
    // refused.
    ASSERT_TRUE(FileOwnership::give(path("other"), kUser, kUser, 0755));
    for (const char* f : {"Orvsys.ini", "user-dirs.dirs"})
        ::chmod(QFile::encodeName(QDir(env.path()).filePath(f)).constData(), 0644);
    QFile log(env.logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    ASSERT_TRUE(FileOwnership::give(env.logPath(), kUser, kUser, 0600));
    const QString ini = path("install/Ini/OrvList.ini");
    const QString missing = QStringLiteral("「ファイル名」 が指定されていません。\r\n\r\n");
    const QString again = QStringLiteral("ファイル名を指定した後に、再度、決定して下さい。　　　");
    const struct {
        mode_t mode;
        QString text;
    } cases[] = {
        {0600,
         missing +
             QStringLiteral("　前回 の ファイル名 の 記録 を 読めませんでした。\r\n　「%1」 を "
                            "読む 権利 が ユーザー 「nobody」 に ありません（持ち主 "
                            "「root」、 グループ 「root」、 モード 0600）。\r\n\r\n")
                 .arg(ini) +
             again},
        {0644, missing + again},
    };
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setStoredFolders(QString(), path("other"));
        // At 0600 the user cannot read the ini, so the box explains why no earlier name was
        // offered. At 0644 the box has only the plain text for a missing name.
        ASSERT_TRUE(FileOwnership::give(ini, 0, 0, c.mode));
        // The log is emptied so that each case sees only its own boxes.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.close();
        FileOwnership::AsUser user(kUser, kUser);
        ASSERT_TRUE(user.ok());
        auto dialog = make();
        answers("ok");
        EXPECT_FALSE(run(*dialog, [&] {
            dialog->txtFileName->clear();
            dialog->CmdOK->click();
            EXPECT_TRUE(dialog->isVisible());
            // Back leaves without confirming, so exec() does not return Accepted.
            dialog->CmdEnd->click();
        }));
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("ファイル名 未指定エラー")});
        EXPECT_EQ(env.boxes().value(0).value("text").toString(), c.text);
    }
}

TEST_F(frm_DirFileTest, FileListMatchesThePatternWithoutRegardToCase) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    EXPECT_EQ(dialog->FileNames(), (QStringList{QStringLiteral("RRK20250101-20250131.rrk"),
                                                QStringLiteral("rrk20250201-20250228.RRK")}));
    // Patterns separated by semicolons add up, and case is ignored: the two history files plus
    // notes.txt make 3.
    dialog->setPattern(QStringLiteral("*.txt;*.RRK"));
    EXPECT_EQ(dialog->FileNames().size(), 3);
}

TEST_F(frm_DirFileTest, FolderListShowsThePathDownAndTheSubfoldersJoinedWithOneSlash) {
    auto dialog = make();
    dialog->setDirPath(root);
    QStringList paths;
    for (int i = 0; i < dialog->DirList->count(); ++i)
        paths << dialog->DirList->item(i)->data(Qt::UserRole).toString();
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths.front(), QStringLiteral("/"));
    EXPECT_TRUE(paths.contains(root));
    EXPECT_EQ(dialog->DirList->currentItem()->data(Qt::UserRole).toString(), root);
    EXPECT_TRUE(paths.contains(path("hist")));
    // Joining "/" with a name must give "/tmp" and not "//tmp", and the same holds at every level.
    for (const QString& p : paths)
        EXPECT_FALSE(p.contains(QStringLiteral("//"))) << p.toStdString();

    dialog->setDirPath(QStringLiteral("/"));
    QStringList atRoot;
    for (int i = 0; i < dialog->DirList->count(); ++i)
        atRoot << dialog->DirList->item(i)->data(Qt::UserRole).toString();
    // At least one of these folders exists on the machines the tests run on.
    EXPECT_TRUE(atRoot.contains(QStringLiteral("/tmp")) || atRoot.contains(QStringLiteral("/usr")));
    for (const QString& p : atRoot) EXPECT_FALSE(p.startsWith(QStringLiteral("//")));

    // Activating an entry (double click, Enter) goes there.
    const int hist = int(paths.indexOf(path("hist")));
    dialog->setDirPath(root);
    emit dialog->DirList->itemActivated(dialog->DirList->item(hist));
    EXPECT_EQ(dialog->DirPath(), path("hist"));
}

// What each kind of entry becomes: the folder list takes folders and links to folders only;
// files and links to files that match the pattern stay in the file list.
TEST_F(frm_DirFileTest, FolderListHoldsFoldersAndLinksToFoldersOnly) {
    const QString mix = path("mix");
    ASSERT_TRUE(QDir().mkpath(mix + QStringLiteral("/real")));
    // A named pipe matches the pattern by name, but it is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(mix + QStringLiteral("/fifo.rrk")).constData(), 0600), 0);
    touch("mix/file.rrk");
    struct Case {
        const char* name;
        QString target;  // a link to it; empty: the entry made above
        bool folder, file;
    };
    const Case cases[] = {
        {"real", {}, true, false},
        {"dirlink", path("hist"), true, false},
        {"ttylink.rrk", QStringLiteral("/dev/null"), false, false},
        {"fifo.rrk", {}, false, false},
        {"fifolink.rrk", mix + QStringLiteral("/fifo.rrk"), false, false},
        {"file.rrk", {}, false, true},
        {"filelink.rrk", mix + QStringLiteral("/file.rrk"), false, true},
        {"dangling.rrk", mix + QStringLiteral("/gone"), false, false},
    };
    for (const Case& c : cases) {
        // An empty target means the entry was made above; every other case becomes a symbolic link
        // to its target.
        if (c.target.isEmpty()) continue;
        ASSERT_TRUE(QFile::link(c.target, mix + u'/' + QString::fromLatin1(c.name))) << c.name;
    }

    auto dialog = make();
    // With "*" every name matches, so only the kind of entry decides which list it goes into.
    dialog->setPattern(QStringLiteral("*"));
    dialog->setDirPath(mix);
    QStringList folders;
    for (int i = 0; i < dialog->DirList->count(); ++i) {
        const QFileInfo entry(dialog->DirList->item(i)->data(Qt::UserRole).toString());
        // Only direct children of the folder count, not the entries of the path leading down to
        // it.
        if (entry.path() == mix) folders << entry.fileName();
    }
    const QStringList files = dialog->FileNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folders.contains(QString::fromLatin1(c.name)), c.folder);
        // For entries that belong in neither list, only their absence from the folder list is
        // checked here.
        if (c.file || c.folder) {
            EXPECT_EQ(files.contains(QString::fromLatin1(c.name)), c.file);
        }
    }
    // A link to a folder leads there.
    emit dialog->DirList->itemActivated(
        dialog->DirList->findItems(QStringLiteral("dirlink"), Qt::MatchEndsWith).front());
    // The paths are compared canonically, since the folder reached may still be named through the
    // link.
    EXPECT_EQ(QFileInfo(dialog->DirPath()).canonicalFilePath(),
              QFileInfo(path("hist")).canonicalFilePath());
}

TEST_F(frm_DirFileTest, LoadingAHistoryFileReturnsItsPathFolderAndNameWithoutExtension) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    answers("yes");
    const bool confirmed = run(*dialog, [&] {
        ASSERT_TRUE(dialog->clickFile(QStringLiteral("rrk20250201-20250228.RRK")));
        // In a load, the clicked file's name appears in the name box without its extension.
        EXPECT_EQ(dialog->txtFileName->text(), QStringLiteral("rrk20250201-20250228"));
        // The "[P]" scan confirms, and the scripted "yes" answers the confirm box.
        scans.arrive(QStringLiteral("[P]"));
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(frm_DirFile::g_DirName, path("hist"));
    EXPECT_EQ(frm_DirFile::g_FullFileName, path("hist/rrk20250201-20250228.RRK"));
    EXPECT_EQ(frm_DirFile::g_FileName, QStringLiteral("rrk20250201-20250228"));
    ASSERT_EQ(env.boxes().size(), 1);
    const QJsonObject box = env.boxes().front();
    EXPECT_EQ(box.value("title").toString(), QStringLiteral("決定の確認"));
    EXPECT_EQ(box.value("text").toString(),
              QStringLiteral("「決定」 します。　よろしいですか？　　　　"));
    EXPECT_EQ(box.value("icon").toString(), QStringLiteral("question"));
    EXPECT_EQ(box.value("buttons").toString(), QStringLiteral("yesno"));
}

TEST_F(frm_DirFileTest, ReadingAPickedFileIsDroppedWhenTheFolderChanges) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    answers("yes");
    const bool confirmed = run(*dialog, [&] {
        ASSERT_TRUE(dialog->clickFile(QStringLiteral("RRK20250101-20250131.rrk")));
        // In a load, a new folder clears the picked name, even though this folder holds matching
        // files. The "[P]" scan then meets an empty name and gets the missing-name box.
        dialog->setDirPath(path("other"));  // holds matching files too
        EXPECT_EQ(dialog->txtFileName->text(), QString());
        scans.arrive(QStringLiteral("[P]"));
        // 100 ms later the dialog is still open, and picking a file in the new folder lets the
        // second "[P]" confirm.
        QTimer::singleShot(100, dialog.get(), [&] {
            EXPECT_TRUE(dialog->isVisible());
            ASSERT_TRUE(dialog->clickFile(QStringLiteral("RRK20240101-20241231.rrk")));
            scans.arrive(QStringLiteral("[P]"));
        });
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(boxTitles(), (QStringList{QStringLiteral("ファイル名 未指定エラー"),
                                        QStringLiteral("決定の確認")}));
    EXPECT_EQ(env.boxes().front().value("text").toString(),
              QStringLiteral("「ファイル名」 が指定されていません。\r\n\r\n"
                             "ファイル名を指定した後に、再度、決定して下さい。　　　"));
    EXPECT_EQ(frm_DirFile::g_DirName, path("other"));
    EXPECT_EQ(frm_DirFile::g_FullFileName, path("other/RRK20240101-20241231.rrk"));
}

TEST_F(frm_DirFileTest, WritingKeepsAClickedFileAcrossFolders) {
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = true;
    auto dialog = make();
    dialog->show();
    dialog->setDirPath(path("hist"));
    ASSERT_TRUE(dialog->clickFile(QStringLiteral("RRK20250101-20250131.rrk")));
    dialog->setDirPath(path("other"));
    EXPECT_EQ(dialog->txtFileName->text(), QStringLiteral("RRK20250101-20250131"));
    // The name box keeps the clicked name across folders. In a folder where that file does not
    // exist, g_FullFileName comes back empty while g_FileName keeps the name.
    dialog->setDirPath(path("empty"));  // no matching file: the clicked one is forgotten
    answers("yes");
    // The dialog was only shown, not run, so the click handles the confirm box directly.
    dialog->CmdOK->click();
    EXPECT_EQ(frm_DirFile::g_DirName, path("empty"));
    EXPECT_EQ(frm_DirFile::g_FullFileName, QString());
    EXPECT_EQ(frm_DirFile::g_FileName, QStringLiteral("RRK20250101-20250131"));
}

TEST_F(frm_DirFileTest, SavingOverAnExistingHistoryFileIsRefused) {
    // g_Syori still holds the history word from SetUp, now in save mode. A typed name is kept as
    // typed, extension included.
    frm_DirFile::g_Write = true;
    auto dialog = make();
    dialog->txtFileName->setText(QStringLiteral("RRK20250101-20250131.rrk"));
    dialog->setDirPath(path("hist"));
    answers("yes");
    EXPECT_TRUE(run(*dialog, [&] {
        // The file exists in the history folder, so the save is refused and the dialog keeps
        // waiting for another folder.
        dialog->CmdOK->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isScanning());
        dialog->setDirPath(path("empty"));
        dialog->CmdOK->click();
    }));
    EXPECT_EQ(boxTitles(),
              (QStringList{QStringLiteral("ファイル 既存エラー"), QStringLiteral("決定の確認")}));
    EXPECT_EQ(env.boxes().front().value("text").toString(),
              QStringLiteral("同じファイル名のファイルが既に存在します。　　　\r\n\r\n"
                             "　保存先の 「フォルダ （ディレクトリ）」 を変更した後に　　　\r\n"
                             "　再度、決定して下さい。"));
    EXPECT_EQ(frm_DirFile::g_DirName, path("empty"));
    EXPECT_EQ(frm_DirFile::g_FileName, QStringLiteral("RRK20250101-20250131.rrk"));
}

TEST_F(frm_DirFileTest, FileNamesAreTrimmedAndRefusedWhenTheyHoldForbiddenCharacters) {
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = true;
    const QString refusal = QStringLiteral(
        "「ファイル名」 には次の半角文字は使えません。\r\n\r\n"
        "　　　　　　 \\ / : , ; * ? \" < > |\r\n\r\n"
        "ファイル名を修正した後に、再度、決定して下さい。　　　");
    // Each name fails for one reason: a listed character, a name that is only dots (" .. " once
    // trimmed), or a control character such as tab or DEL, which the box does not list.
    for (const QString& bad :
         {QStringLiteral("a/b"), QStringLiteral("c:backup"), QStringLiteral("x|y"),
          QStringLiteral("\"q\""), QStringLiteral("."), QStringLiteral(" .. "),
          QStringLiteral("tab\there"), QStringLiteral("del\u007f")}) {
        SCOPED_TRACE(bad.toStdString());
        auto dialog = make();
        dialog->show();
        dialog->txtFileName->setText(bad);
        // The number of boxes before the click is noted, so that exactly one new box can be
        // checked as the refusal.
        const qsizetype before = env.boxes().size();
        dialog->CmdOK->click();
        ASSERT_EQ(env.boxes().size(), before + 1);
        EXPECT_EQ(env.boxes().back().value("title").toString(),
                  QStringLiteral("ファイル名 使用文字エラー"));
        EXPECT_EQ(env.boxes().back().value("text").toString(), refusal);
        EXPECT_EQ(env.boxes().back().value("icon").toString(), QStringLiteral("critical"));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(frm_DirFile::g_DirName, QString());
    }
    auto dialog = make();
    dialog->show();
    dialog->setDirPath(path("empty"));
    // Spaces at the ends are trimmed and the inner space is kept. The "no" keeps the dialog open
    // and the "yes" closes it.
    dialog->txtFileName->setText(QStringLiteral("  backup 1.orv  "));
    answers("no,yes");
    dialog->CmdOK->click();  // No: stays
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(frm_DirFile::g_DirName, QString());
    dialog->CmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(frm_DirFile::g_FileName, QStringLiteral("backup 1.orv"));
    EXPECT_EQ(frm_DirFile::g_DirName, path("empty"));
}

TEST_F(frm_DirFileTest, ADriveThatIsNotReadyIsReportedAndTheListsStay) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    // The not-ready volume gets one box, and the drive and folder stay as they were.
    dialog->setDrive(QStringLiteral("/not-ready"));
    ASSERT_EQ(env.boxes().size(), 1);
    EXPECT_EQ(env.boxes().front().value("title").toString(),
              QStringLiteral("ドライブの準備エラー"));
    EXPECT_EQ(env.boxes().front().value("text").toString(),
              QStringLiteral("/not-ready ドライブの準備ができていません。\r\n\r\n"
                             "準備した後に、再度、選択して下さい。　　"));
    EXPECT_EQ(dialog->Drive(), QStringLiteral("/"));
    EXPECT_EQ(dialog->DirPath(), path("hist"));
    dialog->setDrive(QStringLiteral("/"));
    // Choosing the ready drive moves the folder list to its root without a box.
    EXPECT_EQ(dialog->DirPath(), QStringLiteral("/"));
    EXPECT_EQ(env.boxes().size(), 1);
}

TEST_F(frm_DirFileTest, JumpButtonsGoToTheUsersFoldersAndHideWhenThereAreNone) {
    auto dialog = make();
    dialog->show();
    ASSERT_TRUE(dialog->cmdMyDoc->isVisible());
    ASSERT_TRUE(dialog->cmdDeskTop->isVisible());
    dialog->cmdMyDoc->click();
    EXPECT_EQ(dialog->DirPath(), path("Docs"));
    dialog->cmdDeskTop->click();
    EXPECT_EQ(dialog->DirPath(), path("Desk"));
    dialog->hide();

    // The Documents folder named here was never created, so its button hides while the Desktop
    // button stays.
    writeUserDirs(path("no-docs"), path("Desk"));
    auto without = make();
    without->show();
    EXPECT_FALSE(without->cmdMyDoc->isVisible());
    EXPECT_TRUE(without->cmdDeskTop->isVisible());
}

TEST_F(frm_DirFileTest, AFolderThatCannotBeShownFallsBackToTheInstallationFolder) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    // A file path given as a folder falls back to the installation folder, not to the folder shown
    // before it.
    dialog->setDirPath(path("hist/notes.txt"));
    EXPECT_EQ(dialog->DirPath(), path("install"));
}

TEST_F(frm_DirFileTest, ScanTGoesBackWithEmptyResultsAndBracesTypeKeys) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    frm_DirFile::g_Write = false;
    QStringList seen;
    const bool confirmed = run(*dialog, [&] {
        dialog->CmdOK->setFocus();
        // "{TAB}" arrives as a Tab key press, moving the focus from 決定 to 戻る.
        scans.arrive(QStringLiteral("{TAB}"));
        auto* watch = new QTimer(dialog.get());
        // Polls every 20 ms until 戻る has the focus, then records the cyan of the focused button
        // and the colour of the one that lost the focus.
        QObject::connect(watch, &QTimer::timeout, dialog.get(), [&, watch] {
            if (!dialog->CmdEnd->hasFocus()) return;
            watch->stop();
            seen << dialog->CmdEnd->palette().color(QPalette::Button).name()
                 << dialog->CmdOK->palette().color(QPalette::Button).name();
            scans.arrive(QStringLiteral("4901050"));  // an item code does nothing here
            // The item code is ignored here, and "[T]" leaves as Back does: results empty and no
            // box.
            scans.arrive(QStringLiteral("[T]"));
        });
        watch->start(20);
    });
    EXPECT_FALSE(confirmed);
    ASSERT_EQ(seen.size(), 2) << "the focus never reached 戻る";
    EXPECT_EQ(seen[0], QStringLiteral("#00ffff"));
    EXPECT_NE(seen[1], QStringLiteral("#00ffff"));
    EXPECT_EQ(frm_DirFile::g_DirName, QString());
    EXPECT_EQ(frm_DirFile::g_FullFileName, QString());
    EXPECT_TRUE(env.boxes().isEmpty());
}

TEST_F(frm_DirFileTest, DoubleClickingAFilePressesConfirm) {
    auto dialog = make();
    dialog->setDirPath(path("hist"));
    answers("yes");
    EXPECT_TRUE(run(*dialog, [&] {
        QListWidgetItem* item = dialog->FileList->item(0);
        dialog->FileList->setCurrentItem(item);
        // A double click on a file confirms as 決定 does, and the scripted "yes" answers the confirm
        // box.
        emit dialog->FileList->itemDoubleClicked(item);
    }));
    EXPECT_EQ(frm_DirFile::g_FullFileName, path("hist/RRK20250101-20250131.rrk"));
}

TEST_F(frm_DirFileTest, OnlyVolumesAUserKeepsFilesOnAreDrives) {
    struct Case {
        const char* root;
        const char* type;
        bool user;
    };
    // Pseudo and runtime file systems are not drives, but tmpfs at /tmp is. "/process" on ext4
    // shows that a mount point is only excluded when it is /proc itself, not when it merely starts
    // with those letters.
    for (const Case& c :
         {Case{"/", "ext4", true}, Case{"/", "overlay", true}, Case{"/home", "btrfs", true},
          Case{"/media/usb", "vfat", true}, Case{"/run/media/me/USB", "exfat", true},
          Case{"/tmp", "tmpfs", true}, Case{"/proc", "proc", false},
          Case{"/sys/fs/cgroup", "cgroup2", false}, Case{"/dev/shm", "tmpfs", false},
          Case{"/run/user/1000", "tmpfs", false}, Case{"/dev/pts", "devpts", false},
          Case{"/mnt/x", "autofs", false}, Case{"/process", "ext4", true}}) {
        EXPECT_EQ(frm_DirFile::IsUserVolume(QString::fromLatin1(c.root), c.type), c.user)
            << c.root << " " << c.type;
    }
}

TEST_F(frm_DirFileTest, EscCloseBoxAndBackCancelWithEmptyResultsWhateverWasPreset) {
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = true;
    // Every way of leaving that DialogLeave knows is tried, each on a fresh dialog with a typed
    // name and a clicked file.
    for (LeaveBy how : kAllLeaves) {
        SCOPED_TRACE(LeaveByName(how));
        auto dialog = make();
        dialog->setDirPath(path("hist"));
        dialog->txtFileName->setText(QStringLiteral("data1"));
        // A caller that put a proposed name into the results must still see a cancel.
        frm_DirFile::g_FileName = QStringLiteral("data1");
        frm_DirFile::g_DirName = path("hist");
        QTimer::singleShot(0, dialog.get(), [&] {
            QApplication::setActiveWindow(dialog.get());
            dialog->txtFileName->setFocus();
            ASSERT_TRUE(dialog->clickFile(QStringLiteral("RRK20250101-20250131.rrk")));
            Leave(*dialog, how);
        });
        // The guard closes the dialog as accepted, so a dialog that the leave failed to close
        // can't pass as a cancel.
        QTimer::singleShot(10000, dialog.get(), [&] {
            ADD_FAILURE() << "dialog still open";
            dialog->done(QDialog::Accepted);
        });
        EXPECT_FALSE(dialog->choose());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->isScanning());
        EXPECT_EQ(frm_DirFile::g_DirName, QString());
        EXPECT_EQ(frm_DirFile::g_FileName, QString());
        EXPECT_EQ(frm_DirFile::g_FullFileName, QString());
    }
    EXPECT_TRUE(env.boxes().isEmpty());
}

// Tab takes the focus round every control of the chooser, and each shows it alone where it
// stands: the drive and folder lists and the file list (empty here) with a frame around them,
// the text box and the buttons cyan.
TEST_F(frm_DirFileTest, EveryControlTheFocusReachesShowsIt) {
    frm_DirFile::g_Syori = kBackUp;
    // The loop starts on the drive list and stops when Tab brings the focus back to it; 12 steps
    // is more than the 8 controls need. At each step exactly one control may show the focus.
    frm_DirFile::g_Write = true;  // every control enabled
    auto dialog = make();
    dialog->setDirPath(path("empty"));
    QStringList visited;
    run(*dialog, [&] {
        ASSERT_EQ(dialog->FileList->count(), 0);
        dialog->DrvList->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 12; ++step) {
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(now);
            if (now == dialog->DrvList && !visited.isEmpty()) break;
            visited << now->objectName();
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(dialog.get()))
                << visited.join(u',').toStdString();
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(now, &tab);
        }
        dialog->reject();
    });
    EXPECT_EQ(visited, (QStringList{"DrvList", "DirList", "FileList", "txtFileName", "cmdMyDoc",
                                    "cmdDeskTop", "CmdOK", "CmdEnd"}));
}

TEST_F(frm_DirFileTest, EveryControlDrawsInTheFormsFont) {
    auto dialog = make();
    dialog->show();
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             dialog->lblTitle, dialog->lblDir, dialog->txtFileName, dialog->DirList,
             dialog->DrvList, dialog->CmdOK, dialog->cmdMyDoc})
        ExpectDrawnIn(w, kFormDefaultFont);
}

}  // namespace
