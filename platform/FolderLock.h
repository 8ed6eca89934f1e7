#pragma once

#include <QString>

// An flock on a folder itself, on a descriptor of the folder (opened O_DIRECTORY|O_NOFOLLOW once
// trusted links on the way are followed): no lock file at a name another user could plant. It
// keeps files that belong together in that folder (a hand-off's lines and its customer) from
// being rewritten between one program's write and another's read.
//
// A hold can be passed to a program this one starts: the child inherits a copy of the
// descriptor, named in an environment variable, and the lock lasts until the child lets it go
// or every copy is closed, so it goes with the child's end however it ends.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Result {
        Taken,     // held
        Busy,      // another holder kept it past the wait
        NoFolder,  // no folder at the path: there is nothing in it to keep apart
        Failed,    // the folder cannot be opened or locked; errorText() says why
        Quit,      // the program is on its way out (a signal came) before the lock did
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on `folder`, waiting up to `waitMs` for another holder to let go. While it
    // waits the event loop runs without user input, so windows keep painting and no click acts;
    // a signal that ends the program (QuitSignals) ends the wait at once.
    Result take(const QString& folder, Mode mode, int waitMs);
    // Ends the hold, also for every copy of its descriptor (a program started with one, or a
    // shell that started this program and still has the copy it passed on).
    void release();
    // Closes this process's descriptor without ending the hold: the program that inherited a
    // copy (see inheritable) keeps it.
    void leave();
    bool held() const { return m_fd >= 0; }
    // Why take() failed, as a line for the user.
    const QString& errorText() const { return m_error; }

    // A copy of the held descriptor that a started program inherits (no close-on-exec), or -1.
    // The caller closes it once the program is started, or not.
    int inheritable() const;

    // The environment variable that tells a started program the number of its inherited hold.
    static const char* environmentName();

    // Takes over the hold the starting program passed down in the environment (see
    // inheritable): trusted only when the descriptor is the folder `folder` itself (its device
    // and inode) and holds the lock exclusively. The variable is removed either way, and the
    // descriptor closed on exec from then on. False when there was no hold to take over.
    bool adoptInherited(const QString& folder);
    // Whether this process was started with a hold in the environment (looked at by
    // takeInheritedDescriptor, before anything else runs).
    static bool wasHandedOne();
    // Takes the variable out of the environment and keeps its descriptor aside (close-on-exec),
    // for adoptInherited later. Call first thing in main(), before anything starts a program.
    static void takeInheritedDescriptor();
    // Lets go of a kept-aside inherited hold without reading anything under it: it is unlocked,
    // so no copy of the descriptor keeps it.
    static void dropInherited();
    // From now on every box of this program first lets go of a kept-aside inherited hold: a box
    // waits for the user, and the station that handed over, or another one, must not wait with
    // it. Call once in main(), after takeInheritedDescriptor.
    static void dropInheritedBeforeAnyBox();

private:
    int m_fd = -1;
    QString m_error;
};
