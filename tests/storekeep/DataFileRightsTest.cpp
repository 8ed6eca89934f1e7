// A data file or folder the running user lacks a right on is refused at the start with the right
// named (the file's owner, group and mode, and the group the user is not in), never told as
// read-only when it is not, nor as an error to start again; a write such a right stops later
// names it too; and the engine opens only the very file the walk to it checked.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <functional>

#include "StoreFixture.h"
#include "platform/FilePlace.h"
#include "storekeep/SqliteDb.h"
#include "tests/FileOwnership.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1235;
constexpr uid_t kNobody = 65534;
constexpr gid_t kAclGroup = 1236;  // a group an ACL names
constexpr uid_t kAclUser = 4321;   // a user an ACL names

using FileOwnership::AclEntry;
using FileOwnership::AsUser;

class DataFileRightsTest : public StoreFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        StoreFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const QString& d : {dir.path(), winDir, orvPath})
            ::chmod(QFile::encodeName(d).constData(), 0755);
        ::chmod(QFile::encodeName(winDir + "/Orvsys.ini").constData(), 0644);
        folder = orvPath + "/DB";
    }

    static void give(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
        ASSERT_TRUE(FileOwnership::give(path, uid, gid, mode)) << path.toStdString();
    }

    QString folder;
};

struct RightsCase {
    const char* name;
    uid_t fileUid;
    mode_t fileMode;
    mode_t folderMode;  // the folder is the owner's, in the owner's group
    gid_t userGroup;    // the user runs as nobody in this group
    DBCtl::OpenFault fault;
    const char* cause;                     // {db}, {folder}: the paths
    std::vector<AclEntry> folderAcl = {};  // set after the mode: the mode's group bits the mask
    std::vector<AclEntry> fileAcl = {};
};

TEST_F(DataFileRightsTest, EachMissingRightIsNamedAtTheStart) {
    const RightsCase cases[] = {
        {"the owner's 0600 file", kOwner, 0600, 02777, kNobody, DBCtl::OpenFault::NoAccess,
         "「{db}」 を 読み書きする 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 "
         "グループ 「1235」、 モード 0600）。"},
        {"another owner's 0644 file", kOwner, 0644, 02777, kNobody, DBCtl::OpenFault::FileReadOnly,
         "「{db}」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 "
         "グループ 「1235」、 モード 0644）。"},
        {"a 2775 folder of a group the user is not in", kOwner, 0664, 02775, kNobody,
         DBCtl::OpenFault::FolderNoRight,
         "フォルダ 「{folder}」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 "
         "「1234」、 グループ 「1235」、 モード 2775）。 ユーザー 「nobody」 は グループ 「1235」 "
         "に 入っていません。"},
        // The README's sharing: a user outside the group cannot even open the folder.
        {"a 2770 folder of a group the user is not in", kOwner, 0660, 02770, kNobody,
         DBCtl::OpenFault::NoAccess,
         "フォルダ 「{folder}」 を 開く 権利 が ユーザー 「nobody」 に ありません（持ち主 "
         "「1234」、 グループ 「1235」、 モード 2770）。 ユーザー 「nobody」 は グループ 「1235」 "
         "に 入っていません。"},
        {"the user's own file without its write bit", kNobody, 0444, 02777, kNobody,
         DBCtl::OpenFault::FileReadOnly,
         "「{db}」 は 読み取り専用 です（持ち主 「nobody」、 グループ 「1235」、 モード 0444）。"},
        {"a member of the folder's group", kOwner, 0664, 02775, kGroup, DBCtl::OpenFault::None, ""},
        {"a 0755 folder and a 0644 file whose ACLs let the user's group write",
         kOwner,
         0644,
         0755,
         kAclGroup,
         DBCtl::OpenFault::None,
         "",
         {{0x01, 7}, {0x04, 5}, {0x08, 7, kAclGroup}, {0x10, 7}, {0x20, 5}},
         {{0x01, 6}, {0x04, 4}, {0x08, 6, kAclGroup}, {0x10, 6}, {0x20, 4}}},
        // The mode shows 0775, its group bits the mask: joining the group would not help.
        {"a folder only an ACL's named user may write",
         kOwner,
         0664,
         0755,
         kNobody,
         DBCtl::OpenFault::FolderNoRight,
         "フォルダ 「{folder}」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 "
         "「1234」、 グループ 「1235」、 モード 0775）。",
         {{0x01, 7}, {0x02, 7, kAclUser}, {0x04, 5}, {0x10, 7}, {0x20, 5}}},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        give(folder, kOwner, kGroup, c.folderMode);
        give(dbPath, c.fileUid, kGroup, c.fileMode);
        ASSERT_TRUE(FileOwnership::giveAcl(folder, c.folderAcl));
        ASSERT_TRUE(FileOwnership::giveAcl(dbPath, c.fileAcl));
        QFile::remove(folder + "/orvtmp.mdb");
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        {
            AsUser user(kNobody, c.userGroup);
            ASSERT_TRUE(user.ok());
            EXPECT_EQ(db.DBInit(dbPath) == 0, c.fault == DBCtl::OpenFault::None);
            db.Class_Terminate();
        }
        EXPECT_EQ(db.openFault(), c.fault);
        if (c.fault != DBCtl::OpenFault::None) {
            EXPECT_EQ(
                db.DBErrorText(),
                QString::fromUtf8(c.cause).replace("{db}", dbPath).replace("{folder}", folder))
                << db.DBErrorText().toStdString();
        }
    }
}

