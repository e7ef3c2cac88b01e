/*
 * Appends time-stamped lines to the teach-in log and copies that log to a new file. WriteToLogFile
 * opens, appends and closes the file for each line, so nothing stays open between lines. exportLog
 * reads the whole source into memory, then writes it with POSIX calls so that an existing target
 * is refused.
 */
#include "app/TeachLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "util/Clock.h"

namespace rivo::app {

namespace {
std::string timeStamp() {
    std::tm t = util::localNow();
    char buf[32];
    // Produces a time such as "13.12.2026 00:40:54".
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &t);
    return buf;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A zero or negative return ends the loop as a failure instead of spinning.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool TeachLog::WriteToLogFile(const std::string& line) {
    if (!LogEnabled || LogFileName.empty()) return false;
    std::ofstream out(LogFileName, std::ios::binary | std::ios::app);
    if (!out) return false;
    if (line == "\r")
        out << line;
    else
        out << timeStamp() << "  " << line;
    out << "\r\n";
    out.close();
    // The check follows close() so that a failed final flush also counts as not written.
    if (!out) return false;
    // The export flag and the callback follow only a line that fully reached the file.
    exportAvailable_ = true;
    if (onWritten) onWritten();
    return true;
}

void TeachLog::reset() {
    LogEnabled = false;
    exportAvailable_ = false;
}

std::string logFilePath(const std::string& appDataFolder) { return appDataFolder + "/LearnRemote_Log.txt"; }

bool exportLog(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // O_EXCL makes "never overwrite" hold even if the file appears meanwhile.
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // close() runs even when the write failed; its failure also fails the export.
    ok = (::close(fd) == 0) && ok;
    // Only a file that this call created can be removed here, because O_EXCL refused any earlier
    // one.
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace rivo::app
