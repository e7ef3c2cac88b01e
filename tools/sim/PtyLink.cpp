/*
 * Sets up the simulator's serial port. open() creates a pseudo-terminal, opens its slave itself in
 * raw 9600-baud mode, watches the slave device for close events with inotify, and points the given
 * path at the slave through a symbolic link. The caller polls watchFd() and calls onSlaveClosed()
 * when it becomes readable. The destructor removes the link only if it still points at this slave,
 * and closes the master before the slave.
 */
#include "PtyLink.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rivo::sim {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Replaces a link left behind by an earlier run, but never a real file.
Expected<void> placeLink(const std::string& target, const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a symbolic link is replaced; lstat looks at the link itself rather than its target.
        if (!S_ISLNK(st.st_mode)) return Unexpected(path + " exists and is not a link; not replacing it");
        if (::unlink(path.c_str()) != 0) return Unexpected(errnoText("cannot remove old link " + path));
    }
    if (::symlink(target.c_str(), path.c_str()) != 0) return Unexpected(errnoText("cannot create link " + path));
    return {};
}

}  // namespace

Expected<std::unique_ptr<PtyLink>> PtyLink::open(const std::string& linkPath) {
    std::unique_ptr<PtyLink> link(new PtyLink());
    // Every descriptor here is opened close-on-exec and non-blocking. O_NOCTTY keeps the terminal
    // from becoming this process's controlling terminal.
    link->master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (link->master_ < 0) return Unexpected(errnoText("cannot open a pseudo-terminal"));
    if (::grantpt(link->master_) != 0 || ::unlockpt(link->master_) != 0)
        return Unexpected(errnoText("cannot unlock the pseudo-terminal"));
    char name[128];
    if (::ptsname_r(link->master_, name, sizeof name) != 0) return Unexpected(errnoText("ptsname"));
    link->slaveName_ = name;
    link->slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (link->slave_ < 0) return Unexpected(errnoText("cannot open " + link->slaveName_));

    termios tio{};
    if (::tcgetattr(link->slave_, &tio) != 0) return Unexpected(errnoText("tcgetattr"));
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    // After cfmakeraw turned off echo, line editing and character translation, CLOCAL ignores
    // modem status lines and CREAD enables receiving.
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(link->slave_, TCSANOW, &tio) != 0) return Unexpected(errnoText("tcsetattr"));

    link->watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (link->watch_ < 0) return Unexpected(errnoText("inotify"));
    // Both kinds of close are watched, so a program that opened the port read-only is noticed as
    // well.
    if (::inotify_add_watch(link->watch_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0)
        return Unexpected(errnoText("cannot watch " + link->slaveName_));

    if (auto placed = placeLink(link->slaveName_, linkPath); !placed) return Unexpected(placed.error());
    // Set only once the link exists. An open that fails earlier destroys the half-built object,
    // and its destructor then closes what was opened but unlinks nothing.
    link->linkPath_ = linkPath;
    return link;
}

PtyLink::~PtyLink() {
    if (!linkPath_.empty()) {
        // Only remove the link if it is still ours.
        char target[256];
        // readlink adds no terminator; the returned length bounds the comparison with the slave's
        // name.
        ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slaveName_) ::unlink(linkPath_.c_str());
    }
    if (watch_ >= 0) ::close(watch_);
    // Master first: every program still holding the slave sees the hang-up.
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtyLink::onSlaveClosed() {
    alignas(inotify_event) char buf[4096];
    // Reads until the non-blocking descriptor is empty, so poll stops reporting the watch as
    // readable; TIOCNXCL then clears exclusive mode on the slave.
    while (::read(watch_, buf, sizeof buf) > 0) {
    }
    ::ioctl(slave_, TIOCNXCL);
}

}  // namespace rivo::sim
