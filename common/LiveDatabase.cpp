#include "common/LiveDatabase.h"

#include "common/frm_ShortWait.h"
#include "platform/MsgBox.h"
#include "storekeep/DBCtl.h"

namespace LiveDatabase {

namespace {
const QString DatabaseName = QStringLiteral("orvsys.mdb");
}

std::unique_ptr<DBCtl> Open(const QString& orvPath) {
    auto db = std::make_unique<DBCtl>();
    db->setDBErrorMsgFlg(false);
    if (db->DBInit(DatabaseName) != 0) {
        frm_ShortWait::Unload();
        MissingBox(orvPath);
        return nullptr;
    }
    db->setDBErrorMsgFlg(true);
    return db;
}

void MissingBox(const QString& orvPath) {
    // The path as this system writes paths: "/" only, whatever the ini holds.
    const QString file =
        QString(orvPath + QStringLiteral("/DB/") + DatabaseName).replace(u'\\', u'/');
    MsgBox(QStringLiteral("データファイル｢") + file + QStringLiteral("｣が見つかりません。"),
           vbCritical | vbOKOnly, QStringLiteral("データベースがありません"));
}

}  // namespace LiveDatabase
