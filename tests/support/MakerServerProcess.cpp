#include "MakerServerProcess.h"

#include <sys/resource.h>

#include <stdexcept>

#include "app/MakerServer.h"

namespace rivo::test {

MakerServerProcess::MakerServerProcess(std::vector<std::string> extraArgs) {
    std::vector<std::string> argv = {RIVO_MAKER_SERVER_PATH, "--listen", "127.0.0.1:0", "--data", data_.path()};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::string line;
    pid_ = spawnUntilReady(argv, line);
    if (line.rfind("ready ", 0) != 0) {
        endChild(pid_);
        throw std::runtime_error("maker-server stand-in did not start: '" + line + "'");
    }
    // A server on another machine in truth: as the receiver's stand-in, it
    // does not wait behind the tests on a busy machine (where allowed).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), -10);
    url_ = line.substr(6);
}

MakerServerProcess::~MakerServerProcess() { endChild(pid_); }

bool MakerServerProcess::control(const std::string& query) const {
    app::ServerSettings s;
    s.url = url_;
    app::MakerServerClient client(s);
    auto r = client.get("/_control?" + query);
    return r.ok && r.body == "ok";
}

long long MakerServerProcess::requests() const {
    app::ServerSettings s;
    s.url = url_;
    app::MakerServerClient client(s);
    auto r = client.get("/_control?requests=1");
    return r.ok && !r.body.empty() ? std::stoll(r.body) : -1;
}

}  // namespace rivo::test
