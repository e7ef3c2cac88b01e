#include "device/COMPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "device/SerialPorts.h"

namespace rivo::device {

namespace {

using Steady = std::chrono::steady_clock;

// The driver's read total time-out: a read call returns after this long with
// whatever has arrived. Writes give up after the write time-out.
constexpr auto kReadCallTimeout = std::chrono::milliseconds(10);
// One byte on a 9600-baud line, 8N1: start bit, eight data bits, stop bit.
constexpr auto kByteTime = std::chrono::microseconds(1042);
constexpr auto kWriteTimeout = std::chrono::milliseconds(30);
// A read that starts within this many ms after midnight gives up at once, so
// that a wait begun just before midnight ends when the day rolls over.
constexpr std::uint32_t kMidnightGuardMs = 200;

OpenError openErrorOf(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return OpenError::NotFound;
    case EACCES:
    case EPERM: return OpenError::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK: return OpenError::Busy;
    case ENOTTY: return OpenError::NotASerialPort;
    default: return OpenError::Other;
    }
}

// Waits up to `left` for the events; revents, 0 on time-out, -1 on error.
int pollFor(int fd, short events, Steady::duration left) {
    if (left < Steady::duration::zero()) left = Steady::duration::zero();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd pfd{fd, events, 0};
    int r = ::ppoll(&pfd, 1, &ts, nullptr);
    if (r < 0) return errno == EINTR ? 0 : -1;
    return r == 0 ? 0 : pfd.revents;
}

bool configureRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Reads never block in the driver: every wait is a poll with a deadline.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    bool ok = cfsetispeed(&tio, B9600) == 0 && cfsetospeed(&tio, B9600) == 0;
    return tcsetattr(fd, TCSANOW, &tio) == 0 && ok;
}

}  // namespace

COMPort::COMPort(util::TimeOfDay& clock) : clock_(clock) {}

COMPort::~COMPort() {
    while (!open_.empty()) CloseComPort(open_.back().handle);
}

COMPort::Open* COMPort::find(PortHandle handle) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.handle == handle; });
    return it == open_.end() ? nullptr : &*it;
}

int COMPort::fdOf(PortHandle handle) {
    auto* o = find(handle);
    return o ? o->fd : -1;
}

bool COMPort::isOpen(PortHandle handle) const {
    return std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.handle == handle; });
}

bool COMPort::hungUp(PortHandle handle) const {
    return std::find(hungUp_.begin(), hungUp_.end(), handle) != hungUp_.end();
}

PortHandle COMPort::OpenComPort(const std::string& name, OpenError* why) {
    auto fail = [&](OpenError e) {
        if (why) *why = e;
        return kInvalidHandle;
    };
    if (OpenError e = checkSerialDevice(name); e != OpenError::None) return fail(e);
    int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(openErrorOf(errno));
    if (!isatty(fd)) {
        ::close(fd);
        return fail(OpenError::NotASerialPort);
    }
    // Another program holding the port with TIOCEXCL makes open() fail with
    // EBUSY (except for root); flock catches the programs that lock instead,
    // and root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return fail(err == EWOULDBLOCK ? OpenError::Busy : openErrorOf(err));
    }
    ::ioctl(fd, TIOCEXCL);
    // The link's waits are short and meant to the microsecond (the 10 ms
    // quiet read that ends every flush, the reply deadlines); the kernel's
    // default timer slack would let each of them end up to 50 us late. This
    // is the calling thread's setting, and the thread that talks to the
    // device is the one that wants it.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    struct stat st {};
    ::fstat(fd, &st);
    PortHandle h = nextHandle_++;
    open_.push_back({h, fd, name, static_cast<unsigned long>(st.st_rdev)});
    lastOpened_ = h;
    if (why) *why = OpenError::None;
    return h;
}

void COMPort::CloseComPort(PortHandle handle) {
    if (handle == kInvalidHandle) {
        if (lastOpened_ == kInvalidHandle) return;
        handle = lastOpened_;
    }
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.handle == handle; });
    if (it == open_.end()) return;
    // The exclusive flag lives on the terminal, not on our descriptor: when
    // another descriptor keeps the terminal open (a pseudo-terminal's owner),
    // it would outlast us and lock out the next open.
    ::ioctl(it->fd, TIOCNXCL);
    ::flock(it->fd, LOCK_UN);
    ::close(it->fd);
    open_.erase(it);
    if (lastOpened_ == handle) lastOpened_ = kInvalidHandle;
}

void COMPort::hangUp(PortHandle handle) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.handle == handle; });
    if (it == open_.end()) return;
    ::close(it->fd);  // the terminal is gone with its exclusive flag
    open_.erase(it);
    if (lastOpened_ == handle) lastOpened_ = kInvalidHandle;
    hungUp_.push_back(handle);
}

void COMPort::checkStillThere(PortHandle handle) {
    auto* o = find(handle);
    if (!o) return;
    struct stat st {};
    if (::stat(o->path.c_str(), &st) != 0 || static_cast<unsigned long>(st.st_rdev) != o->rdev) hangUp(handle);
}

bool COMPort::SetupComPort(PortHandle handle) {
    int fd = fdOf(handle);
    bool ok = fd >= 0 && configureRaw(fd);
    // Stop a key-code capture left running by a previous program, whatever
    // answers on this port.
    WriteComString(handle, "LQJV");
    return ok;
}

