#pragma once
// The control line for tests and demos: a Unix stream socket; each connection
// carries one text line and gets one reply line back, then is closed.
#include "Expected.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

namespace rivo::sim {

class ControlSocket {
public:
    using Handler = std::function<std::string(const std::string& line)>;

    static Expected<std::unique_ptr<ControlSocket>> open(const std::string& path, Handler handler);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Descriptors to watch, and the work to do once poll(2) reported on them.
    void addPollFds(std::vector<pollfd>& fds) const;
    void handle(const std::vector<pollfd>& fds);

private:
    ControlSocket(std::string path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {}
    void accept();
    void serve(int fd, short revents);

    std::string path_;
    Handler handler_;
    int listen_ = -1;
    std::map<int, std::string> clients_;  // fd -> bytes received so far
};

}  // namespace rivo::sim
