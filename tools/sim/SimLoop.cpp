#include "SimLoop.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rivo::sim {

namespace {
// What the stand-in holds back for a program that does not read; a real
// device's buffer is far smaller.
constexpr std::size_t kMaxPendingOutput = 64 * 1024;
}  // namespace

SimLoop::SimLoop(LoopOptions options, Receiver& rx)
    : options_(std::move(options)), rx_(rx), random_(options_.seed) {}

SimLoop::~SimLoop() {
    saveIfChanged();
    control_.reset();
    link_.reset();
    if (signals_ >= 0) ::close(signals_);
}

Expected<void> SimLoop::start() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    if (::sigprocmask(SIG_BLOCK, &mask, nullptr) != 0) return Unexpected("cannot block signals");
    signals_ = ::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals_ < 0) return Unexpected(std::string("signalfd: ") + std::strerror(errno));
    ::signal(SIGPIPE, SIG_IGN);
    // A byte on the line is due at its moment; the kernel's default timer
    // slack (50 us) would let every wake-up of the loop come that much late,
    // which a UART never is.
    if (options_.wireSpeed) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    auto link = PtyLink::open(options_.linkPath);
    if (!link) return Unexpected(link.error());
    link_ = std::move(*link);
    if (!options_.controlPath.empty()) {
        auto control = ControlSocket::open(options_.controlPath,
                                           [this](const std::string& line) { return runControl(line, rx_, *this); });
        if (!control) return Unexpected(control.error());
        control_ = std::move(*control);
    }
    rx_.changed();  // the state file exists from the first moment on
    saveIfChanged();
    return {};
}

std::string SimLoop::unplug() {
    if (!link_) return "already unplugged";
    link_.reset();
    rx_.powerCycle();
    in_.clear();
    out_.clear();
    outBlocked_ = false;
    return {};
}

std::string SimLoop::replug() {
    if (link_) return "already plugged in";
    auto link = PtyLink::open(options_.linkPath);
    if (!link) return link.error();
    link_ = std::move(*link);
    return {};
}

void SimLoop::readLink(TimePoint now) {
    if (!link_) return;
    std::uint8_t buf[512];
    ssize_t n;
    while ((n = ::read(link_->masterFd(), buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            TimePoint due = now;
            if (options_.wireSpeed) {
                due = std::max(now, lastInDue_) + std::chrono::duration_cast<SimClock::duration>(kByteTime);
                lastInDue_ = due;
            }
            in_.emplace_back(due, buf[i]);
        }
    }
}

void SimLoop::deliverInput(TimePoint now) {
    while (!in_.empty() && in_.front().first <= now) {
        // Bytes that arrived together are handed over together, each group
        // stamped with its own arrival time.
        TimePoint stamp = in_.front().first;
        std::vector<std::uint8_t> bytes;
        while (!in_.empty() && in_.front().first == stamp) {
            bytes.push_back(in_.front().second);
            in_.pop_front();
        }
        rx_.receive(bytes, stamp);
        // The device answers from the moment the command's last byte was in,
        // not from whenever this loop came round to it.
        queueOutput(stamp);
    }
}

SimClock::duration SimLoop::processingTime() {
    double ms = options_.replyDelayMs;
    if (options_.replyJitterMs > 0) ms += std::uniform_real_distribution<double>(0, options_.replyJitterMs)(random_);
    return std::chrono::duration_cast<SimClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

void SimLoop::queueOutput(TimePoint from) {
    std::string bytes = rx_.takeOutput();
    if (!link_ || bytes.empty()) return;  // nobody to hear it
    // What the device produced at once (one reply, one acknowledgement)
    // leaves it after one processing time.
    TimePoint now = from + processingTime();
    for (char c : bytes) {
        if (out_.size() >= kMaxPendingOutput) break;
        TimePoint due = now;
        if (options_.wireSpeed) {
            due = std::max(now, lastOutDue_) + std::chrono::duration_cast<SimClock::duration>(kByteTime);
            lastOutDue_ = due;
        }
        out_.emplace_back(due, static_cast<std::uint8_t>(c));
    }
}

void SimLoop::writeLink(TimePoint now) {
    if (!link_) return;
    std::vector<std::uint8_t> ready;
    for (const auto& [due, b] : out_) {
        if (due > now) break;
        ready.push_back(b);
    }
    if (ready.empty()) return;
    ssize_t n = ::write(link_->masterFd(), ready.data(), ready.size());
    if (n < 0) {
        outBlocked_ = errno == EAGAIN || errno == EWOULDBLOCK;
        return;
    }
    outBlocked_ = static_cast<std::size_t>(n) < ready.size();
    out_.erase(out_.begin(), out_.begin() + n);
}

void SimLoop::saveIfChanged() {
    if (!rx_.takeDirty() || options_.statePath.empty()) return;
    auto saved = saveState(rx_.state(), options_.statePath);
    if (!saved && !saveFailed_) std::fprintf(stderr, "rivomatic-sim: %s\n", saved.error().c_str());
    saveFailed_ = !saved;
}

int SimLoop::timeoutFor(TimePoint now, timespec& ts) const {
    std::optional<TimePoint> next = rx_.nextDeadline(now);
    auto consider = [&](TimePoint t) {
        if (!next || t < *next) next = t;
    };
    if (!in_.empty()) consider(in_.front().first);
    if (!out_.empty() && !outBlocked_) consider(out_.front().first);
    if (!next) return -1;
    auto wait = std::max(SimClock::duration::zero(), *next - now);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return 0;
}

int SimLoop::run() {
    for (;;) {
        TimePoint now = SimClock::now();
        deliverInput(now);
        if (rx_.takeUnplugRequest()) unplug();
        rx_.tick(now);
        queueOutput(now);
        writeLink(now);
        // Saving the state (program memory included) takes milliseconds; it
        // waits until no byte is on its way, so that it never holds back a
        // reply the program is waiting for.
        if (in_.empty() && out_.empty()) saveIfChanged();

        std::vector<pollfd> fds;
        fds.push_back({signals_, POLLIN, 0});
        if (link_) {
            fds.push_back({link_->masterFd(), static_cast<short>(POLLIN | (outBlocked_ ? POLLOUT : 0)), 0});
            fds.push_back({link_->watchFd(), POLLIN, 0});
        }
        if (control_) control_->addPollFds(fds);
        timespec ts{};
        int timeout = timeoutFor(now, ts);
        int r = ::ppoll(fds.data(), fds.size(), timeout < 0 ? nullptr : &ts, nullptr);
        if (r < 0 && errno != EINTR) {
            std::perror("rivomatic-sim: poll");
            return 1;
        }
        if (r <= 0) continue;
        if (fds[0].revents & POLLIN) return 0;
        now = SimClock::now();
        if (link_) {
            if (fds[1].revents & POLLOUT) outBlocked_ = false;
            if (fds[1].revents & POLLIN) readLink(now);
            if (fds[2].revents & POLLIN) link_->onSlaveClosed();
        }
        if (control_) control_->handle(fds);
    }
}

}  // namespace rivo::sim
