/*
 * Reads files under a size limit and a silence limit, returning failures as FileRead values with a
 * message to show. readFileBounded opens without blocking, refuses directories and rejects an
 * oversized regular file by its stated size. It then reads in 64 KiB chunks, polling non-regular
 * sources first so that a silent pipe or device ends with Failure::Silent instead of a hang.
 * readWholeFile wraps it with a fixed limit and drops the message. notARegularFile lets callers
 * reject pipes, devices and sockets before reading.
 */
#include "util/FileRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rivo::util {
namespace {

// Closes the descriptor when it leaves scope, so every early return in readFileBounded releases
// it. Copying is deleted so that one descriptor is never closed twice.
class ReadOnlyFd {
public:
    explicit ReadOnlyFd(int fd) : fd_(fd) {}
    ~ReadOnlyFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFd(const ReadOnlyFd&) = delete;
    ReadOnlyFd& operator=(const ReadOnlyFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string quotedPath(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string quietText(std::chrono::milliseconds d) {
    // Whole seconds are shown in s, anything else in ms: 2000 gives "2 s", 1500 gives "1500 ms".
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

FileRead readFailure(FileRead::Failure failure, std::string message) {
    FileRead r;
    r.failure = failure;
    r.message = std::move(message);
    return r;
}

FileRead unreadableFile(const std::filesystem::path& path, int err) {
    return readFailure(FileRead::Failure::Unreadable,
                  "Die Datei " + quotedPath(path) + " kann nicht gelesen werden: " + std::strerror(err));
}

FileRead tooLargeFile(const std::filesystem::path& path, const FileLimit& limit) {
    return readFailure(FileRead::Failure::TooLarge, "Die Datei " + quotedPath(path) + " ist zu groß für " + limit.what +
                                                   " (mehr als " + sizeText(limit.maxBytes) +
                                                   "); sie wird nicht gelesen.");
}

FileRead silentFile(const std::filesystem::path& path, std::chrono::milliseconds quiet) {
    return readFailure(FileRead::Failure::Silent, "Aus " + quotedPath(path) + " sind " + quietText(quiet) +
                                                 " lang keine Daten gekommen; die Datei wird nicht gelesen.");
}

}  // namespace

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    // Only exact multiples get a larger unit: 2048 gives "2 KB", 1536 gives "1536 Bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KB";
    return std::to_string(bytes) + " Bytes";
}

FileRead readFileBounded(const std::filesystem::path& path, const FileLimit& limit,
                         std::chrono::milliseconds quietLimit) {
    // Non-blocking, so that opening a FIFO nobody writes to does not hang;
    // no controlling terminal from a terminal device named by mistake.
    ReadOnlyFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0) return unreadableFile(path, errno);
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) return unreadableFile(path, errno);
    // Opening a directory read-only succeeds, so it is caught here and reported as EISDIR.
    if (S_ISDIR(st.st_mode)) return unreadableFile(path, EISDIR);
    const bool regular = S_ISREG(st.st_mode);
    // A regular file says its size: one too large is refused unread.
    if (regular && static_cast<std::uintmax_t>(st.st_size) > limit.maxBytes) return tooLargeFile(path, limit);

    FileRead r;
    if (regular) r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        // Pipes, FIFOs and devices deliver when they like; wait for them
        // only so long.
        if (!regular) {
            pollfd p{file.fd(), POLLIN, 0};
            // Waits at most quietLimit for data; 0 ready means the source stayed silent for that
            // whole time.
            int ready = ::poll(&p, 1, static_cast<int>(quietLimit.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return unreadableFile(path, errno);
            if (ready == 0) return silentFile(path, quietLimit);
        }
        // One byte beyond the limit is enough to know the file is too large
        // (a regular file may have grown since its size was asked).
        std::size_t want = std::min(sizeof buffer, limit.maxBytes + 1 - r.bytes.size());
        // want never reaches 0, because after each append the size is at most maxBytes. With
        // maxBytes 100, a first read may return 101 bytes, and the check below then fails with
        // TooLarge.
        ssize_t n = ::read(file.fd(), buffer, want);
        // EAGAIN from the non-blocking descriptor means nothing was there after all; the loop
        // tries again, polling first for a non-regular source.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return unreadableFile(path, errno);
        if (n == 0) break;
        r.bytes.append(buffer, static_cast<std::size_t>(n));
        if (r.bytes.size() > limit.maxBytes) return tooLargeFile(path, limit);
    }
    return r;
}

std::optional<std::string> notARegularFile(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    // A status error, a missing path, a directory or a regular file yields no message, and the
    // read itself handles those cases. fs::status follows symlinks, so a link is judged by what it
    // names.
    if (ec || type == fs::file_type::regular || type == fs::file_type::directory ||
        type == fs::file_type::not_found)
        return std::nullopt;
    const char* kind = type == fs::file_type::fifo                                              ? "eine Pipe (FIFO)"
                       : type == fs::file_type::character || type == fs::file_type::block ? "ein Gerät"
                       : type == fs::file_type::socket                                      ? "ein Socket"
                                                                                            : "etwas anderes";
    return "Die Datei " + quotedPath(path) + " ist keine gewöhnliche Datei, sondern " + kind +
           "; sie wird nicht gelesen.";
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    // 64u << 20 is 64 MiB.
    auto r = readFileBounded(path, {64u << 20, "eine Datei"});
    if (!r.ok()) return std::nullopt;
    return std::move(r.bytes);
}

}  // namespace rivo::util
