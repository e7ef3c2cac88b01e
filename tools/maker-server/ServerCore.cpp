/*
 * Answers the client program's HTTP requests: update check, firmware list, firmware images, change
 * logs, and profile upload and download, plus a control path that switches simulated faults.
 * handle checks the login, counts requests, applies faults and passes the request to route, which
 * calls one method per endpoint. The firmware methods reread the catalogue folder on every
 * request, and the profile methods use the SQLite store. mutex_ guards the fault set, the request
 * count, the latest version and the store calls. open must succeed before handle serves profiles,
 * since open creates the catalogue and the store.
 */
#include "ServerCore.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "Catalogue.h"
#include "ProfileStore.h"
#include "util/AtomicFile.h"
#include "util/Text.h"

namespace rivo::maker {

namespace {

constexpr const char* kSessionCookie = "RIVOSESSION=stand-in";

// Profile fields in the order of the profile reply (fields 1 to 31).
const std::vector<std::string> kProtocolKeys = {
    "coding", "modulation", "bits", "header_pulse", "header_space", "separator", "togglebit", "predatabits",
    "codecount", "eps", "zero_pulse", "zero_space", "one_pulse", "one_space", "two_pulse", "two_space",
    "three_pulse", "three_space", "four_pulse", "four_space", "five_pulse", "five_space", "six_pulse",
    "six_space", "seven_pulse", "seven_space", "mask", "nrc17", "mode", "pause", "system"};

// At most 18 digits keeps every accepted value inside long long. A '+' sign, a negative value or
// any other character is refused, so "12a", "" and "-1" give nullopt.
std::optional<long long> decimal(const std::string& s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<std::string> param(const Request& r, const std::string& key) {
    // Parameters are searched in order, so with a repeated key the first one wins; an empty value
    // still counts as present.
    for (const auto& [k, v] : r.params)
        if (k == key) return v;
    return std::nullopt;
}

bool isHexCode(const std::string& s) {
    // Exactly 12 hex digits in either case. The lambda takes unsigned char so that bytes above
    // 0x7F do not reach isxdigit as negative values.
    return s.size() == 12 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// A text that would break the reply format ("&&" between fields, CR LF
// between lines) is not stored.
bool storable(const std::string& s) {
    return s.find("&&") == std::string::npos && s.find('\r') == std::string::npos &&
           s.find('\n') == std::string::npos;
}

Response text(std::string body, int status = 200) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned val = 0;
    // bits is the number of pending bits minus 6, so a group is emitted whenever at least six bits
    // are waiting. Only the low bits of val are read, so high bits lost in the shift do not change
    // the output.
    int bits = -6;
    for (unsigned char c : in) {
        val = (val << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(t[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    // Leftover bits are shifted up and filled with zeros to make a last group. "Ma" gives "TWE"
    // here and "TWE=" after padding.
    if (bits > -6) out.push_back(t[((val << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    // CR LF goes only between lines and not after the last one; no lines give an empty body.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

}  // namespace

std::string basicAuthorization(const std::string& user, const std::string& password) {
    // This is the whole Authorization header value the client must send, and it is compared as an
    // exact string.
    return "Basic " + base64(user + ":" + password);
}

ServerCore::ServerCore(ServerOptions options) : options_(std::move(options)) {
    // The catalogue lives in a fixed subfolder of the data folder.
    catalogueFolder_ = options_.dataFolder + "/catalogue";
}

ServerCore::~ServerCore() = default;

bool ServerCore::open(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataFolder, ec);
    if (ec) {
        error = "Datenordner " + options_.dataFolder + " nicht anzulegen: " + ec.message();
        return false;
    }
    // The default catalogue is written only when firmware.lst is missing, so an edited catalogue
    // survives a restart.
    if (!std::filesystem::exists(catalogueFolder_ + "/firmware.lst") && !writeDefaultCatalogue(catalogueFolder_)) {
        error = "Firmware-Katalog in " + catalogueFolder_ + " nicht anzulegen";
        return false;
    }
    store_ = std::make_unique<ProfileStore>();
    // The store is created even if it then fails to open; the error text then comes from
    // ProfileStore::open.
    return store_->open(options_.dataFolder + "/profiles.sqlite", error);
}

void ServerCore::setFault(const std::string& name, bool on) {
    std::lock_guard lock(mutex_);
    if (on) faults_.insert(name);
    else faults_.erase(name);
}

bool ServerCore::fault(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return faults_.count(name) != 0;
}

bool ServerCore::authorized(const Request& r) const {
    return r.authorization == basicAuthorization(options_.user, options_.password);
}

Response ServerCore::handle(const Request& request) {
    if (request.path.rfind("/Velkaro/", 0) == 0) {
        // The public download page: no login, as on the maker's site.
        return text("<html><head><meta charset=\"utf-8\"><title>Download</title></head><body>"
                    "<h1>Brovi Rivomatic USB: Download</h1><p>Stand-in des Hersteller-Servers.</p></body></html>");
    }
    // Every other path, including /_control and /_echo, needs the configured user and password.
    if (!authorized(request)) {
        Response r = text("Unauthorized", 401);
        r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Rivomatic-USB\"");
        return r;
    }
    // Control requests return before the counter, so asking for the count does not change it.
    if (request.path == "/_control") return control(request);
    {
        std::lock_guard lock(mutex_);
        ++requests_;
    }
    if (request.path == "/_echo")  // what the client sent, for its tests
        return text("Accept: " + request.accept + "\nUser-Agent: " + request.userAgent + "\nCookie: " +
                    request.cookie + "\n");
    Response r;
    // The faults are checked in order: http500 wins over the cookie check, and either one replaces
    // the routed reply.
    if (fault("http500")) {
        r = text("Internal Server Error", 500);
    } else if (fault("cookie") && request.path != "/Rivomatic-USB/check_connection.php" &&
               request.cookie.find(kSessionCookie) == std::string::npos) {
        r = text("Forbidden: no session cookie", 403);
    } else {
        r = route(request);
    }
    // The cookie is set on every check_connection reply, even on a faulted 500.
    if (request.path == "/Rivomatic-USB/check_connection.php")
        r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "; Path=/");
    // The delay applies to any reply that gets past the login and control checks, error replies
    // included.
    if (fault("slow")) r.delayMs = options_.slowMs;
    return r;
}

Response ServerCore::route(const Request& r) {
    const std::string& p = r.path;
    if (p == "/Rivomatic-USB/check_connection.php") return text("OK");
    if (p == "/Rivomatic-USB/check_sw_update.php") {
        if (fault("version-error")) return text("Internal Server Error", 500);
        // Missing or non-numeric version parameters give an empty body, which is the same reply as
        // up to date.
        auto v = decimal(param(r, "SW_Version").value_or(""));
        auto sub = decimal(param(r, "SubVersion").value_or(""));
        if (!v || !sub) return text("");
        long long latest, latestSub;
        {
            std::lock_guard lock(mutex_);
            latest = options_.latestVersion;
            latestSub = options_.latestSubVersion;
        }
        // The version and sub are compared as a pair. With latest 3.1, a request for 3.0 gets
        // "Version 3.1", and a request for 3.1 or 4.0 gets nothing.
        bool newer = latest > *v || (latest == *v && latestSub > *sub);
        return text(newer ? "Version " + std::to_string(latest) + "." + std::to_string(latestSub) : "");
    }
    if (p == "/Rivomatic-USB/download_firmware.php") {
        auto action = param(r, "Action").value_or("");
        if (action == "list") return firmwareList(r);
        if (action == "getFirmware") return firmwareImage(r);
        return text("NOT FOUND");
    }
    if (p == "/Rivomatic-USB/download_changelog.php") return changeLog(r);
    if (p == "/Rivomatic-USB/upload_remote.php") return upload(r);
    if (p == "/Rivomatic-USB/download_remote.php") return download(r);
    return text("Not Found", 404);
}

Response ServerCore::firmwareList(const Request& r) {
    // The catalogue is reread on every request, so changes to the folder take effect at once.
    Catalogue c = readCatalogue(catalogueFolder_);
    auto hv = decimal(param(r, "HVersion").value_or(""));
    std::vector<std::string> lines;
    // The fault stands for a stale or mixed-up list on the server.
    const bool other = fault("other-hardware");
    // Without a valid HVersion the list is empty. The fault flips the comparison: HVersion=16
    // lists IDs 1 to 4 of the default catalogue, or IDs 5 to 7 with the fault on.
    if (hv)
        for (const auto& e : c.entries)
            if ((e.hVersion == *hv) != other) lines.push_back(e.line);
    return text(joinLines(lines));
}

Response ServerCore::firmwareImage(const Request& r) {
    // Faults are checked before the catalogue is read, in this order.
    if (fault("db-error")) return text("DB ERROR");
    if (fault("not-found")) return text("NOT FOUND");
    if (fault("open-error")) return text("OPEN ERROR");
    Catalogue c = readCatalogue(catalogueFolder_);
    // An unreadable firmware.lst counts as a database error, unlike an unknown ID.
    if (!c.readable) return text("DB ERROR");
    auto id = decimal(param(r, "ID").value_or(""));
    // A missing or invalid ID matches no entry and so gives NOT FOUND.
    auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](auto& e) { return id && e.id == *id; });
    if (it == c.entries.end()) return text("NOT FOUND");
    auto image = util::readWholeFile(catalogueFolder_ + "/" + std::to_string(it->id) + ".hex");
    if (!image) return text("OPEN ERROR");
    if (fault("truncated-hex")) {
        // Cut in the middle of a record, as a broken download would.
        std::size_t cut = image->size() / 2;
        image->resize(cut);
    }
    Response resp = text(std::move(*image));
    resp.contentType = "text/plain";
    return resp;
}

Response ServerCore::changeLog(const Request& r) {
    Catalogue c = readCatalogue(catalogueFolder_);
    auto id = decimal(param(r, "ID").value_or(""));
    // Every failure here (wrong action, bad or unknown ID, missing file) answers with an empty
    // body rather than an error text.
    if (param(r, "Action").value_or("") != "getChangeLog" || !id) return text("");
    auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](auto& e) { return e.id == *id; });
    if (it == c.entries.end()) return text("");
    Response resp = text(util::readWholeFile(catalogueFolder_ + "/" + std::to_string(*id) + ".txt").value_or(""));
    resp.contentType = "text/plain; charset=utf-8";
    return resp;
}

Response ServerCore::upload(const Request& r) {
    if (fault("upload-error")) return text("ERROR");
    if (fault("upload-garbage")) return text("<b>Warning</b>: mysql_connect()");
    StoredProfile p;
    auto rcName = param(r, "rc_name"), rcDevice = param(r, "rc_device"), rcCode = param(r, "rc_code"),
         name = param(r, "name");
    // All four text fields must be present and rc_name must not be empty; the other three may be
    // empty.
    if (!rcName || !rcDevice || !rcCode || !name || rcName->empty()) return text("ERROR");
    for (const auto* s : {&*rcName, &*rcDevice, &*rcCode, &*name})
        if (!storable(*s)) return text("ERROR");
    p.rcName = *rcName;
    p.rcDevice = *rcDevice;
    p.rcCode = *rcCode;
    p.name = *name;
    // All 31 keys are required and are stored in kProtocolKeys order, so the stored protocol has
    // 31 fields.
    for (const auto& key : kProtocolKeys) {
        auto v = param(r, key);
        if (!v) return text("ERROR");
        std::string value;
        if (key == "mask" || key == "system") {
            // Mask and system are lower-cased, so the same code sent in another case is stored
            // once.
            if (!isHexCode(*v)) return text("ERROR");
            value = *v;
            std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
        } else {
            // The other fields must be decimal 0 to 255 and are rewritten without leading zeros.
            // "007" is stored as "7", so such uploads count as SAME.
            auto n = decimal(*v);
            if (!n || *n > 255) return text("ERROR");
            value = std::to_string(*n);
        }
        p.protocol += (p.protocol.empty() ? "" : "&&") + value;
    }
    // The lock is held until the reply is built.
    std::lock_guard lock(mutex_);
    switch (store_->add(p)) {
        case AddResult::Added: return text("OK");
        case AddResult::Same: return text("SAME");
        case AddResult::Failed: break;
    }
    return text("ERROR");
}

Response ServerCore::download(const Request& r) {
    std::lock_guard lock(mutex_);
    // An id parameter takes precedence over search, even when it is invalid, in which case the
    // reply is NOT FOUND.
    if (auto idText = param(r, "id")) {
        auto id = decimal(*idText);
        auto p = id ? store_->byId(*id) : std::nullopt;
        if (!p) return text("NOT FOUND");
        // The reply is the profile name and its 31 protocol fields, all joined by "&&".
        return text(p->name + "&&" + p->protocol);
    }
    // With no search parameter the text is empty, which lists every profile.
    auto found = store_->search(param(r, "search").value_or(""));
    if (found.empty()) return text("NOT FOUND");
    std::vector<std::string> lines;
    for (const auto& p : found)
        lines.push_back(std::to_string(p.id) + "&&" + p.rcName + "&&" + p.rcDevice + "&&" + p.rcCode);
    return text(joinLines(lines));
}

Response ServerCore::control(const Request& r) {
    // /_control?fault=NAME&on=1|0, ?reset=1, ?latest=N[&sub=N], ?requests=1
    // (how many requests it has answered, for "nothing was sent")
    if (param(r, "reset")) {
        std::lock_guard lock(mutex_);
        faults_.clear();
        return text("ok");
    }
    if (auto f = param(r, "fault")) {
        // Only names in kFaults can be set, so a misspelt name answers 400 and changes nothing.
        if (!kFaults.count(*f)) return text("unknown fault " + *f, 400);
        // on defaults to 1, and any value other than "0" switches the fault on.
        setFault(*f, param(r, "on").value_or("1") != "0");
        return text("ok");
    }
    if (param(r, "requests")) {
        std::lock_guard lock(mutex_);
        return text(std::to_string(requests_));
    }
    if (auto v = param(r, "latest")) {
        auto n = decimal(*v);
        // sub defaults to 0, so ?latest=3 sets version 3.0.
        auto sub = decimal(param(r, "sub").value_or("0"));
        if (!n || !sub) return text("bad version", 400);
        std::lock_guard lock(mutex_);
        options_.latestVersion = static_cast<int>(*n);
        options_.latestSubVersion = static_cast<int>(*sub);
        return text("ok");
    }
    // Checks run in the order reset, fault, requests, latest, so a request that names several acts
    // only on the first of them.
    return text("unknown control request", 400);
}

}  // namespace rivo::maker
