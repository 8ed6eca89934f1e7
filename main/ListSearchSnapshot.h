#pragma once

#include <QString>

// What a receiving or shipping list's search was made with, kept when the search fills the
// grid: a printed list's header describes the rows printed, whatever the boxes hold later.
struct ListSearchSnapshot {
    QString yyyyF, mmF, ddF;  // period start, as the boxes stood ("2024", "04", "01")
    QString yyyyT, mmT, ddT;  // period end
    QString saki;             // partner filter text, or "（すべて）"
    QString syouhin;          // product caption: a name, a pattern or "（すべて）"
    QString tantou;           // staff filter text, or "（すべて）"
    bool summary = false;     // one row per product total
};
