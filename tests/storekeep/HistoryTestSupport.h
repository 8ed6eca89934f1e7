#pragma once

// Rows for the history tests: receipts, shipments, stock and bill-of-materials rows written
// straight into a database, and every row of a table read back as one text per row.
#include <QStringList>

#include "StoreFixture.h"
#include "storekeep/SqlText.h"

namespace HistoryRows {

inline QString values(const QStringList& v) {
    QStringList quoted;
    for (const QString& s : v)
        quoted << (s.isNull() ? QStringLiteral("NULL") : SqlText::literal(s));
    return quoted.join(u',');
}

// A receipt: InpDate is the row's identity; the rest is filled from the arguments.
inline void receipt(DBCtl& db, const QString& inpDate, const QString& code, const QString& date,
                    const QString& qty, const QString& name = QStringLiteral("Item"),
                    const QString& remark = QString(""),
                    const QString& returned = QStringLiteral("0000000")) {
    db.SQLData(QStringLiteral("INSERT INTO InpTB (Code, Name, NameKN, NyuSuu, NyuPrice, "
                              "NyuSakiCD, NysName, NyuDate, NyuTime, Unit, NyuNebiki, Henkyaku, "
                              "TanCD, TanName, Bikou, InpDate, UpdDate) VALUES (") +
               values({code, name, QString(), qty, "0000100", "S1", "Supplier", date, "090000",
                       "pc", "0000000", returned, "U1", "Staff", remark, inpDate, inpDate}) +
               u')');
    ASSERT_EQ(db.Status(), 0) << db.SQLText().toStdString();
}

inline void shipment(DBCtl& db, const QString& inpDate, const QString& code, const QString& date,
                     const QString& qty, const QString& name = QStringLiteral("Item")) {
    db.SQLData(QStringLiteral("INSERT INTO OutTB (Code, Name, NameKN, SyuSuu, SyuPrice, "
                              "SyuSakiCD, SysName, SyuDate, SyuTime, Unit, SyuNebiki, RHenkyaku, "
                              "FHenkyaku, TanCD, TanName, Bikou, TyoDate, TyoTime, InpDate, "
                              "UpdDate) VALUES (") +
               values({code,    name,     "",        qty,       "0000200", "C1",      "Customer",
                       date,    "100000", "pc",      "0000000", "0000002", "0000003", "U1",
                       "Staff", "",       QString(), "",        inpDate,   inpDate}) +
               u')');
    ASSERT_EQ(db.Status(), 0) << db.SQLText().toStdString();
}

inline void stock(DBCtl& db, const QString& code, const QString& zaiko, const QString& kuri,
                  const QString& updDate = QStringLiteral("20240101000000")) {
    db.SQLData(QStringLiteral("INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu, InpDate, UpdDate) "
                              "VALUES (") +
               values({code, zaiko, kuri, "20240101000000", updDate}) + u')');
    ASSERT_EQ(db.Status(), 0) << db.SQLText().toStdString();
}

inline void component(DBCtl& db, const QString& product, const QString& part,
                      const QString& perUnit, const QString& renban = QStringLiteral("1")) {
    db.SQLData(QStringLiteral("INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) VALUES (") +
               values({product, renban, part, perUnit}) + u')');
    ASSERT_EQ(db.Status(), 0) << db.SQLText().toStdString();
}

// Every row of the statement's result, its fields joined by "|" (NULL shows as "<null>").
inline QStringList dump(DBCtl& db, const QString& sql) {
    QStringList rows;
    if (db.CurOpen(sql) != 0 || !db.DBCur()) return {QStringLiteral("<cannot read>")};
    for (DBCursor* c = db.DBCur(); !c->atEnd(); c->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < c->fieldCount(); ++i) fields << c->Field(i);
        rows << fields.join(u'|');
    }
    db.CurClose();
    return rows;
}

// Every row of a table of a database file, read through a connection of its own.
inline QStringList dumpFile(const QString& path, const QString& sql) {
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    if (db.DBInit(path) != 0) return {QStringLiteral("<cannot open>")};
    return dump(db, sql);
}

}  // namespace HistoryRows
