#pragma once

#include <QString>
#include <memory>

class DBCtl;

// The live database of Main and Master: <OrvPath>/DB/orvsys.mdb.
namespace LiveDatabase {

// Opens it for a program's start-up, the data store's own error boxes off meanwhile. On
// failure the short wait box goes, the missing-database box is shown and nullptr comes back.
std::unique_ptr<DBCtl> Open(const QString& orvPath);

// The box of a live database that cannot be opened.
void MissingBox(const QString& orvPath);

}  // namespace LiveDatabase
