#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What tells one table class from another: the table, its columns in schema order, its key
// columns, and how its update and delete judge success.
struct TableDef {
    QString table;
    QStringList columns;
    std::vector<int> keyColumns;  // indexes into `columns`, in key order
    // The receipt and shipment tables also count an UPDATE or DELETE that touched no row as
    // a failure (-2), since their rows can vanish into a history file under a loaded buffer.
    bool judgeByAffectedRows = false;
};
