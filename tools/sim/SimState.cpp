/*
 * Saves a SimState to JSON text and loads it back, checking each field's type and range, so that a
 * damaged file is refused with a message naming the field. saveState writes a temporary file and
 * renames it over the target. SimState's own methods here read and write the clock correction as
 * four EEPROM bytes and give byte access to program memory. That memory is a map of pages in which
 * a page that is wholly 0xFF is never kept, and eight addresses form a fixed identity block
 * instead of pages.
 */
#include "SimState.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/Device.h"
#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::sim {

using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;

Expected<std::uint8_t> byteField(const json& j, const char* key) {
    if (!j.contains(key)) return Unexpected(std::string("missing field \"") + key + "\"");
    const json& v = j.at(key);
    // Checks the integer type and the 0..255 range before narrowing, so 256 or -1 is an error
    // rather than a wrapped byte.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
        return Unexpected(std::string("field \"") + key + "\" is not a byte value");
    return static_cast<std::uint8_t>(v.get<int>());
}

template <std::size_t N>
Expected<std::array<std::uint8_t, N>> fixedHex(const json& j, const char* key) {
    if (!j.contains(key) || !j.at(key).is_string())
        return Unexpected(std::string("missing text field \"") + key + "\"");
    auto bytes = parseHex(j.at(key).get<std::string>());
    if (!bytes) return Unexpected(std::string("field \"") + key + "\": " + bytes.error());
    // The decoded length must be exactly N; a shorter or longer hex string is refused rather than
    // padded or cut.
    if (bytes->size() != N)
        return Unexpected(std::string("field \"") + key + "\" must hold " + std::to_string(N) + " bytes");
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), bytes->data(), N);
    return out;
}

Expected<std::int64_t> intField(const json& j, const char* key) {
    if (!j.contains(key) || !j.at(key).is_number_integer())
        return Unexpected(std::string("missing integer field \"") + key + "\"");
    return j.at(key).get<std::int64_t>();
}

Expected<bool> boolField(const json& j, const char* key) {
    if (!j.contains(key) || !j.at(key).is_boolean())
        return Unexpected(std::string("missing true/false field \"") + key + "\"");
    return j.at(key).get<bool>();
}

