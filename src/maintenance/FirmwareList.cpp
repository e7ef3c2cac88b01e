/*
 * Builds the request paths for the maker's server, reads its firmware list into entries, turns an
 * image reply into a checked image or a message, and formats version bytes as text.
 * fetchFirmwareList and downloadFirmwareImage each send one request through the caller's fetch and
 * hand the body on to parseFirmwareList, or to imageReplyError and then parseHexImage. A failed
 * request sets requestFailed, so the caller can tell no reply from a bad one. A version byte holds
 * the major number in its high four bits and the minor in its low four, so 33 (0x21) is "2.1".
 */
#include "maintenance/FirmwareList.h"

#include <charconv>

#include "maintenance/FirmwareTexts.h"
#include "util/Text.h"

namespace rivo::maintenance {

namespace {

// Parses the whole string or nothing, within 0 to max inclusive. from_chars must consume every
// character, so "12a" and " 12" fail, and "-1" parses but fails the v < 0 test. With max 255,
// "256" gives nullopt.
std::optional<long> decimal(const std::string& s, long max) {
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty() || v < 0 || v > max) return std::nullopt;
    return v;
}

}  // namespace

FirmwareListResult parseFirmwareList(const std::string& reply) {
    FirmwareListResult r;
    std::size_t lineNo = 0;
    // Every line counts toward lineNo, empty ones too, so the error names the line as it stands in
    // the reply. Stripping the CR lets CR LF and a lone LF both work.
    for (std::string line : util::Explode(reply, "\n")) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Keys the line does not give stay 0, and a line with no known keys still adds an all-zero
        // entry. A repeated key overwrites the earlier value.
        TFirmware entry;
        for (const std::string& pair : util::Explode(line, "&")) {
            auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            std::string key = pair.substr(0, eq);
            std::string value = pair.substr(eq + 1);
            bool isId = key == "ID";
            // Points at the byte field the key fills. ID has no field here because it is an int
            // and not a byte.
            std::uint8_t* field = key == "FVersion"   ? &entry.FVersion
                                  : key == "HVersion" ? &entry.HVersion
                                  : key == "SVersion" ? &entry.SVersion
                                                      : nullptr;
            if (!isId && !field) continue;
            // ID may go up to 0x7FFFFFFF so that it fits an int, and the version bytes up to 255.
            // For example, "HVersion=300" ends the parse with an error naming the line and
            // "HVersion".
            auto v = decimal(value, isId ? 0x7FFFFFFF : 255);
            if (!v) {
                // Entries gathered from earlier lines are dropped, so a bad reply never yields a
                // partial list.
                r.FirmwareList.clear();
                r.error = "Die Firmware-Liste des Servers ist fehlerhaft (Zeile " + std::to_string(lineNo) +
                          ", \"" + key + "\").";
                return r;
            }
            if (isId)
                entry.id = static_cast<int>(*v);
            else
                *field = static_cast<std::uint8_t>(*v);
        }
        r.FirmwareList.push_back(entry);
    }
    return r;
}

std::string firmwareListPath(int deviceVersion) {
    return "/Rivomatic-USB/download_firmware.php?Action=list&HVersion=" + std::to_string(deviceVersion);
}

std::string firmwareImagePath(int id) {
    return "/Rivomatic-USB/download_firmware.php?Action=getFirmware&ID=" + std::to_string(id);
}

std::string changeLogPath(int id) {
    return "/Rivomatic-USB/download_changelog.php?Action=getChangeLog&ID=" + std::to_string(id);
}

std::string firmwareVersionText(std::uint8_t version) {
    // 33 gives "2.1" and 0xAF gives "10.15". The minor number is not padded, so 0x2A reads "2.10".
    return std::to_string(version >> 4) + "." + std::to_string(version & 0x0F);
}

std::string firmwareListLine(const TFirmware& entry) { return "Version " + firmwareVersionText(entry.FVersion); }

std::optional<std::size_t> installedEntry(const std::vector<TFirmware>& list, int firmwareVersion) {
    // Later matches overwrite found, so the last match wins.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].FVersion == firmwareVersion) found = i;
    return found;
}

std::string installedVersionText(int firmwareVersion) {
    // Below 16 the major number would be 0, so 0x0F gives "unbekannt" and 16 gives "v1.0".
    if (firmwareVersion < 16 || firmwareVersion > 255) return texts::kUnknownVersion;
    return "v" + firmwareVersionText(static_cast<std::uint8_t>(firmwareVersion));
}

// Compares the whole body exactly. Any other body, including one of these words with extra
// characters, is parsed as an image.
std::optional<std::string> imageReplyError(const std::string& reply) {
    if (reply == "DB ERROR") return std::string(texts::kDbError);
    if (reply == "NOT FOUND") return std::string(texts::kNotFound);
    if (reply == "OPEN ERROR") return std::string(texts::kOpenError);
    return std::nullopt;
}

FirmwareListResult fetchFirmwareList(const util::Fetch& fetch, int deviceVersion) {
    auto reply = fetch(firmwareListPath(deviceVersion));
    if (!reply.ok) {
        FirmwareListResult r;
        r.error = reply.error;
        r.requestFailed = true;
        return r;
    }
    return parseFirmwareList(reply.body);
}

ImageDownload downloadFirmwareImage(const util::Fetch& fetch, int id) {
    ImageDownload d;
    auto reply = fetch(firmwareImagePath(id));
    if (!reply.ok) {
        d.error = reply.error;
        d.requestFailed = true;
        return d;
    }
    // The server's word is checked before hex parsing, so the user sees the server's message and
    // not a parse error; damaged stays false.
    if (auto word = imageReplyError(reply.body)) {
        d.error = *word;
        return d;
    }
    auto parsed = parseHexImage(reply.body);
    if (!parsed.ok()) {
        d.error = parsed.error;
        d.damaged = true;
        return d;
    }
    d.image = std::move(parsed.image);
    return d;
}

// "2.1" gives 2 << 4 | 1 = 33. "2" fails for want of a dot, "16.0" fails the range check, and
// "2.1.3" fails because "1.3" is not a whole decimal.
std::optional<std::uint8_t> parseVersionText(const std::string& text) {
    auto dot = text.find('.');
    if (dot == std::string::npos) return std::nullopt;
    auto major = decimal(text.substr(0, dot), 15);
    auto minor = decimal(text.substr(dot + 1), 15);
    if (!major || !minor) return std::nullopt;
    return static_cast<std::uint8_t>(*major << 4 | *minor);
}

}  // namespace rivo::maintenance
