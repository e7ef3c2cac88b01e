/*
 * Serves the control line over a Unix stream socket. open() binds and listens; the caller adds the
 * descriptors from addPollFds() to its poll(2) set and passes the results to handle(), which
 * accepts new connections or reads from known ones. clients_ holds each connection's unread bytes
 * until a full line arrives. The line goes to the handler, its reply is written back and the
 * connection is closed, so each connection carries one request.
 */
#include "ControlSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace rivo::sim {

namespace {
// A client that sends more than this without a line break is dropped.
constexpr std::size_t kMaxLine = 64 * 1024;
// A reply (the state can be long) goes out whole unless the client stalls.
void writeReply(int fd, const std::string& reply) {
    // The client was accepted non-blocking. It is switched to blocking with a one-second send
    // timeout, so a long reply is written in full, while a client that stops reading holds things
    // up for about a second per write before the rest is dropped.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::size_t done = 0;
    while (done < reply.size()) {
        ssize_t n = ::write(fd, reply.data() + done, reply.size() - done);
        // A failed write, including one that timed out, abandons the rest of the reply; the caller
        // closes the connection in any case.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

Expected<std::unique_ptr<ControlSocket>> ControlSocket::open(const std::string& path,
                                                                                Handler handler) {
    std::unique_ptr<ControlSocket> s(new ControlSocket(path, std::move(handler)));
    sockaddr_un addr{};
    // sun_path must also hold the terminating NUL that the memcpy below copies, hence the >= test.
    if (path.size() >= sizeof addr.sun_path) return Unexpected("control socket path is too long: " + path);
    struct stat st{};
    // lstat judges a symbolic link itself, not its target. Only a socket left at the path, as by
    // an earlier run, is removed; anything else makes open fail.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return Unexpected(path + " exists and is not a socket; not replacing it");
        ::unlink(path.c_str());
    }
    // Non-blocking, so accept() can loop until no connection is pending.
    s->listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s->listen_ < 0) return Unexpected(std::string("socket: ") + std::strerror(errno));
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::bind(s->listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s->listen_, 16) != 0)
        return Unexpected("cannot listen on " + path + ": " + std::strerror(errno));
    return s;
}

ControlSocket::~ControlSocket() {
    for (auto& [fd, _] : clients_) ::close(fd);
    // The path is unlinked only when a listening descriptor was created.
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink(path_.c_str());
    }
}

void ControlSocket::addPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listen_, POLLIN, 0});
    for (const auto& [fd, _] : clients_) fds.push_back({fd, POLLIN, 0});
}

void ControlSocket::handle(const std::vector<pollfd>& fds) {
    for (const pollfd& p : fds) {
        // Any reported event, POLLHUP or POLLERR included, leads to a read. That read then sees
        // end of file or the error and closes the client.
        if (p.revents == 0) continue;
        // Descriptors that are neither the listener nor in clients_ are passed over, so one poll
        // set can be shared with other descriptors.
        if (p.fd == listen_)
            accept();
        else if (clients_.contains(p.fd))
            serve(p.fd, p.revents);
    }
}

void ControlSocket::accept() {
    for (;;) {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Inserts an empty buffer for the new client.
        clients_[fd];
    }
}

void ControlSocket::serve(int fd, short) {
    std::string& buf = clients_[fd];
    char chunk[1024];
    ssize_t n;
    bool closed = false;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) buf.append(chunk, static_cast<std::size_t>(n));
    // End of file or a real error marks the client closed; EAGAIN only means nothing more is
    // available yet.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;

    auto nl = buf.find('\n');
    if (nl == std::string::npos && closed && !buf.empty()) nl = buf.size();  // last line without a break
    if (nl != std::string::npos) {
        std::string line = buf.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first line is answered. The client is closed after its reply, so any bytes
        // after that line are discarded.
        std::string reply = handler_(line) + "\n";
        writeReply(fd, reply);
        closed = true;
    } else if (buf.size() > kMaxLine) {
        closed = true;
    }
    if (closed) {
        ::close(fd);
        clients_.erase(fd);
    }
}

}  // namespace rivo::sim