// A link to itself goes round for good: said so, with the link's name.
TEST_F(DataFileRightsTest, ALinkToItselfIsNamedAsALoop) {
    QFile::remove(dbPath);
    ASSERT_TRUE(QFile::link(dbPath, dbPath));
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    EXPECT_NE(db.DBInit(), 0);
    EXPECT_EQ(db.openFault(), DBCtl::OpenFault::NoAccess);
    EXPECT_EQ(db.DBErrorText(),
              "リンク 「" + dbPath + "」 を たどると 元に 戻ります（リンク の 輪）。");
    EXPECT_TRUE(QFileInfo(dbPath).isSymLink());
}

// The folder loses the user's write right while the program runs: the write that needs a
// journal there says which right is missing, not the engine's words.
TEST_F(DataFileRightsTest, AWriteTheFolderNoLongerAllowsNamesTheRight) {
    give(folder, kOwner, kGroup, 02777);
    give(dbPath, kNobody, kGroup, 0644);
    QFile::remove(folder + "/orvtmp.mdb");
    AsUser user(kNobody, kNobody);
    ASSERT_TRUE(user.ok());
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    ASSERT_EQ(db.DBInit(dbPath), 0);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    ASSERT_EQ(::seteuid(kNobody), 0);
    db.SQLData("INSERT INTO Master (Code, Name) VALUES ('X', 'x')");
    EXPECT_EQ(db.Status(), -101);
    EXPECT_EQ(db.DBErrorNo(), QString::number(EngineErr::NoPermission));
    EXPECT_EQ(db.DBErrorText(),
              "フォルダ 「" + folder +
                  "」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 "
                  "グループ 「1235」、 モード 2775）。 ユーザー 「nobody」 は グループ 「1235」 に "
                  "入っていません。");
    db.Class_Terminate();
}

class EngineOpenTest : public StoreFixture {};

// A file put at the data file's name between the walk that checked it and the engine's open is
// refused by name; the file the walk checked opens.
TEST_F(EngineOpenTest, AFileSwappedInAfterTheWalkIsNeverOpened) {
    const FilePlace::Place place = FilePlace::resolve(dbPath);
    ASSERT_TRUE(place.ok() && place.exists);
    const SideFileGuard::FileId walked{place.st.st_dev, place.st.st_ino};
    {
        SqliteDb db;
        EngineError err;
        EXPECT_TRUE(db.open(dbPath, &err, walked)) << err.description.toStdString();
    }
    const QString other = dir.filePath("other.mdb");
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, other));
    ASSERT_TRUE(QFile::remove(dbPath));
    ASSERT_TRUE(QFile::rename(other, dbPath));
    SqliteDb db;
    EngineError err;
    EXPECT_FALSE(db.open(dbPath, &err, walked));
    EXPECT_EQ(err.number, EngineErr::NotAFile);
    EXPECT_EQ(err.description, "「" + dbPath +
                                   "」 は 確かめた 後 に 別の ファイル と 入れ替えられました。"
                                   "確かめていない ファイル は 開きません。");
    // Without a walk to hold it to, the name opens as ever.
    EXPECT_TRUE(db.open(dbPath, &err)) << err.description.toStdString();
}

}  // namespace
