#pragma once

#include <QString>

// Turns statement text written for the Jet engine into SQLite's dialect:
// - DISTINCTROW is dropped ("DISTINCTROW(Name)" becomes "Name", so the column keeps its name);
// - "Like 'pattern'" becomes "LIKE 'pattern' ESCAPE '\'", with the wildcards * and ? turned
//   into % and _, and a literal %, _ or \ escaped so that it matches only itself.
// Text inside string literals and bracketed names is never touched otherwise.
class JetDialect {
public:
    static QString toSqlite(const QString& jet);

    // The LIKE form of a Jet pattern (without quotes), for the escape character '\'.
    static QString likePattern(const QString& jetPattern);
};
