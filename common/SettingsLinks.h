#pragma once

#include <QString>
#include <QStringList>

// Settings files reached through a link that is not to be followed (FilePlace) are read as
// missing ones: the start-up names each such link, its owner and what it names, once.
namespace SettingsLinks {

// The settings files of the installation `orvPath` named relative to it ("Ini\\OrvList.ini").
QStringList inInstallation(const QString& orvPath, const QStringList& names);

// The line for each of `paths` that a link not to be followed keeps from being read.
QStringList refusals(const QStringList& paths);

// One box naming them, when there are any; whether it was shown.
bool tell(const QStringList& paths);

// The box for the installation's files a program reads at start: `names` ("Ini\\OrvList.ini")
// and, unless FONTCONFIG_FILE names another, exe/fonts.conf.
bool tellAtStart(const QString& orvPath, QStringList names);

}  // namespace SettingsLinks
