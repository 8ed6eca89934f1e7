#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;

// Finding a main window by its exact caption across processes: the window holds a lock named
// after its caption while it exists; the window "exists" while a live process holds that lock.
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
    std::unique_ptr<QLockFile> m_lock;
};
