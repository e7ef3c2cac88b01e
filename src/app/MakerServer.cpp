/*
 * Talks HTTP to a configured server through libcurl, one request at a time, on the calling thread.
 * perform drives a single reused easy handle through a multi handle. That lets it poll in short
 * steps, call a pump callback between them, and give up when no data has arrived within the read
 * timeout. get and head wrap perform, fetcher and access adapt it to the util fetch interfaces,
 * and the reachability check swaps in a shorter timeout. Free helpers read the server settings
 * from the INI file and judge local network state.
 */
#include "app/MakerServer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "app/IniFile.h"
#include "util/Text.h"

namespace rivo::app {

namespace {

using Clock = std::chrono::steady_clock;

void globalInit() {
    static std::once_flag once;
    // curl_global_init must run once before any handle exists; call_once ensures this even when
    // clients are created from several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::string statusLine;
    Clock::time_point lastActivity = Clock::now();
};

// libcurl treats a return of fewer than size*n bytes as an error and aborts, so the full count is
// returned; each chunk also resets the inactivity clock.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.append(data, size * n);
    t->lastActivity = Clock::now();
    return size * n;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * n);
    // Each response of a redirect chain or a 100-continue starts anew.
    if (line.rfind("HTTP/", 0) == 0) t->statusLine = util::trim(line);
    t->lastActivity = Clock::now();
    return size * n;
}

