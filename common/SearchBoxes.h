#pragma once

#include <QString>

#include "common/RunBoxes.h"

class DBCtl;

// The boxes of one search of the data file (reads that change nothing). While it lives, the
// boxes with only OK wait; once it ends, a read the disk refused (an I/O error) is told in one
// Japanese box naming the cause and the data folder, in place of the data store's English ones
// (one per read that failed). After any other search they show as before.
class SearchBoxes {
public:
    // `subject` names what was searched ("在庫"), `button` what to press again.
    SearchBoxes(DBCtl& db, const QString& subject, const QString& button);
    ~SearchBoxes();
    SearchBoxes(const SearchBoxes&) = delete;
    SearchBoxes& operator=(const SearchBoxes&) = delete;

private:
    DBCtl& m_db;
    QString m_subject;
    QString m_button;
    RunBoxes m_boxes;
};
