#pragma once

#include <QString>

#include "common/RunBoxes.h"

class DBCtl;

// The boxes of one piece of work that reads the data file before it changes anything, or
// changes nothing: a search, a look-up of a code, the checks before a delete or a registration.
// While it lives, the boxes with only OK wait; once it ends, a read the disk refused (an I/O
// error) or gave short is told in one Japanese box naming the cause and the data folder, in
// place of the data store's English ones (one per read that failed) and of what the work said
// after them. After any other failure they show as before.
class ReadBoxes {
public:
    // `subject` names what the work is on ("在庫"), `work` what it is ("検索"), `again` what
    // to do once the disk reads again ("再度 「検索」 を押して下さい。").
    ReadBoxes(DBCtl& db, const QString& subject, const QString& work, const QString& again);
    // A search, started by `button`.
    ReadBoxes(DBCtl& db, const QString& subject, const QString& button);
    ~ReadBoxes();
    ReadBoxes(const ReadBoxes&) = delete;
    ReadBoxes& operator=(const ReadBoxes&) = delete;

    // Whether a read of the data file has failed on the disk in this work: what was read is not
    // all there is, so the work stops (a code is not missing, a product not without movements).
    bool diskFailed() const;

private:
    DBCtl& m_db;
    QString m_subject;
    QString m_work;
    QString m_again;
    RunBoxes m_boxes;
};
