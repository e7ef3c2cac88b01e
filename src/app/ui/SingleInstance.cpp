#include "app/ui/SingleInstance.h"

#include <QString>

#include "app/AppPaths.h"

namespace rivo::ui {

SingleInstance::Result SingleInstance::acquire(const std::string& appDataFolder) {
    if (!app::ensureAppDataFolder(appDataFolder)) return Result::NoFolder;
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(appDataFolder + "/Rivomatic_USB.lock"));
    // Never stale by age: a run may last for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return Result::Acquired;
    lock_.reset();
    return Result::AlreadyRunning;
}

}  // namespace rivo::ui
