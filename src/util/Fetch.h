#pragma once
// How a subsystem asks the maker's server for something without knowing the
// HTTP client: it hands a path with its query ("/Rivomatic-USB/...?...",
// already encoded) to a function the application gives it.
#include <functional>
#include <string>

namespace rivo::util {

struct FetchResult {
    // The request completed with a success status; body holds the reply.
    bool ok = false;
    std::string body;
    // When !ok: the text to show the user (transport failure, time-out or
    // HTTP error status).
    std::string error;
};

using Fetch = std::function<FetchResult(const std::string& pathAndQuery)>;

}  // namespace rivo::util

namespace rivo::util {

namespace texts {
inline constexpr const char* kNoInternet = "Es besteht aktuell keine Verbindung zum Internet!";
inline constexpr const char* kServerUnreachable = "Der Server ist momentan nicht erreichbar!";
}  // namespace texts

// What a window or command needs to talk to the maker's server: the request
// itself and the two tests that come before it.
struct ServerAccess {
    Fetch fetch;
    std::function<bool()> connected;  // the computer has a network connection
    std::function<bool()> reachable;  // the server answers the reachability test
};

}  // namespace rivo::util