// Unwraps an expected value or returns its error from the enclosing function.
#define SIM_TRY(var, expr)                                     \
    auto var##_r = (expr);                                     \
    if (!var##_r) return Unexpected(var##_r.error());     \
    auto var = *var##_r

Expected<SimState> parseState(const json& j) {
    if (!j.is_object()) return Unexpected("not a JSON object");
    // The version is checked before any other field, so a file of another format fails on that
    // alone.
    SIM_TRY(format, intField(j, "format"));
    if (format != kFormatVersion) return Unexpected("unknown format version " + std::to_string(format));
    SimState s;
    SIM_TRY(hw, byteField(j, "hardware"));
    SIM_TRY(fw, byteField(j, "firmware"));
    SIM_TRY(ed, byteField(j, "edition"));
    s.identity.hardware = hw;
    s.identity.firmware = fw;
    s.identity.edition = ed;
    if (!j.contains("name") || !j.at("name").is_string()) return Unexpected("missing text field \"name\"");
    auto name = util::toCp1252(j.at("name").get<std::string>());
    // The name must convert to cp1252 and fit in 254 bytes; a text that does not convert is
    // refused with the same message.
    if (!name || name->size() > 254) return Unexpected("field \"name\" is not a device name");
    s.identity.name = *name;

    SIM_TRY(eeprom, fixedHex<kEepromSize>(j, "eeprom"));
    s.eeprom = eeprom;
    SIM_TRY(other, byteField(j, "other_settings"));
    SIM_TRY(dirs, byteField(j, "pin_directions"));
    SIM_TRY(inv, byteField(j, "pin_invert"));
    SIM_TRY(count, byteField(j, "action_count"));
    s.otherSettings = other;
    s.pinDirections = dirs;
    s.pinInvert = inv;
    s.actionCount = count;
    if (!j.contains("actions") || !j.at("actions").is_object()) return Unexpected("missing object \"actions\"");
    for (const auto& [slotText, entry] : j.at("actions").items()) {
        char* end = nullptr;
        // The slot key is decimal and must be wholly consumed ("12a" fails), and the entry must
        // hold 1 to 16 bytes. "07" and "7" both name slot 7, so the later one read overwrites the
        // earlier.
        long slot = std::strtol(slotText.c_str(), &end, 10);
        if (slotText.empty() || *end != '\0' || slot < 0 || slot > 255 || !entry.is_string())
            return Unexpected("bad action entry \"" + slotText + "\"");
        auto bytes = parseHex(entry.get<std::string>());
        if (!bytes || bytes->empty() || bytes->size() > 16) return Unexpected("bad action entry \"" + slotText + "\"");
        s.actions[static_cast<std::uint8_t>(slot)] = *bytes;
    }

    if (!j.contains("clock") || !j.at("clock").is_object()) return Unexpected("missing object \"clock\"");
    const json& c = j.at("clock");
    SIM_TRY(offset, intField(c, "offset_seconds"));
    SIM_TRY(setAt, intField(c, "set_at"));
    SIM_TRY(autoCal, boolField(c, "auto_calibration"));
    SIM_TRY(daylight, boolField(c, "daylight_saving"));
    SIM_TRY(wake, fixedHex<5>(c, "wakeup"));
    s.clock = {offset, setAt, autoCal, daylight, wake};

    SIM_TRY(update, boolField(j, "update_mode"));
    s.updateMode = update;
    if (!j.contains("program") || !j.at("program").is_object()) return Unexpected("missing object \"program\"");
    for (const auto& [addrText, page] : j.at("program").items()) {
        char* end = nullptr;
        // Program keys are hex, the same as toJson's "%06X". Each must be page-aligned and below
        // kAddressLimit, with a value of exactly one page.
        unsigned long addr = std::strtoul(addrText.c_str(), &end, 16);
        if (addrText.empty() || *end != '\0' || addr >= kAddressLimit || addr % kPageSize != 0 || !page.is_string())
            return Unexpected("bad program page \"" + addrText + "\"");
        auto bytes = parseHex(page.get<std::string>());
        if (!bytes || bytes->size() != kPageSize) return Unexpected("bad program page \"" + addrText + "\"");
        // operator[] creates the page; a page loaded as all 0xFF is kept as it is.
        std::memcpy(s.program[static_cast<std::uint32_t>(addr)].data(), bytes->data(), kPageSize);
    }
    return s;
}

}  // namespace

std::array<std::uint8_t, kEepromSize> SimState::initialisedImage(const Identity& id) {
    // A device set up by the program holds what the program's initialisation
    // writes; one definition of that image serves both.
    return device::Device::freshConfiguration(id.hardware, id.firmware);
}

SimState SimState::fresh(const Identity& id, bool blank, std::int64_t nowEpoch) {
    SimState s;
    s.identity = id;
    // A blank device reads all 0xFF, like erased memory; otherwise it gets the image the program's
    // initialisation writes.
    if (blank)
        s.eeprom.fill(0xFF);
    else
        s.eeprom = initialisedImage(id);
    s.clock.setAtEpoch = nowEpoch;
    return s;
}

