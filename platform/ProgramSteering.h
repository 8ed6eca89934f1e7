#pragma once

#include <QString>
#include <QStringList>

class SteeringTrust;

// What steers a program's code, fonts and caches, made safe before Qt or fontconfig look at it
// and before a program starts another: the programs' folder and every folder above it, the
// programs, qt.conf, fonts.conf, the plugin folders and plugin files may be changed only by
// root, the installation's owner and the user who runs (SteeringTrust). The installation is the
// folder that holds the programs' folder.
namespace ProgramSteering {

// The folder of the running program as it was at the first call (prepare() makes that the
// start), links resolved, whatever has become of the program's file since.
QString programsFolder();

// Notes the name this program was started by (argv[0]; a bare name as the PATH search found
// it), before anything changes the current folder. Call first thing in main().
void noteStartName(const char* argv0);

// Root, the user who runs and the owner of the installation the running program came from
// (the folder holding programsFolder() at the first call).
const SteeringTrust& installationTrust();

// The folder the programs are started from: the one the user started this program from, as
// named (a link to the program file itself followed), so that links on the way are followed at
// each start and a link an upgrade switches leads to the new installation. The running
// program's folder where that name did not lead to this program at the start, or where another
// user may now change a folder or link on it (the name still, where that folder is gone).
QString startFolder();

// The folder of the program the link `exeLink` (a /proc/<pid>/exe) names, links resolved:
// found from the link's text, so also when the file has been replaced or removed.
QString folderOfProgram(const QString& exeLink);

// Makes the compiled-in qt.conf (Qt's own paths) the one Qt reads, before any qt.conf beside
// the programs. To be called before Qt reads a path.
void useCompiledQtConf();

// Before the QApplication exists: takes Qt's paths from the compiled-in qt.conf, keeps only the
// plugin folders no other user may change, nor any plugin file in them (QT_PLUGIN_PATH's,
// QT_QPA_PLATFORM_PLUGIN_PATH, Qt's own; never the programs' folder), and, when nothing that
// steers the program is another's, uses the installation's fonts.conf (InstalledFonts).
// Returns the refusal, empty when the program may start; `orvPath` is the installation named by
// the system ini, whose exe/fonts.conf is checked too.
QString prepare(const QString& orvPath);

// The first steering file or folder `trust` finds another's, as the box's text; empty when none.
// `programs` is the running program's folder; `orvPath` may be empty.
QString refusal(const SteeringTrust& trust, const QString& programs, const QString& orvPath);

// Of the plugin folders `paths`, those `trust` lets a program search: the folder, the folders
// above it, the plugin kinds' folders in it and the plugin files in those.
QStringList trustedPluginFolders(const SteeringTrust& trust, const QStringList& paths);

// Whether `trust` lets Qt load plugins from the one kind's folder `folder`: the folder, the
// folders above it and every plugin file (or link) in it.
bool trustedKindFolder(const SteeringTrust& trust, const QString& folder);

// Why the program at `program` cannot be run: missing, not a regular file, or not executable
// by this user, as the box's line; empty when it can.
QString whyNotRunnable(const QString& program);

// Why the suite's program at `program` cannot or may not be started now, as the box's lines:
// it cannot be run, or a user the running installation does not trust may change it or a
// folder or link on its way (the same rule as at the start). Empty when it may.
QString startRefusal(const QString& program);

// After the QApplication exists: the box for a refusal. Whether the program may go on.
bool mayStart(const QString& refusal);

}  // namespace ProgramSteering