int COMPort::readUntil(PortHandle handle, std::uint8_t* buf, int n, Steady::time_point deadline) {
    int fd = fdOf(handle);
    if (fd < 0 || n <= 0) return -1;
    int got = 0;
    bool hangUpSeen = false;
    auto lost = [&] {
        hangUp(handle);
        return got > 0 ? got : -1;
    };
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, static_cast<std::size_t>(n - got));
        if (r > 0) {
            got += static_cast<int>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN) return lost();  // EIO: the other end is gone
        // With VMIN=0 an empty read is 0, not EAGAIN; after a hang-up it is
        // the end of the line, once the bytes still queued were read.
        if (hangUpSeen) return lost();
        auto left = deadline - Steady::now();
        if (left <= Steady::duration::zero()) break;
        int ev = pollFor(fd, POLLIN, left);
        if (ev < 0 || (ev & POLLNVAL)) return lost();
        hangUpSeen = (ev & (POLLHUP | POLLERR)) != 0;
    }
    return got;
}

int COMPort::readCall(PortHandle handle, std::uint8_t* buf, int n) {
    return readUntil(handle, buf, n, Steady::now() + kReadCallTimeout);
}

bool COMPort::withinByteDeadline(std::uint32_t start, std::uint32_t now) {
    // A clock that went backwards (midnight, or the clock was set) ends the
    // wait instead of stretching it until the old deadline comes round.
    return now >= start && now < start + kByteTimeoutMs && now > kMidnightGuardMs;
}

int COMPort::ReadComReply(PortHandle handle, std::uint8_t* out, int n) {
    n = std::clamp(n, 0, 255);
    std::fill(out, out + n, kNoByte);
    std::uint32_t start = clock_.msSinceMidnight();
    int got = 0;
    bool waited = false;
    // Until the first byte the wait is the byte time-out on the time of
    // day, checked after every read call, the last call cut to what is left
    // of it; once the reply has begun, the rest has its own deadline on the
    // steady clock.
    for (std::uint32_t now = start; got == 0 && n > 0 && withinByteDeadline(start, now);
         now = clock_.msSinceMidnight()) {
        auto left = std::min<Steady::duration>(kReadCallTimeout, std::chrono::milliseconds(start + kByteTimeoutMs - now));
        int r = readUntil(handle, out, n, Steady::now() + left);
        if (r < 0) return 0;
        got = r;
        waited = true;
    }
    // One last look before the byte counts as missing: a program held up
    // between its last read call and the look at the clock (a busy machine)
    // would otherwise lose a reply that came in time.
    if (got == 0 && waited) {
        int r = readUntil(handle, out, n, Steady::now());
        if (r < 0) return 0;
        got = r;
    }
    if (got == 0 || got == n) {
        if (got == 0 && n > 0) checkStillThere(handle);
        return got;
    }
    auto rest = kByteTime * (n - got) + std::chrono::milliseconds(kByteTimeoutMs);
    int r = readUntil(handle, out + got, n - got, Steady::now() + rest);
    if (r > 0) got += r;
    if (got < n && r >= 0) checkStillThere(handle);
    return got;
}

std::uint8_t COMPort::ReadComByte(PortHandle handle) {
    std::uint8_t b = kNoByte;
    ReadComReply(handle, &b, 1);
    return b;
}

std::string COMPort::ReadComBlock(PortHandle handle, int n) {
    n = std::clamp(n, 0, 255);
    std::uint8_t buf[255];
    int r = n > 0 ? readCall(handle, buf, n) : 0;
    if (r <= 0) return {};
    return std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(r));
}

void COMPort::FlushComPort(PortHandle handle) {
    std::uint8_t b;
    while (readCall(handle, &b, 1) == 1) {
    }
}

bool COMPort::WaitForOK(PortHandle handle) {
    // Each byte has its own byte time-out: at 9600 baud the "K" often
    // arrives in a later read call than the "O".
    std::uint8_t b = kNoByte;
    if (ReadComReply(handle, &b, 1) != 1 || b != 'O') return false;
    return ReadComReply(handle, &b, 1) == 1 && b == 'K';
}

void COMPort::write(PortHandle handle, const std::uint8_t* data, std::size_t n) {
    int fd = fdOf(handle);
    if (fd < 0) return;
    auto deadline = Steady::now() + kWriteTimeout;
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd, data + done, n - done);
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN) {
            hangUp(handle);
            return;
        }
        auto left = deadline - Steady::now();
        if (left <= Steady::duration::zero()) return;
        int ev = pollFor(fd, POLLOUT, left);
        if (ev < 0 || (ev & (POLLHUP | POLLERR | POLLNVAL))) {
            hangUp(handle);
            return;
        }
    }
}

void COMPort::WriteComString(PortHandle handle, const std::string& bytes) {
    write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void COMPort::WriteComChar(PortHandle handle, std::uint16_t code) {
    std::uint8_t b = static_cast<std::uint8_t>(code & 0xFF);
    write(handle, &b, 1);
}

void COMPort::WriteComBlock(PortHandle handle, const std::uint8_t* data, int n) {
    if (!data || n <= 0) return;
    write(handle, data, static_cast<std::size_t>(std::min(n, 255)));
}

}  // namespace rivo::device