std::int32_t SimState::correction() const {
    std::uint32_t v = 0;
    // Little-endian: stored bytes FE FF FF FF build v = 0xFFFFFFFE, which reads back as -2.
    for (int i = 3; i >= 0; --i) v = (v << 8) | eeprom[kCorrectionOffset + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

void SimState::setCorrection(std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    // Writes the low byte first, the mirror of correction(): -2 stores FE FF FF FF.
    for (std::size_t i = 0; i < 4; ++i) eeprom[kCorrectionOffset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t SimState::programByte(std::uint32_t address) const {
    // The eight identity addresses never touch the page map: the first reads 0x02, the next reads
    // the hardware byte, and the rest read 0xFF.
    if (address >= kHardwareIdAddress && address < kHardwareIdAddress + 8) {
        if (address == kHardwareIdAddress) return 0x02;
        if (address == kHardwareIdAddress + 1) return identity.hardware;
        return 0xFF;
    }
    auto it = program.find(address - address % kPageSize);
    // An address in a page that is not stored reads 0xFF, as erased flash would.
    return it == program.end() ? 0xFF : it->second[address % kPageSize];
}

void SimState::setProgramByte(std::uint32_t address, std::uint8_t value) {
    // Addresses at or past kAddressLimit are ignored without an error.
    if (address >= kAddressLimit) return;
    if (address >= kHardwareIdAddress && address < kHardwareIdAddress + 8) {
        // The identity block is not flash: only the version byte means something.
        if (address == kHardwareIdAddress + 1) identity.hardware = value;
        return;
    }
    std::uint32_t page = address - address % kPageSize;
    auto it = program.find(page);
    if (it == program.end()) {
        // Writing 0xFF into an absent page changes nothing, so no page is created for it.
        if (value == 0xFF) return;  // still erased; keep the map sparse
        it = program.emplace(page, std::array<std::uint8_t, kPageSize>{}).first;
        it->second.fill(0xFF);
    }
    it->second[address % kPageSize] = value;
    // A page that has become all 0xFF again is dropped, so the map, and the saved file, holds only
    // pages with some programmed byte.
    bool erased = true;
    for (auto b : it->second) erased = erased && b == 0xFF;
    if (erased) program.erase(it);
}

std::string toJson(const SimState& s) {
    json j;
    j["format"] = kFormatVersion;
    j["hardware"] = s.identity.hardware;
    j["firmware"] = s.identity.firmware;
    j["edition"] = s.identity.edition;
    j["name"] = util::fromCp1252(s.identity.name);
    j["eeprom"] = hexText(s.eeprom.data(), s.eeprom.size());
    j["other_settings"] = s.otherSettings;
    j["pin_directions"] = s.pinDirections;
    j["pin_invert"] = s.pinInvert;
    j["action_count"] = s.actionCount;
    json actions = json::object();
    for (const auto& [slot, entry] : s.actions) actions[std::to_string(slot)] = hexText(entry.data(), entry.size());
    j["actions"] = actions;
    j["clock"] = {{"offset_seconds", s.clock.offsetSeconds},
                  {"set_at", s.clock.setAtEpoch},
                  {"auto_calibration", s.clock.autoCalibration},
                  {"daylight_saving", s.clock.daylightSaving},
                  {"wakeup", hexText(s.clock.wakeup.data(), s.clock.wakeup.size())}};
    j["update_mode"] = s.updateMode;
    json program = json::object();
    for (const auto& [addr, page] : s.program) {
        char key[16];
        // Six uppercase hex digits, which parseState reads back with strtoul in base 16.
        std::snprintf(key, sizeof key, "%06X", addr);
        program[key] = hexText(page.data(), page.size());
    }
    j["program"] = program;
    return j.dump();
}

Expected<SimState> fromJson(const std::string& text) {
    // Parses without exceptions; bad text gives a discarded value instead of a throw.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return Unexpected("not valid JSON");
    return parseState(j);
}

Expected<SimState> loadState(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Unexpected("cannot read state file " + path);
    std::stringstream buf;
    buf << in.rdbuf();
    auto state = fromJson(buf.str());
    if (!state) return Unexpected("state file " + path + " is damaged: " + state.error());
    return state;
}

Expected<void> saveState(const SimState& state, const std::string& path) {
    // The write goes to a side file that is then renamed over the target, so the path holds either
    // the old complete file or the new one, never a half-written one.
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before rename, so every byte is written out first.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Unexpected("cannot write " + tmp);
        out << toJson(state) << '\n';
        out.flush();
        // Checked after the flush, so a write that failed while the buffer was emptied is still
        // reported.
        if (!out) return Unexpected("cannot write " + tmp);
    }
    // On failure the temporary file is removed and the old state file stays as it was.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return Unexpected("cannot replace " + path + ": " + std::strerror(errno));
    }
    return {};
}

std::string hexText(const std::uint8_t* data, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, in uppercase: 0x5A gives "5A", and n bytes give 2n characters.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

Expected<Bytes> parseHex(const std::string& text) {
    // An odd count is refused whole; an empty text gives no bytes, which callers such as the
    // action entries then refuse.
    if (text.size() % 2 != 0) return Unexpected("odd number of hex digits");
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = util::hexDigitValue(text[i]), lo = util::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) return Unexpected("not a hex digit");
        // Each pair is high*16+low: "5A" gives 0x5A.
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

}  // namespace rivo::sim
