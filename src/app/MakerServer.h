#pragma once
// The client for the maker's web server: version check, firmware downloads
// and profile exchange all go through one instance, with the same headers,
// Basic authentication and cookies for every request.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "util/Fetch.h"

namespace rivo::app {

inline constexpr const char* kDefaultServerUrl = "http://www.brovi.de";
inline constexpr const char* kDefaultServerUser = "rivomatic";
inline constexpr const char* kDefaultServerPassword = "kestal";

struct ServerSettings {
    // Scheme, host and optional port, no trailing slash ("http://host:8080");
    // https:// works too and is verified against the system's certificates
    // (or caFile when set).
    std::string url = kDefaultServerUrl;
    std::string user = kDefaultServerUser;
    std::string password = kDefaultServerPassword;
    // A PEM file of extra trusted certificates (a server with its own CA).
    std::string caFile;
};

struct HttpReply {
    bool ok = false;       // completed with a status below 400
    long status = 0;       // 0 when no answer came
    std::string body;
    std::string error;     // what to show when !ok
    bool timedOut = false;
};

inline constexpr const char* kAcceptHeader = "text/html, */*";
inline constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

class MakerServerClient {
public:
    explicit MakerServerClient(ServerSettings settings = {});
    ~MakerServerClient();
    MakerServerClient(const MakerServerClient&) = delete;
    MakerServerClient& operator=(const MakerServerClient&) = delete;

    const ServerSettings& settings() const { return settings_; }
    // Drops the cookies when the server changes.
    void setSettings(ServerSettings settings);

    // Called every few milliseconds while a request is under way, so that a
    // window can keep painting; the request itself runs on the calling
    // thread.
    void setPump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Told when a request starts (true) and ends (false), e.g. for a busy
    // cursor.
    void setActivityHook(std::function<void(bool running)> hook) { activity_ = std::move(hook); }

    // The read time-out: the longest silence from the server before the
    // request is given up (also the limit for connecting).
    void setReadTimeout(std::chrono::milliseconds t) { readTimeout_ = t; }
    std::chrono::milliseconds readTimeout() const { return readTimeout_; }
    // The time-outs of normal requests and of the reachability test.
    void setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds reachability);

    // pathAndQuery starts with "/" and is sent as it is (encode it first).
    HttpReply get(const std::string& pathAndQuery);
    HttpReply head(const std::string& pathAndQuery);

    // True while a request runs; a second request meanwhile (from a pumped
    // event) is refused rather than nested.
    bool busy() const { return busy_; }

    // HEAD "/Rivomatic-USB/check_connection.php" with the short time-out;
    // any failure is false.
    bool IsHostReachable();
    // The operating system has a network connection: a non-loopback
    // interface that is up with an address. A server on a loopback address
    // needs none, so then this is true.
    bool IsConnectedToInternet() const;
    // Replaces the system's connection state (tests of the offline case).
    void setNetworkCheck(std::function<bool()> check) { networkCheck_ = std::move(check); }

    // The three as the subsystems take them.
    util::ServerAccess access();

    // The full address of a path on the configured server.
    std::string urlOf(const std::string& pathAndQuery) const;

    // GET through this client as the subsystems' fetch function.
    util::Fetch fetcher();

private:
    HttpReply perform(const std::string& pathAndQuery, bool headOnly);

    ServerSettings settings_;
    std::function<void()> pump_;
    std::function<bool()> networkCheck_;
    std::function<void(bool)> activity_;
    std::chrono::milliseconds readTimeout_{5000};
    std::chrono::milliseconds normalTimeout_{5000};
    std::chrono::milliseconds reachTimeout_{1000};
    bool busy_ = false;
    struct Curl;
    std::unique_ptr<Curl> curl_;
};

// The server part of the settings file ("Server", "ServerUser",
// "ServerPassword", "ServerCAFile"), with the defaults for missing keys.
ServerSettings serverSettingsFrom(const std::string& settingsFile);

// The host of a URL is a loopback address ("localhost", 127.x.x.x, ::1).
bool isLoopbackUrl(const std::string& url);
// A non-loopback interface that is up with an address.
bool systemHasNetworkConnection();

}  // namespace rivo::app