std::string hostOf(const std::string& url) {
    std::string rest = url;
    if (auto p = rest.find("://"); p != std::string::npos) rest = rest.substr(p + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

}  // namespace

struct MakerServerClient::Curl {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Curl() {
        globalInit();
        easy = curl_easy_init();
        multi = curl_multi_init();
    }
    ~Curl() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

MakerServerClient::MakerServerClient(ServerSettings settings)
    : settings_(std::move(settings)), curl_(std::make_unique<Curl>()) {}

MakerServerClient::~MakerServerClient() = default;

void MakerServerClient::setSettings(ServerSettings settings) {
    settings_ = std::move(settings);
    // A new handle forgets the cookies of the previous server.
    curl_ = std::make_unique<Curl>();
}

void MakerServerClient::setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds reachability) {
    normalTimeout_ = normal;
    reachTimeout_ = reachability;
    readTimeout_ = normal;
}

std::string MakerServerClient::urlOf(const std::string& pathAndQuery) const {
    std::string base = settings_.url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + pathAndQuery;
}

HttpReply MakerServerClient::get(const std::string& pathAndQuery) { return perform(pathAndQuery, false); }
HttpReply MakerServerClient::head(const std::string& pathAndQuery) { return perform(pathAndQuery, true); }

HttpReply MakerServerClient::perform(const std::string& pathAndQuery, bool headOnly) {
    HttpReply reply;
    // Guards against reentry: the pump callback runs between polls and could start another request
    // while this one is still in the loop.
    if (busy_) {
        reply.error = "Es läuft bereits eine Anfrage an den Server.";
        return reply;
    }
    if (!curl_->easy || !curl_->multi) {
        reply.error = "Der HTTP-Client konnte nicht gestartet werden.";
        return reply;
    }
    busy_ = true;
    // From here on the only exit is the final return, so each true is matched by a false.
    if (activity_) activity_(true);
    CURL* h = curl_->easy;
    // Keep the cookie engine and the connection cache; reset the rest.
    Transfer t;
    // The buffer lives on this stack frame, which is why it is detached from the handle before
    // returning.
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string url = urlOf(pathAndQuery);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Both are set on every request because the handle is reused; NOBODY=0 alone does not turn a
    // former HEAD back into a GET, but HTTPGET does.
    curl_easy_setopt(h, CURLOPT_NOBODY, headOnly ? 1L : 0L);
    if (!headOnly) curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // cookies kept in memory and sent back
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Credentials stay with the configured host, also across a redirect.
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Setting no file keeps the system's certificates (a null would switch
    // the bundle off); the handle is new whenever the settings change.
    if (!settings_.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // No total time limit is set; besides this connect limit, only the inactivity check in the
    // loop ends a request.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(readTimeout_.count()));
    curl_slist* headers = curl_slist_append(nullptr, (std::string("Accept: ") + kAcceptHeader).c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    // The easy handle joins the multi handle only for this request and is removed afterwards, so
    // it can be added again next time.
    curl_multi_add_handle(curl_->multi, h);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        curl_multi_perform(curl_->multi, &running);
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(curl_->multi, &queued)) {
            if (m->msg == CURLMSG_DONE) {
                result = m->data.result;
                done = true;
            }
        }
        if (done) break;
        // This measures inactivity, not total time: any body or header bytes reset lastActivity,
        // so a slow but steady download is not cut off here.
        if (Clock::now() - t.lastActivity > readTimeout_) {
            result = CURLE_OPERATION_TIMEDOUT;
            reply.timedOut = true;
            break;
        }
        // Short waits so that the pump runs often enough to paint.
        curl_multi_poll(curl_->multi, nullptr, 0, pump_ ? 20 : 100, nullptr);
        if (pump_) pump_();
    }
    curl_multi_remove_handle(curl_->multi, h);
    // The header list is freed and errbuf goes out of scope, so the handle must stop pointing at
    // them first.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply.status = status;
    reply.body = std::move(t.body);
    if (reply.timedOut || result == CURLE_OPERATION_TIMEDOUT) {
        reply.timedOut = true;
        // The message drops the query, so the parameters after "?" are not shown.
        reply.error = "Zeitüberschreitung bei der Verbindung zum Server (" + urlOf(pathAndQuery.substr(0, pathAndQuery.find('?'))) + ").";
    } else if (result != CURLE_OK) {
        std::string why = errbuf[0] ? std::string(errbuf) : curl_easy_strerror(result);
        reply.error = "Fehler bei der Verbindung zum Server: " + why;
    } else if (status >= 400) {
        // A 404 gives the server's line, such as "HTTP/1.1 404 Not Found", or "HTTP-Fehler 404"
        // when no status line was seen.
        reply.error = t.statusLine.empty() ? "HTTP-Fehler " + std::to_string(status) : t.statusLine;
    } else {
        reply.ok = true;
    }
    busy_ = false;
    if (activity_) activity_(false);
    return reply;
}

bool MakerServerClient::IsHostReachable() {
    // The shorter timeout applies only to this HEAD, including its connect phase, and the normal
    // one is restored afterwards.
    readTimeout_ = reachTimeout_;
    HttpReply r = head("/Rivomatic-USB/check_connection.php");
    readTimeout_ = normalTimeout_;
    return r.ok;
}

bool MakerServerClient::IsConnectedToInternet() const {
    if (networkCheck_) return networkCheck_();
    // Without an injected check, a loopback server counts as reachable even with no network
    // interface up.
    return isLoopbackUrl(settings_.url) || systemHasNetworkConnection();
}

util::ServerAccess MakerServerClient::access() {
    return {fetcher(), [this] { return IsConnectedToInternet(); }, [this] { return IsHostReachable(); }};
}

util::Fetch MakerServerClient::fetcher() {
    return [this](const std::string& pathAndQuery) {
        HttpReply r = get(pathAndQuery);
        return util::FetchResult{r.ok, std::move(r.body), std::move(r.error)};
    };
}

ServerSettings serverSettingsFrom(const std::string& settingsFile) {
    IniFile ini = IniFile::load(settingsFile);
    ServerSettings s;
    if (auto v = ini.get("Allgemein", "Server"); v && !util::trim(*v).empty()) s.url = util::trim(*v);
    if (auto v = ini.get("Allgemein", "ServerUser")) s.user = *v;
    if (auto v = ini.get("Allgemein", "ServerPassword")) s.password = *v;
    if (auto v = ini.get("Allgemein", "ServerCAFile")) s.caFile = util::trim(*v);
    return s;
}

bool isLoopbackUrl(const std::string& url) {
    std::string host = hostOf(url);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    in_addr a4{};
    // Any 127.x.y.z address is loopback: the top byte of the host-order address must be 127.
    if (::inet_pton(AF_INET, host.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    in6_addr a6{};
    if (::inet_pton(AF_INET6, host.c_str(), &a6) == 1) return IN6_IS_ADDR_LOOPBACK(&a6);
    return false;
}

bool systemHasNetworkConnection() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        // Only interfaces that are up and not loopback count, and one with an IPv4 or IPv6 address
        // is enough.
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        int family = i->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace rivo::app
