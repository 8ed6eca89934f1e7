#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/ProcessMark.h"

class QLockFile;

// Finding a main window by its exact caption across the user's processes: the window holds a
// mark (and, where there is a locks' folder, a lock file) named after its caption while it
// exists; the window "exists" while a live process holds either.
// Make one a child of the window (new WindowCaptionLock(caption, window)) so the lock goes
// with it.
class WindowCaptionLock : public QObject {
    Q_OBJECT
public:
    explicit WindowCaptionLock(const QString& caption, QObject* parent = nullptr);
    ~WindowCaptionLock() override;

    bool isLocked() const;
    void unlock();

    // True when a window with exactly this caption exists in any live process.
    static bool WindowExists(const QString& caption);

private:
    ProcessMark m_mark;
    std::unique_ptr<QLockFile> m_lock;
};
