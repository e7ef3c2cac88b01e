#pragma once
// What the maker-server stand-in answers, apart from the HTTP plumbing: each
// request of the program (version check, firmware list, images and change
// logs, profile upload and download) and the fault switches tests use.
// Thread-safe: the HTTP server calls it from several threads.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rivo::maker {

class ProfileStore;

struct Request {
    std::string method;  // "GET" or "HEAD"
    std::string path;
    // Query parameters, already percent-decoded, in their order.
    std::vector<std::pair<std::string, std::string>> params;
    std::string authorization;  // the Authorization header, if any
    std::string cookie;         // the Cookie header, if any
    std::string accept, userAgent;
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;  // the reply is held back this long before it is sent
};

struct ServerOptions {
    std::string dataFolder;  // holds catalogue/ and profiles.sqlite
    std::string user = "rivomatic";
    std::string password = "kestal";
    // The newest program version the version check knows (major*10+minor
    // as the program counts, and its sub-version).
    int latestVersion = 21;
    int latestSubVersion = 0;
    int slowMs = 6500;  // the delay of the "slow" fault
};

// The fault switches; names as accepted by --fault and /_control.
inline const std::set<std::string> kFaults = {
    "slow",          // every reply held back by slowMs
    "http500",       // every request answered with status 500
    "db-error",      // HEX image request: "DB ERROR"
    "not-found",     // HEX image request: "NOT FOUND"
    "open-error",    // HEX image request: "OPEN ERROR"
    "truncated-hex", // HEX image cut off in the middle of a record
    "upload-error",  // profile upload: "ERROR"
    "upload-garbage",// profile upload: an unexpected word
    "cookie",        // requires the cookie set by the reachability test
    "other-hardware",// firmware list: the entries of every other hardware version instead
    "version-error", // update check: the version query answers 500, the reachability test passes
};

class ServerCore {
public:
    explicit ServerCore(ServerOptions options);
    ~ServerCore();

    // False with a message when the data folder or the database could not
    // be set up.
    bool open(std::string& error);

    Response handle(const Request& request);

    void setFault(const std::string& name, bool on);
    bool fault(const std::string& name) const;

private:
    Response route(const Request& r);
    Response firmwareList(const Request& r);
    Response firmwareImage(const Request& r);
    Response changeLog(const Request& r);
    Response upload(const Request& r);
    Response download(const Request& r);
    Response control(const Request& r);
    bool authorized(const Request& r) const;

    ServerOptions options_;
    std::string catalogueFolder_;
    std::unique_ptr<ProfileStore> store_;
    mutable std::mutex mutex_;
    std::set<std::string> faults_;
    long long requests_ = 0;  // every request but the control ones
};

// Basic authentication header value for a user and password.
std::string basicAuthorization(const std::string& user, const std::string& password);

}  // namespace rivo::maker
