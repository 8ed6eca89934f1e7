#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Who may change what steers a program: its folder, the programs, qt.conf, the plugin folders and
// fonts.conf. Only the trusted users may: root, the user who runs and the installation's owner.
// Anything another user may write (or replace through a folder on its way) could run that user's
// code, or parse their files, in every program started from it, root's above all.
class SteeringTrust {
public:
    // The users a group holds: those its entry lists and those whose primary group it is.
    using Members = std::function<std::vector<uid_t>(gid_t)>;

    explicit SteeringTrust(std::vector<uid_t> trusted, Members members = systemMembers);

    // Root, the running user (real and effective) and the owner of `installation`.
    static SteeringTrust forInstallation(const QString& installation);

    static std::vector<uid_t> systemMembers(gid_t gid);

    // The users besides the trusted ones who may write what `st` describes at `path`, by its
    // owner, its mode or its ACL, as words for the user ("ユーザー bob", "グループ staff の
    // bob, carol", "すべてのユーザー"); empty when none.
    QStringList otherWriters(const QString& path, const struct stat& st) const;

    bool isTrusted(uid_t uid) const;

    // What makes `path` another's to change: the file or folder itself, the owner of a folder or
    // link on its way, or a folder on its way in which another may replace the next name (a
    // sticky folder lets no one but its owner replace an entry a trusted user owns). Links on the
    // way are checked as names too, and what they name after them. Nothing when `path` is
    // trusted; a path that cannot be looked at names itself with the system's cause.
    struct Finding {
        QString path;  // the file or folder another may change
        struct stat st {};
        QStringList writers;  // who, besides the trusted
        QString cause;        // the system's cause where it could not be looked at
    };
    std::optional<Finding> check(const QString& path) const;

    // The box's lines for a finding: what it is, its owner, group and mode, who may write it, and
    // who alone should.
    QString describe(const Finding& finding) const;

    // The trusted users by name, root first.
    QStringList trustedNames() const;

private:
    // The untrusted members of `gid` as words, but for `apart` (users an ACL entry of their own
    // decides for: the kernel never asks their groups).
    QString membersWords(gid_t gid, const std::vector<uid_t>& apart = {}) const;
    // Who may change `entry`, another user's, with the names `pending` still to walk below it.
    QStringList writersOfUntrusted(const QString& entry, const struct stat& st,
                                   const QStringList& pending) const;

    std::vector<uid_t> m_trusted;
    Members m_members;
};
