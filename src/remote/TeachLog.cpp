#include "remote/TeachLog.h"

#include <fstream>

#include "app/TeachLog.h"
#include "util/Clock.h"

namespace rivo::remote {

TeachLog::TeachLog(std::filesystem::path file, Now now) : file_(std::move(file)), now_(std::move(now)) {
    if (!now_) now_ = [] { return util::localNow(); };
}

void TeachLog::line(const std::string& text) {
    if (!enabled_ || file_.empty()) return;
    if (!app::appendLogLine(file_.string(), app::formatLogLine(now_(), text))) return;
    written_ = true;
    if (onWritten) onWritten();
}

void TeachLog::begin() {
    if (!enabled_ || file_.empty()) return;
    { std::ofstream truncate(file_, std::ios::binary | std::ios::trunc); }
    line(kLogStartLine);
}

}  // namespace rivo::remote
