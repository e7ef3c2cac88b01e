#pragma once
// The desktop program's one client for the maker's server. While a request
// runs the windows keep painting (user input waits until it is over, so no
// second request can start) and the cursor shows that the program is busy.
#include <memory>

#include "app/MakerServer.h"
#include "util/Fetch.h"

namespace rivo::ui {

class ServerSession {
public:
    // The address, login and certificate file from the settings file of
    // the application data folder.
    ServerSession();
    explicit ServerSession(app::ServerSettings settings);

    app::MakerServerClient& client() { return client_; }
    util::ServerAccess access() { return client_.access(); }

private:
    void hookUp();
    app::MakerServerClient client_;
};

}  // namespace rivo::ui
