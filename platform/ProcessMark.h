#pragma once

#include <QString>

// A lock of the running user's held in the process itself, not at a place on disk: an unnamed
// memory file named after the lock, which every process of the user finds through /proc. So no
// change to the home, its cache or the host name while a program runs parts the user's copies,
// no other user can make or remove one in the user's name (a mark counts only in a process of
// the user's, made by the user), and it goes with the process, however it ends.
//
// Two processes taking one at the same moment: each stamps its mark with the time after making
// it and looks at the others afterwards; the earlier stamp wins. A mark still being stamped is
// waited for a moment, or counted as earlier.
class ProcessMark {
public:
    enum class Outcome { Taken, HeldByAnother, Failed };

    // `name`: letters, digits and '-' only.
    explicit ProcessMark(QString name);
    ~ProcessMark();
    ProcessMark(const ProcessMark&) = delete;
    ProcessMark& operator=(const ProcessMark&) = delete;

    // Takes the mark unless another process of the user (or another mark of this one) holds it
    // or takes it first. Failed: no mark can be made, or the processes cannot be looked at
    // (error() says why).
    Outcome take();
    bool isTaken() const { return m_fd >= 0; }
    void release();
    int error() const { return m_error; }

    // Whether any process of the user, this one included, holds a mark of that name.
    static bool isHeld(const QString& name);

private:
    QString m_name;
    int m_fd = -1;
    int m_error = 0;
};
