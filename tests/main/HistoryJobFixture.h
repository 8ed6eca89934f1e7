#pragma once

#include <QDir>
#include <memory>

#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "tests/storekeep/HistoryTestSupport.h"

// A live installation for the history save and load: its open connection, the list settings
// beside it and an empty history folder, with the file name a save of January writes.
class HistoryJobFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        live = openDb();
        QDir().mkpath(orvPath + "/Ini");
        listIni.setPath(orvPath + "/Ini");
        folder = dir.filePath("hist");
        QDir().mkpath(folder);
    }

    const QString kFile = QStringLiteral("RRK20250101-20250131.rrk");
    std::unique_ptr<DBCtl> live;
    c_ListIniFileIO listIni;
    QString folder;
};
