#pragma once

#include <QString>
#include <QStringList>

class SteeringTrust;

// What steers a program's code, fonts and caches, made safe before Qt or fontconfig look at it:
// the programs' folder and every folder above it, the programs, qt.conf, fonts.conf and the
// plugin folders may be changed only by root, the installation's owner and the user who runs
// (SteeringTrust). The installation is the folder that holds the programs' folder.
namespace ProgramSteering {

// The folder of the running program (/proc/self/exe's), links resolved.
QString programsFolder();

// Makes the compiled-in qt.conf (Qt's own paths) the one Qt reads, before any qt.conf beside
// the programs. To be called before Qt reads a path.
void useCompiledQtConf();

// Before the QApplication exists: takes Qt's paths from the compiled-in qt.conf, keeps only the
// plugin folders no other user may change (QT_PLUGIN_PATH's, QT_QPA_PLATFORM_PLUGIN_PATH, the
// programs' folder), and, when nothing that steers the program is another's, uses the
// installation's fonts.conf (InstalledFonts). Returns the refusal, empty when the program may
// start; `orvPath` is the installation named by the system ini, whose exe/ is checked too (the
// programs start one another from there).
QString prepare(const QString& orvPath);

// The first steering file or folder `trust` finds another's, as the box's text; empty when none.
// `programs` is the running program's folder; `orvPath` may be empty.
QString refusal(const SteeringTrust& trust, const QString& programs, const QString& orvPath);

// Of the plugin folders `paths`, those `trust` lets a program search: the folder, the folders
// above it and the plugin kinds' folders in it.
QStringList trustedPluginFolders(const SteeringTrust& trust, const QStringList& paths);

// After the QApplication exists: the box for a refusal. Whether the program may go on.
bool mayStart(const QString& refusal);

}  // namespace ProgramSteering
