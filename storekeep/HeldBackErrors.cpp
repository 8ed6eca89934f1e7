/*
 * Swaps the data store's error keeper for one that records only the first error, and puts the
 * outer keeper back at end(), show() or destruction.
 */
#include "storekeep/HeldBackErrors.h"

#include "storekeep/DBCtl.h"

HeldBackErrors::HeldBackErrors(DBCtl& db) : m_db(db), m_outer(db.errorKeeper()) {
    m_db.setErrorKeeper([this](const EngineError& e) {
        if (!m_first.isSet()) m_first = e;
    });
}

HeldBackErrors::~HeldBackErrors() { end(); }

void HeldBackErrors::end() {
    if (!m_keeping) return;
    m_keeping = false;
    m_db.setErrorKeeper(m_outer);
}

void HeldBackErrors::show() {
    // The outer keeper is back in place before the kept error is reported.
    end();
    if (m_first.isSet()) m_db.reportError(m_first);
    m_first = {};
}
