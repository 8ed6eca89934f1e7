#pragma once

#include <QString>

// The full-width boxes of the voucher keep only double-byte characters of code page 932.
// Half-width text (ASCII, half-width katakana) is widened to its full-width form first, so a
// handed-over address "東京都1-2-3" keeps its number as "東京都１－２－３".
QString WidenHalfWidth(const QString& text);
// Only the double-byte characters of `P_Str`, in order.
QString MojiCheck_Zenkaku(const QString& P_Str);
// Both: what a full-width box keeps of a text.
QString FullWidthOnly(const QString& text);
