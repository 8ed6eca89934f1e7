/*
 * Works like ReadBoxes for a search only: the work is always 検索, and the text for what to do again
 * comes from HeldWrite::pressAgain for the button.
 */
#include "common/SearchBoxes.h"

#include "common/HeldWrite.h"
#include "storekeep/DBCtl.h"

SearchBoxes::SearchBoxes(DBCtl& db, const QString& subject, const QString& button)
    : m_db(db), m_subject(subject), m_button(button) {
    m_db.setDBErrorNo(QString());  // what fails below says its own number
}

SearchBoxes::~SearchBoxes() {
    // Only an I/O error is retold; any other cause lets the kept boxes that are not warnings show.
    if (HeldWrite::lastCause(m_db) != HeldWrite::Cause::IoError) {
        m_boxes.rolledBack();
        return;
    }
    m_boxes.rolledBackUntold();
    HeldWrite::tell(HeldWrite::Cause::IoError, m_subject, QStringLiteral("検索"),
                    HeldWrite::pressAgain(m_button), HeldWrite::dataFolder(m_db),
                    m_db.failedErrno());
}
