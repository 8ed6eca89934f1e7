// Build-time tool: makes the empty template database from the schema.
// Usage: MakeTemplate <schema.sql> <output.mdb>
#include <QFile>
#include <QString>
#include <cstdio>

#include "storekeep/SqliteDb.h"

int main(int argc, char** argv) {
    // Exit code 2 means a wrong argument count; 1 means an unreadable schema or a failed build.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s schema.sql output.mdb\n", argv[0]);
        return 2;
    }
    // Paths come in the local 8-bit encoding, while the schema file's bytes are read as UTF-8.
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    EngineError err;
    if (!SqliteDb::createFromSchema(QString::fromLocal8Bit(argv[2]),
                                    QString::fromUtf8(schema.readAll()), &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err.description));
        return 1;
    }
    return 0;
}
