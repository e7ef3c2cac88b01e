#pragma once
// The maker's server for a terminal command: the address, login and
// certificate file from the settings file, the address overridden by
// --server.
#include "app/MakerServer.h"
#include "cli/Commands.h"

namespace rivo::cli {

namespace exitcode {
inline constexpr int ServerUnavailable = 13;  // no connection, not reachable, or the request failed
inline constexpr int ServerRefused = 14;      // the server's answer is an error or cannot be used
}  // namespace exitcode

app::ServerSettings serverSettings(const GlobalOptions& options);

}  // namespace rivo::cli
