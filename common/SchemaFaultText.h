#pragma once

#include <QString>

#include "storekeep/DbSchemaCheck.h"

// What makes a data file or a backup not this system's, as one line for the user's box: the
// table, column, index or other object that differs, and how.
namespace SchemaFaultText {

// "" for a fault that names no difference (a file that cannot be read, or none).
QString cause(const DbSchemaCheck::Fault& f);

}  // namespace SchemaFaultText
