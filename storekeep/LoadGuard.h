#pragma once

#include "storekeep/DBCtl.h"

// Marks a load's pass over the shared cursor for its whole length, also when it ends by an
// error, so that a load started meanwhile (from a pumped message) is refused.
class LoadGuard {
public:
    explicit LoadGuard(DBCtl& db) : m_db(db) { m_db.setLoadRunning(true); }
    ~LoadGuard() { m_db.setLoadRunning(false); }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    DBCtl& m_db;
};
