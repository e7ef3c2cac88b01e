#include "util/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivo::util {
namespace {

std::string failure(const std::filesystem::path& target, int err) {
    return "Die Datei \"" + target.string() + "\" konnte nicht gespeichert werden!\n\n" + std::strerror(err);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a path finally names. A symlink is followed, through a chain of
// them, so that the link stays a link and the file it names gets the new
// content (an editor's lircd.conf linked into LIRC's folder); a link to a
// file not yet there names where that file is to be made.
std::optional<std::filesystem::path> finalTarget(const std::filesystem::path& target) {
    std::filesystem::path path = target;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;  // a loop of links
}

// The replacement takes the old file's owner and permissions where it may;
// a new file gets what the umask gives.
void keepOwnerAndMode(int fd, const std::filesystem::path& old) {
    struct stat st {};
    if (::stat(old.c_str(), &st) != 0) return;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);  // after fchown, which may clear set-id bits
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& requested, const std::string& bytes) {
    auto resolved = finalTarget(requested);
    if (!resolved) return failure(requested, ELOOP);
    const std::filesystem::path& target = *resolved;
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL so that a leftover or foreign file of the same name is never reused;
    // mode 0666 lets the umask decide, as for any newly created file.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                         std::to_string(attempt));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failure(requested, errno);
    }
    if (fd < 0) return failure(requested, EEXIST);
    keepOwnerAndMode(fd, target);
    int err = 0;
    if (!writeAll(fd, bytes)) err = errno ? errno : EIO;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return failure(requested, err);
    }
    return std::nullopt;
}

}  // namespace rivo::util
