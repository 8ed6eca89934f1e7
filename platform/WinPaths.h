#pragma once

#include <QString>

// Where the Windows folders and paths of the suite live on this platform.
class WinPaths {
public:
    // $ORV_WINDIR, else $XDG_CONFIG_HOME/orvane, else ~/.config/orvane. Holds Orvsys.ini.
    static QString windowsFolder();

    // A path as the suite writes it ("C:\OrvSys\DB\orvsys.mdb" style separators) made usable
    // here: '\' becomes '/', and each part that does not exist as spelled is matched to an
    // existing entry whose name differs only in case ("db" finds "DB").
    static QString nativePath(const QString& path);

    // Joins a folder and a name with one separator.
    static QString join(const QString& folder, const QString& name);
};
