#pragma once
// Only one window of the program runs at a time: a lock on a file in the user's runtime folder.
// The lock goes with the process, so a program that died leaves nothing stale behind.
#include <QString>

namespace sorrelbin {

class InstanceLock {
public:
    // Tries to take the lock at once; never waits.
    explicit InstanceLock(const QString& path = defaultPath());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another instance holds the lock. A lock file that cannot be made at all does
    // not keep the program from running.
    bool acquired() const { return acquired_; }

    // $XDG_RUNTIME_DIR/sorrelbin.lock, else a per-user file in the temporary folder.
    static QString defaultPath();

private:
    int fd_ = -1;
    bool acquired_ = false;
};

} // namespace sorrelbin
