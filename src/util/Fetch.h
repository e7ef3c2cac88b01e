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
