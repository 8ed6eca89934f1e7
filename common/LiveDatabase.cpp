/*
 * Opens the program's live database and turns each reason an open can fail into the title and text
 * of a start-up box. Open makes a DBCtl, opens it through OpenQuietly and, on failure, unloads the
 * short wait box, builds the message with OpenFailure, shows it as a critical box and returns
 * nullptr. OpenFailure chooses its text by the store's openFault(); the helpers build the parts
 * several cases share: the data folder under the given path, the folder the file really lies in,
 * and sizes as a user reads them.
 */
#include "common/LiveDatabase.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>

#include "common/SchemaFaultText.h"
#include "common/frm_ShortWait.h"
#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/MsgBox.h"

namespace LiveDatabase {

namespace {

// DatabaseName is what DBInit opens; WorkFileName appears only in the message for a work file that
// cannot be created.
const QString DatabaseName = QStringLiteral("orvsys.mdb");
const QString WorkFileName = QStringLiteral("orvtmp.mdb");

// A path as this system writes paths: "/" only, whatever the ini holds.
QString shown(const QString& path) { return QString(path).replace(u'\\', u'/'); }

// "/DB" is appended before shown() runs, so any backslash in orvPath also becomes a slash in every
// path the messages show.
QString dbFolder(const QString& orvPath) { return shown(orvPath + QStringLiteral("/DB")); }

QString dataFile(const QString& orvPath) {
    return dbFolder(orvPath) + QLatin1Char('/') + DatabaseName;
}

Message missing(const QString& orvPath) {
    return {QStringLiteral("データベースがありません"), QStringLiteral("データファイル｢") +
                                                            dataFile(orvPath) +
                                                            QStringLiteral("｣が見つかりません。")};
}

// The folder the data file really lies in (a link's target's), for the read-only box.
QString realFolder(const QString& orvPath, const DBCtl& db) {
    // When the target equals the name the store opened, the DB folder under orvPath is shown;
    // otherwise the folder of the target's absolute path.
    const QString target = FilePlace::target(db.dbName());
    if (target == db.dbName()) return dbFolder(orvPath);
    return QFileInfo(target).absolutePath();
}

// A right is given by the file's owner or root: starting again without it changes nothing.
QString grantFirst() {
    return QStringLiteral(
        "持ち主 か root に 権利 を 与えて もらってから、もう一度起動して下さい。");
}

// A size as the user reads it: whole megabytes, rounded up, or kilobytes below one.
QString roomText(qint64 bytes) {
    constexpr qint64 kb = 1024, mb = 1024 * 1024;
    // A negative count shows as "0 KB". Examples: 1,500 bytes rounds up to "2 KB"; exactly
    // 1,048,576 bytes gives "1 MB"; 1,572,864 bytes gives "2 MB".
    bytes = std::max<qint64>(bytes, 0);
    if (bytes < mb) return QStringLiteral("%1 KB").arg((bytes + kb - 1) / kb);
    return QStringLiteral("%1 MB").arg((bytes + mb - 1) / mb);
}

Message diskFull(const QString& orvPath, const DBCtl& db, const QString& file) {
    // The free room is read for the folder the file really lies in, so a linked file reports the
    // room where its target lies.
    const QStorageInfo disk(realFolder(orvPath, db));
    return {QStringLiteral("ディスクの空き容量が不足しています"),
            file + QStringLiteral("を整理（圧縮）する 空き容量が ディスクにありません。\r\n\r\n") +
                QStringLiteral("整理には 約 ") + roomText(db.roomNeeded()) +
                QStringLiteral(" の空き容量が必要です（現在の空き容量 約 ") +
                roomText(disk.bytesAvailable()) + QStringLiteral("）。\r\n\r\n") +
                QStringLiteral("不要なファイルを削除して空き容量を増やしてから、") +
                QStringLiteral("もう一度起動して下さい。")};
}

// The limit is named, not the disk: the disk may have all the room there is.
Message sizeLimit(const DBCtl& db, const QString& file) {
    // Both the room the compaction needs and the process's file size limit are shown through
    // FileSizeLimit::kilobytes.
    return {QStringLiteral("ファイルサイズの制限を超えます"),
            file + QStringLiteral("（約 ") + FileSizeLimit::kilobytes(db.roomNeeded(), true) +
                QStringLiteral("）を整理（圧縮）できません。\r\n\r\n") +
                QStringLiteral("このプログラムが書けるファイルの大きさは ") +
                FileSizeLimit::kilobytes(FileSizeLimit::bytes(), false) +
                QStringLiteral(" までに制限されています（ulimit -f）。\r\n\r\n") +
                QStringLiteral("ファイルサイズの制限を解除するか広げてから、") +
                QStringLiteral("もう一度起動して下さい。")};
}

}  // namespace

bool OpenQuietly(DBCtl& db) {
    // The store's boxes go off before DBInit and come on again only after success; after a failure
    // they stay off, and the store's openFault() and error text are left for OpenFailure to read.
    db.setDBErrorMsgFlg(false);
    if (db.DBInit(DatabaseName) != 0) return false;
    db.setDBErrorMsgFlg(true);
    return true;
}

std::unique_ptr<DBCtl> Open(const QString& orvPath) {
    auto db = std::make_unique<DBCtl>();
    if (!OpenQuietly(*db)) {
        // The wait box goes before the error box, so the two are not shown together.
        frm_ShortWait::Unload();
        const Message m = OpenFailure(orvPath, *db);
        MsgBox(m.text, vbCritical | vbOKOnly, m.title);
        return nullptr;
    }
    return db;
}

Message OpenFailure(const QString& orvPath, const DBCtl& db) {
    const QString file =
        QStringLiteral("データファイル｢") + dataFile(orvPath) + QStringLiteral("｣");
    // Used only by the general message at the end, for faults that have no text of their own.
    const QString again = QStringLiteral("\r\n\r\n") + QStringLiteral("もう一度起動して下さい。");
    // Each known fault gets its own title and text; None and Other break out to the general
    // message, which carries the store's error number.
    switch (db.openFault()) {
        case DBCtl::OpenFault::Missing:
            return missing(orvPath);
        case DBCtl::OpenFault::InUse:
            return {QStringLiteral("データベースが使用中です"),
                    file + QStringLiteral("は他のプログラムが使用中です。\r\n\r\n") +
                        QStringLiteral("そのプログラムを終了してから、もう一度起動して下さい。")};
        case DBCtl::OpenFault::FolderReadOnly:
            return {QStringLiteral("データフォルダに書き込めません"),
                    QStringLiteral("データフォルダ｢") + realFolder(orvPath, db) +
                        QStringLiteral("｣に書き込めません（読み取り専用です）。\r\n\r\n") +
                        QStringLiteral("書き込みできるようにしてから、もう一度起動して下さい。")};
        // Unlike the read-only case, this one adds the store's error text and the line asking for
        // the right from the owner or root.
        case DBCtl::OpenFault::FolderNoRight:
            return {QStringLiteral("データフォルダに書き込めません"),
                    QStringLiteral("データフォルダ｢") + realFolder(orvPath, db) +
                        QStringLiteral("｣に書き込めません。\r\n\r\n") + db.DBErrorText() +
                        QStringLiteral("\r\n\r\n") + grantFirst()};
        case DBCtl::OpenFault::FileReadOnly:
            return {QStringLiteral("データファイルに書き込めません"),
                    file + QStringLiteral("に書き込めません。記録も登録もできません。\r\n\r\n") +
                        db.DBErrorText() + QStringLiteral("\r\n\r\n") + grantFirst()};
        // This case and NotOurs both state that the file was left unchanged; NotOurs also adds the
        // cause of the schema fault.
        case DBCtl::OpenFault::NotADatabase:
            return {QStringLiteral("データベースが壊れています"),
                    file + QStringLiteral("はデータベースではないか、壊れています。\r\n\r\n") +
                        QStringLiteral("ファイルは変更せずにそのまま残してあります。")};
        case DBCtl::OpenFault::NotOurs:
            return {QStringLiteral("このシステムのデータファイルではありません"),
                    file + QStringLiteral("はこのシステムのデータファイルではありません。\r\n") +
                        SchemaFaultText::cause(db.schemaFault()) + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("ファイルは変更せずにそのまま残してあります。")};
        case DBCtl::OpenFault::WorkFileTaken:
            // The work file's path is built from the DB folder under orvPath, not from the folder
            // a link points to.
            return {QStringLiteral("作業ファイルを作成できません"),
                    QStringLiteral("作業ファイル｢") + dbFolder(orvPath) + QLatin1Char('/') +
                        WorkFileName +
                        QStringLiteral("｣と同じ名前のフォルダまたはファイルがあり、削除できません。"
                                       "\r\n\r\n") +
                        QStringLiteral("それを移動するか削除してから、もう一度起動して下さい。")};
        case DBCtl::OpenFault::DiskFull:
            return diskFull(orvPath, db, file);
        case DBCtl::OpenFault::FileSizeLimit:
            return sizeLimit(db, file);
        // These two faults share one text, which includes the store's own error text.
        case DBCtl::OpenFault::NotAFile:
        case DBCtl::OpenFault::NoAccess:
            return {QStringLiteral("データベースを開けません"),
                    file + QStringLiteral("を開けませんでした。\r\n\r\n") + db.DBErrorText() +
                        QStringLiteral("\r\n\r\n") +
                        QStringLiteral("データファイルは変更せずにそのまま残してあります。")};
        case DBCtl::OpenFault::None:
        case DBCtl::OpenFault::Other:
            break;
    }
    return {QStringLiteral("データベースを開けません"),
            file + QStringLiteral("を開けませんでした。（エラー番号 ") + db.DBErrorNo() +
                QStringLiteral("）") + again};
}

}  // namespace LiveDatabase
