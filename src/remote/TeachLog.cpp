#include "remote/TeachLog.h"

#include <cstdio>
#include <fstream>

#include "util/Clock.h"

namespace rivo::remote {

std::string formatLogLine(const std::tm& when, const std::string& text) {
    if (text == "\r") return text;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", when.tm_mday, when.tm_mon + 1,
                  when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    return std::string(stamp) + "  " + text;
}

TeachLog::TeachLog(std::filesystem::path file, Now now) : file_(std::move(file)), now_(std::move(now)) {
    if (!now_) now_ = [] { return util::localNow(); };
}

void TeachLog::line(const std::string& text) {
    if (!enabled_ || file_.empty()) return;
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    if (!out) return;
    out << formatLogLine(now_(), text) << "\r\n";
    out.close();
    if (!out) return;
    written_ = true;
    if (onWritten) onWritten();
}

void TeachLog::begin() {
    if (!enabled_ || file_.empty()) return;
    { std::ofstream truncate(file_, std::ios::binary | std::ios::trunc); }
    line(kLogStartLine);
}

}  // namespace rivo::remote
