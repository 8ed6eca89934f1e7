#pragma once

#include <QString>

// One error of the database engine or of a file operation, with the number the suite's
// callers know (3022 for a duplicate key, and so on) and a text for the error box.
struct EngineError {
    int number = 0;
    QString description;
    // The system's error number behind a failed read or write of a file (ENOSPC, EDQUOT, EFBIG,
    // EIO, ...): 0 where none is known; ShortRead for a read that came back short.
    int sysErrno = 0;

    // sysErrno of a read that came back short of what the file holds: the system calls it no
    // error, but the bytes were not there.
    static constexpr int ShortRead = -1;

    bool isSet() const { return number != 0; }
};

// Error numbers the data store reports.
namespace EngineErr {
constexpr int ObjectNotSet = 91;        // no open database
constexpr int FileNotFound = 53;        // file operations
constexpr int PathFileAccess = 75;      // a copy or rename that failed
constexpr int Reserved = 3000;          // any engine error without a closer number
constexpr int DuplicateKey = 3022;      // a second row with the same identity
constexpr int CannotFindFile = 3024;    // the database file does not exist
constexpr int DiskFull = 3026;          // no space left for the file
constexpr int DiskError = 3043;         // a read or write of the file failed
constexpr int InUse = 3196;             // the file is open, so it cannot be replaced
constexpr int Corrupt = 3049;           // the database is damaged
constexpr int NoPermission = 3051;      // the file cannot be opened for writing
constexpr int NotAFile = 3055;          // a file the engine would open is no regular file
constexpr int UnknownColumn = 3061;     // a column the table does not have
constexpr int SyntaxError = 3075;       // the statement cannot be read
constexpr int UnknownTable = 3078;      // a table the database does not have
constexpr int ItemNotFound = 3265;      // a field name the cursor does not have
constexpr int CharsAfterEnd = 3142;     // a second statement after the first
constexpr int Locked = 3218;            // the file is locked by another connection
constexpr int InvalidOperation = 3219;  // a cursor on a statement that changes data
constexpr int NotADatabase = 3343;      // the file is not a database
constexpr int TypeMismatch = 3464;      // a value CDbl cannot convert

// How long a take of a whole file waits for the holders to let go: long enough for another
// program's own open or single statement to pass, short enough that a file held for good is
// said to be in use at once.
constexpr int HoldWaitMs = 500;

// The error of a file that another connection holds.
inline EngineError inUse(const QString& path) {
    return EngineError{InUse,
                       QStringLiteral("The database '%1' is in use by another program.").arg(path)};
}
}  // namespace EngineErr
