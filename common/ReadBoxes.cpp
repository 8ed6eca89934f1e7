/*
 * Uses a RunBoxes member to hold the OK-only boxes of one reading piece of work. When it is
 * destroyed, HeldWrite's last cause for the database decides how those boxes are told.
 */
#include "common/ReadBoxes.h"

#include "common/HeldWrite.h"
#include "storekeep/DBCtl.h"

ReadBoxes::ReadBoxes(DBCtl& db, const QString& subject, const QString& work, const QString& again)
    : m_db(db), m_subject(subject), m_work(work), m_again(again) {
    m_db.setDBErrorNo(QString());  // what fails below says its own number
}

ReadBoxes::ReadBoxes(DBCtl& db, const QString& subject, const QString& button)
    : ReadBoxes(db, subject, QStringLiteral("検索"), HeldWrite::pressAgain(button)) {}

bool ReadBoxes::diskFailed() const {
    return HeldWrite::lastCause(m_db) == HeldWrite::Cause::IoError;
}

ReadBoxes::~ReadBoxes() {
    // An I/O error drops every kept box, the data store's among them, and shows the single
    // HeldWrite box instead; otherwise the kept boxes that are not warnings show.
    if (!diskFailed()) {
        m_boxes.rolledBack();
        return;
    }
    m_boxes.rolledBackUntold();
    HeldWrite::tell(HeldWrite::Cause::IoError, m_subject, m_work, m_again,
                    HeldWrite::dataFolder(m_db), m_db.failedErrno());
}
