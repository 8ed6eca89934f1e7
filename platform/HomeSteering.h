#pragma once

#include <QString>
#include <QStringList>

class SteeringTrust;

// What the programs find through the home may steer them (fontconfig's user files and caches,
// Qt's config and cache) only where it is the running user's own: another user's $HOME (root
// under `sudo -E`, a member given another's) is none, and nothing is read or made there. Within
// the user's own home, what another user may change is none too.
namespace HomeSteering {

// The user's home where it is a folder of their own: the one $HOME names, or where it is unset
// the one the system records for the user. "" for another user's $HOME.
QString ownHome();

// The XDG base folders fontconfig and Qt use: its variable and its place under the home.
struct Base {
    const char* variable;
    const char* underHome;
};
extern const Base kBases[4];

// The folder `base` names now: its variable, else its place under $HOME; "" when neither.
QString folderOf(const Base& base);

// Whether `folder` may steer the user's programs: it (or, while it does not exist yet, the
// nearest folder on its way that does) is this user's, and no other user may change it or a
// folder or link on its way.
bool isOwn(const SteeringTrust& trust, const QString& folder);

// What fontconfig would read or write through the home and the base folders given, where it is
// there: the user's fonts.conf files and their folders, the font folders and the caches.
QStringList fontconfigPlaces(const QString& home, const QString& config, const QString& data,
                             const QString& cache);

// Whether fontconfig may use the home at all: `home` is the user's own and none of its places
// is another's to change.
bool fontconfigMayUseHome(const SteeringTrust& trust, const QString& home, const QString& config,
                          const QString& data, const QString& cache);

// Where fontconfig would look for the file $FONTCONFIG_FILE names (`name`): the name itself, or
// for a relative one each folder of $FONTCONFIG_PATH and fontconfig's own, and "~/" the home.
QStringList fontconfigFilePlaces(const QString& name);

// Before Qt or fontconfig read anything: a $FONTCONFIG_FILE that another user may change (or
// replace through a folder on its way) is none, as a plugin folder is: it is unset, so that
// fontconfig neither parses it nor writes the cache it names, and the installation's
// fonts.conf is used. A $FONTCONFIG_PATH naming a folder another user may change (or something
// fontconfig reads in it) is unset likewise. Another user's $HOME, and each base folder that is
// not the user's own, is replaced by a folder that cannot exist (nothing to read, nothing
// made), the display's key (~/.Xauthority) kept; fontconfig leaves the home alone where it
// may not use it. Orvsys.ini stays where it was found ($ORV_WINDIR), for this program and
// those it starts.
void prepare(const SteeringTrust& trust);
// The same with the trust of the running program's installation (ProgramSteering).
void prepare();

}  // namespace HomeSteering
