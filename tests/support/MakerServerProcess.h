#pragma once
// Starts the maker-server stand-in as a child process on a free loopback port
// with a private data folder, and switches its faults over HTTP.
#include <string>
#include <vector>

#include "SimProcess.h"

namespace rivo::test {

class MakerServerProcess {
public:
    // Extra arguments go after --listen and --data.
    explicit MakerServerProcess(std::vector<std::string> extraArgs = {});
    ~MakerServerProcess();
    MakerServerProcess(const MakerServerProcess&) = delete;
    MakerServerProcess& operator=(const MakerServerProcess&) = delete;

    // "http://127.0.0.1:PORT" (or https://...).
    const std::string& url() const { return url_; }
    const std::string& dataFolder() const { return data_.path(); }
    std::string catalogue() const { return data_.path() + "/catalogue"; }

    // GET /_control?QUERY with the default login; true when it answered "ok".
    bool control(const std::string& query) const;
    // How many requests (control requests aside) it has answered; -1 when
    // it cannot be asked.
    long long requests() const;
    bool setFault(const std::string& name, bool on = true) const {
        return control("fault=" + name + "&on=" + (on ? "1" : "0"));
    }

private:
    TempDir data_;
    std::string url_;
    int pid_ = -1;
};

}  // namespace rivo::test
