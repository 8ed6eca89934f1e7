#pragma once

#include <QString>
#include <memory>

#include "storekeep/DBCtl.h"

// The live database of Main and Master: <OrvPath>/DB/orvsys.mdb.
namespace LiveDatabase {

// Opens it for a program's start-up, the data store's own error boxes off meanwhile. On
// failure the short wait box goes, a box says what keeps the database from opening and
// nullptr comes back.
std::unique_ptr<DBCtl> Open(const QString& orvPath);

// Opens it on `db` with the data store's own error boxes off, so that only the caller's box
// (OpenFailure) says why it failed; they are on again once it is open.
bool OpenQuietly(DBCtl& db);

struct Message {
    QString title;
    QString text;
};

// What the start-up box says for a failed open of `db`, the live database under `orvPath`.
Message OpenFailure(const QString& orvPath, const DBCtl& db);

}  // namespace LiveDatabase
