#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>

// Files the programs write that hold the shop's data outside its shared folders (backups,
// history files and their marks, printed PDFs) give no user a right that the data file does not
// give, whatever the umask and the folder: a backup saved into a home that everyone may enter
// is no copy of every price and customer for every local user.
namespace ShopDataRights {

// The installation whose data file bounds what the programs write; set once at start.
void setInstallation(const QString& orvPath);
// Its data file, `<OrvPath>/DB/orvsys.mdb`; empty while no installation is set.
QString dataFile();

// `mode` less every right the data file `data` describes (at `dataPath`) does not give: the
// group bits to what the data file gives that group (its owning group's, a named group's
// entry), the others' bits to its others'. The owner's bits stay: the file is its maker's.
// Without a data file (`data` null) the group and the others get nothing.
mode_t bound(mode_t mode, gid_t group, const QString& dataPath, const struct stat* data);

// Bounds the mode of the open file `fd` by the data file `dataPath` (empty: the installation's).
// False, with errno set, when the mode could not be set.
bool apply(int fd, const QString& dataPath = QString());
// Gives the open file `fd` `mode` bounded by the installation's data file: for a file made
// beforehand with fewer rights, so that it never has more than it is to keep.
bool applyMode(int fd, mode_t mode);

}  // namespace ShopDataRights
