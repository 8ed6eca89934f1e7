#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>
#include <optional>

#include "platform/AccessControlList.h"

// Files the programs write that hold the shop's data outside its shared folders (backups,
// history files and their marks, printed PDFs) give no user a right that the data file does not
// give, whatever the umask and the folder: a backup saved into a home that everyone may enter
// is no copy of every price and customer for every local user. Nor less, as far as the folder
// allows: a user or group the data file names with a right of its own (an installation shared
// through ACLs) keeps that right in the copy, so that a member who may write the data file may
// load another member's backup.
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

// The ACL for a file `made` describes (its ACL `madeAcl`: what its folder or the file it
// replaces gave it), holding a copy of the data file `data` describes (its ACL `dataAcl`): the
// owner's bits stay; the owning group, each user and group named in either, and the others get
// what the file gives them and the data file gives them both. Nothing where neither names a
// user or group: then the mode alone does it (see bound). `member` tells group membership.
std::optional<AccessControlList> boundAcl(const std::optional<AccessControlList>& madeAcl,
                                          const struct stat& made,
                                          const std::optional<AccessControlList>& dataAcl,
                                          const struct stat& data,
                                          const AccessControlList::Membership& member);

// Bounds the rights of the open file `fd` by the data file `dataPath` (empty: the
// installation's): by boundAcl where either names a user or group, else by bound (also on a
// file system without ACLs). False, with errno set, when the rights could not be set.
bool apply(int fd, const QString& dataPath = QString());
// Gives the open file `fd` `mode` bounded by the installation's data file: for a file made
// beforehand with fewer rights, so that it never has more than it is to keep.
bool applyMode(int fd, mode_t mode);

}  // namespace ShopDataRights
