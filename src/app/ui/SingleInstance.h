#pragma once
// One running program per user: a lock file in the application data folder.
// A lock left behind by a crashed run is taken over (its process is gone).
#include <QLockFile>
#include <memory>
#include <string>

namespace rivo::ui {

class SingleInstance {
public:
    enum class Result { Acquired, AlreadyRunning, NoFolder };
    // Tries to take the lock in the given folder (created when missing).
    Result acquire(const std::string& appDataFolder);
    bool held() const { return lock_ && lock_->isLocked(); }

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace rivo::ui
