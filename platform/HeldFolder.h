#pragma once

#include <QString>

// A private work folder that its maker holds (an flock on the folder itself) for as long as it
// works in it. A program killed meanwhile lets go with its death, so what it left can be told
// from a folder that a running program still uses, and cleared.
class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();  // removes the folder and its files, then lets go
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Makes the folder `stem` followed by six random letters or digits, private to this user,
    // and holds it. False, with errno set, when it cannot be made.
    bool create(const QString& stem);
    QString path() const { return m_path; }
    // The folder itself, for work relative to it that nobody can turn elsewhere by renaming.
    int fd() const { return m_fd; }

    // Removes the folders named `stem` and six letters or digits that no running program holds:
    // real folders of this user only (never a link, never another user's), with the files in
    // them; one that holds a folder of its own stays.
    static void clearUnheld(const QString& stem);

private:
    int m_fd = -1;
    QString m_path;
};
