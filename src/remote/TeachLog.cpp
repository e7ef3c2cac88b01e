/*
 * Writes the teach-in log and copies it out. write stamps each line with the injected clock
 * through formatLogLine, appends it with appendLogLine, then sets written_ and calls onWritten.
 * begin empties the file before its start line. exportLog reads the log with a size bound and
 * writes it to a new file that it never overwrites.
 */
#include "remote/TeachLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "util/Clock.h"
#include "util/FileRead.h"

namespace rivo::remote {

namespace {

// One ::write may take only part of the buffer, so the loop resumes at the offset done; a result
// of zero or below ends it with false.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TeachLog::TeachLog(std::filesystem::path file, Now now) : file_(std::move(file)), now_(std::move(now)) {
    // An empty Now falls back to util::localNow, so callers may pass none.
    if (!now_) now_ = [] { return util::localNow(); };
}

bool TeachLog::write(const std::string& text) {
    // Off or without a file, nothing is appended and written_ stays false, so export is not
    // offered.
    if (!enabled_ || file_.empty()) return false;
    if (!appendLogLine(file_, formatLogLine(now_(), text))) return false;
    written_ = true;
    if (onWritten) onWritten();
    return true;
}

void TeachLog::begin() {
    if (!enabled_ || file_.empty()) return;
    { std::ofstream truncate(file_, std::ios::binary | std::ios::trunc); }
    write(kLogStartLine);
}

void TeachLog::reset() {
    enabled_ = false;
    written_ = false;
}

std::string formatLogLine(const std::tm& when, const std::string& text) {
    // "\r" is returned unstamped; appendLogLine then adds CR LF, so the file gets "\r\r\n".
    if (text == "\r") return text;
    char stamp[32];
    // The pattern yields 19 characters, e.g. "13.12.2026 00:40:54", well within the 32-byte
    // buffer.
    std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S", &when);
    return std::string(stamp) + "  " + text;
}

bool appendLogLine(const std::filesystem::path& path, const std::string& formatted) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << formatted << "\r\n";
    out.close();
    // Checked after close(), so a failed flush also reports false.
    return static_cast<bool>(out);
}

std::filesystem::path logFilePath(const std::string& appDataFolder) {
    return std::filesystem::path(appDataFolder) / kLogFileName;
}

LogExport exportLog(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A FIFO would hold the window until it speaks.
    if (auto refused = util::notARegularFile(from)) return {false, *refused};
    auto read = util::readFileBounded(from, {kLogExportLimit, "ein Logfile"});
    if (!read.ok()) return {false, read.messageOr({})};
    // O_EXCL makes "never overwrite" hold even if the file appears meanwhile.
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // When open fails (for example, the target exists), the result is copied false with an empty
    // refusal.
    if (fd < 0) return {};
    bool ok = writeAll(fd, read.bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // A failed write, fsync or close removes the partial target.
    if (!ok) ::unlink(to.c_str());
    return {ok, {}};
}

}  // namespace rivo::remote
