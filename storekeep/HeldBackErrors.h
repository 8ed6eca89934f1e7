#pragma once

#include <functional>

#include "storekeep/EngineError.h"

class DBCtl;

// Keeps the data store's error boxes back while a unit of work holds the write turn: a box
// that waited for the user then would hold up every other program's write. The first error
// kept is shown by show(), which the unit calls once it has committed or rolled back.
class HeldBackErrors {
public:
    explicit HeldBackErrors(DBCtl& db);
    ~HeldBackErrors();  // ends the keeping; shows nothing
    HeldBackErrors(const HeldBackErrors&) = delete;
    HeldBackErrors& operator=(const HeldBackErrors&) = delete;

    bool any() const { return m_first.isSet(); }
    // Ends the keeping and shows the first error kept, as the data store would have.
    void show();

private:
    void end();

    DBCtl& m_db;
    std::function<void(const EngineError&)> m_outer;
    EngineError m_first;
    bool m_keeping = true;
};
