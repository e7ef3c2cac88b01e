/*
 * Reads and writes the server's firmware catalogue folder and builds the Intel HEX images that go
 * in it. readCatalogue parses firmware.lst into entries and keeps each raw line so that replies
 * can repeat it unchanged. writeDefaultCatalogue writes one image (from makeTestImage, built
 * record by record with hexRecord) and one change log for each built-in entry, and then the list.
 * Every file is written through the atomic file helper.
 */
#include "Catalogue.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/AtomicFile.h"
#include "util/Text.h"

namespace rivo::maker {

namespace {

// Accepts only a whole base-10 int. Empty text, trailing characters, a leading '+' or a value out
// of range give nullopt, while a leading '-' is accepted.
std::optional<int> number(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

bool writeText(const std::string& path, const std::string& text) {
    // A value returned by writeFileAtomically means failure, so an empty result counts as success.
    return !util::writeFileAtomically(path, text).has_value();
}

}  // namespace

Catalogue readCatalogue(const std::string& folder) {
    Catalogue c;
    std::ifstream in(folder + "/firmware.lst", std::ios::binary);
    // A list that cannot be opened gives readable false and no entries; an opened but empty list
    // is readable and has no entries.
    if (!in) return c;
    c.readable = true;
    std::string line;
    while (std::getline(in, line)) {
        line = util::trim(line);
        // Blank lines and lines that start with '#' are comments.
        if (line.empty() || line[0] == '#') continue;
        CatalogueEntry e;
        e.line = line;
        bool hasId = false;
        // Example: "ID=3&FVersion=33&HVersion=16&SVersion=21" gives id 3 and versions 33, 16 and
        // 21. Pairs without '=' or with a non-integer value are skipped, unknown keys are ignored,
        // and a repeated key keeps its last value.
        for (const auto& pair : util::Explode(line, "&")) {
            auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            auto v = number(pair.substr(eq + 1));
            if (!v) continue;
            std::string key = pair.substr(0, eq);
            if (key == "ID") e.id = *v, hasId = true;
            else if (key == "FVersion") e.fVersion = *v;
            else if (key == "HVersion") e.hVersion = *v;
            else if (key == "SVersion") e.sVersion = *v;
        }
        // A line without a valid ID is dropped, since the replies look entries up by ID.
        if (hasId) c.entries.push_back(std::move(e));
    }
    return c;
}

std::string hexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
    std::string s = ":";
    char buf[16];
    // The checksum covers the byte count, both address bytes, the type and the data; only its low
    // byte is used.
    unsigned sum = data.size() + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    s += buf;
    for (auto b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
        sum += b;
    }
    // This is the two's complement of the low byte. hexRecord(1, 0, {}) sums to 1 and gives
    // ":00000001FF". The outer mask turns 0x100 into 00 when the low byte of the sum is zero.
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    s += buf;
    return s;
}

std::string makeTestImage(std::uint8_t fVersion, std::uint8_t hVersion) {
    std::vector<std::string> lines;
    // Extended linear address 0x0000, so the following addresses lie in the first 64 KiB.
    lines.push_back(hexRecord(4, 0x0000, {0x00, 0x00}));
    // A reset vector into the application, as a real image carries it.
    lines.push_back(hexRecord(0, 0x0000, {0xEF, 0x04, 0xF0, 0x00}));
    // The data depend only on the two versions, so the same versions give the same image on every
    // run.
    std::uint32_t seed = fVersion * 0x01000193u ^ hVersion * 0x9E3779B9u;
    // 128 records of 16 bytes fill 0x0800 to 0x0FFF. Each byte is bits 16 to 23 of the seed after
    // one multiply-add step.
    for (std::uint16_t a = 0x0800; a < 0x1000; a += 16) {
        std::vector<std::uint8_t> d(16);
        for (auto& b : d) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        lines.push_back(hexRecord(0, a, d));
    }
    // The last byte of the application area carries the firmware version.
    std::vector<std::uint8_t> tag = {'R', 'I', 'V', 'O', hVersion};
    // Padding the tag to 15 bytes with 0xFF makes the firmware version, appended as the 16th byte,
    // land at 0x7FFF.
    tag.resize(15, 0xFF);
    tag.push_back(fVersion);
    lines.push_back(hexRecord(0, 0x7FF0, tag));
    // Extended address 0x0030 moves the next record to 0x300000. Its sum is 0x36, so the line
    // reads ":020000040030CA".
    lines.push_back(hexRecord(4, 0x0000, {0x00, 0x30}));
    lines.push_back(hexRecord(0, 0x0000, {0x24, 0x0E, 0x3F, 0x1E, 0x00, 0x81, 0x81, 0x00}));
    lines.push_back(hexRecord(1, 0x0000, {}));
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

bool writeDefaultCatalogue(const std::string& folder) {
    std::error_code ec;
    // Missing parent folders are created too, and a folder that already exists is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    struct Item {
        int id, fv, hv, sv;
        const char* log;
    };
    // Versions are packed as two nibbles, so 18 is 1.2 and 33 is 2.1; hardware 16 and 18 are 1.0
    // and 1.2.
    const Item items[] = {
        {1, 18, 16, 20, "Version 1.2\r\n- Korrektur der Sommerzeit-Umschaltung\r\n"},
        {2, 32, 16, 21, "Version 2.0\r\n- Zusatz-Module\r\n- neue Protokolle\r\n"},
        {3, 33, 16, 21, "Version 2.1\r\n- Tasten-Wiederholung einstellbar\r\n"},
        {4, 34, 16, 22, "Version 2.2\r\n- benötigt Konfigurations-Programm 2.2\r\n"},
        {5, 32, 18, 21, "Version 2.0\r\n- Zusatz-Module\r\n- neue Protokolle\r\n"},
        {6, 33, 18, 21, "Version 2.1\r\n- Tasten-Wiederholung einstellbar\r\n"},
        {7, 34, 18, 22, "Version 2.2\r\n- benötigt Konfigurations-Programm 2.2\r\n"},
    };
    std::string list = "# ID, firmware, hardware and lowest program version; images <ID>.hex, change logs <ID>.txt\n";
    bool ok = true;
    for (const auto& it : items) {
        list += "ID=" + std::to_string(it.id) + "&FVersion=" + std::to_string(it.fv) + "&HVersion=" +
                std::to_string(it.hv) + "&SVersion=" + std::to_string(it.sv) + "\n";
        // writeText stands before the && so that every file is still written after an earlier
        // failure.
        ok = writeText(folder + "/" + std::to_string(it.id) + ".hex",
                       makeTestImage(static_cast<std::uint8_t>(it.fv), static_cast<std::uint8_t>(it.hv))) && ok;
        ok = writeText(folder + "/" + std::to_string(it.id) + ".txt", it.log) && ok;
    }
    // The list is written last, after all images and logs have been tried; ServerCore::open checks
    // for this file.
    return writeText(folder + "/firmware.lst", list) && ok;
}

}  // namespace rivo::maker
