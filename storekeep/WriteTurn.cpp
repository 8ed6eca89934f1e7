#include "storekeep/WriteTurn.h"

#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"

namespace WriteTurn {

namespace {

EngineError lastError(DBCtl& db, const QString& what) {
    return EngineError{db.DBErrorNo().toInt(), what};
}

// Runs one transaction statement without the error box; false when it failed.
bool quietly(DBCtl& db, const QString& statement) {
    const bool shown = db.DBErrorMsgFlg();
    db.setDBErrorMsgFlg(false);
    db.SQLData(statement);
    db.setDBErrorMsgFlg(shown);
    return db.Status() == 0;
}

}  // namespace

EngineError take(DBCtl& db) {
    if (!db.isOpen())
        return EngineError{EngineErr::ObjectNotSet, QStringLiteral("The database is not open.")};
    // A unit that has written already holds the lock, and what it wrote stays for its commit.
    if (db.holdsWriteLock()) return {};
    db.CurClose();
    // A rollback the file refused still ends the transaction (the engine plays its journal
    // back at the next read the file allows), and a transaction the engine ended itself needs
    // none: either way the turn is taken on a file as it was before the failed unit.
    if (db.inTransaction() && !quietly(db, QStringLiteral("ROLLBACK")) && db.inTransaction())
        return lastError(db, QStringLiteral("The open transaction could not be ended."));
    if (quietly(db, QStringLiteral("BEGIN IMMEDIATE"))) return {};
    // Only a lock another program held is told as such: any other refusal keeps the store's
    // own words, which name the file or the right behind it.
    EngineError err =
        db.DBErrorNo().toInt() == EngineErr::Locked
            ? lastError(db, QStringLiteral("The database is in use by another program."))
            : lastError(db, db.DBErrorText());
    // The connection always stays inside a transaction.
    try {
        db.DBBeginTran();
    } catch (const OrvError& e) {
        err = EngineError{e.number(), e.description()};
    }
    return err;
}

bool takeOrReport(DBCtl& db) {
    const EngineError err = take(db);
    if (!err.isSet()) return true;
    db.reportError(err);
    return false;
}

EngineError commit(DBCtl& db) {
    EngineError err;
    try {
        db.DBCommite();
        return err;
    } catch (const OrvError& e) {
        err = EngineError{e.number(), e.description()};
    }
    try {
        db.DBRollback();
    } catch (const OrvError&) {
        // The connection is past saving; closing it drops what is left.
    }
    return err;
}

}  // namespace WriteTurn
