#include "SweepDevice.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ExchangeFixtures.h"
#include "actions/ActionTable.h"
#include "maintenance/OtherSettings.h"
#include "remote/ProfileStorage.h"

namespace rivo::test::sweep {

using Json = nlohmann::json;

namespace {

// Two uppercase hex digits per byte; the 3-byte buffer leaves room for the terminator.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char s[3];
    for (auto b : bytes) {
        std::snprintf(s, sizeof s, "%02X", b);
        out += s;
    }
    return out;
}

std::vector<std::uint8_t> unhex(const std::string& text) {
    std::vector<std::uint8_t> out;
    // Reads two digits at a time and drops a trailing odd digit, e.g. "ABC" gives the single byte
    // 0xAB.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

analysis::TProtocol deviceProtocol() { return necLikeProtocol(26); }
analysis::TProtocol fileProtocol() { return necLikeProtocol(31); }

actions::ActionTable deviceActionTable() {
    using namespace actions;
    ActionTable t;
    t.PinDirections = 0b01000010;
    t.PinInvert = 0b00000100;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05}, {{0x12, 0x34, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {{{0x01, 0x02, 0x03, 0x04, 0, 0}, 0, 2, 1, 2, 2, 1, 5, 255},
                       {{0x77, 0x66, 0, 0, 0, 0}, 1, 6, 0, 0, 0, 0, 0, 0}};
    return t;
}

actions::ActionTable fileActionTable() {
    actions::ActionTable t = deviceActionTable();
    t.PinDirections = 0b00100001;
    t.PinInvert = 0b00010000;
    t.OnOffActions.pop_back();
    t.OutputActions[0].Code = {0x09, 0x08, 0x07, 0, 0, 0};
    return t;
}

void wellFilledDevice(Json& j) {
    auto eeprom = unhex(j["eeprom"].get<std::string>());
    std::string fps = remote::storeProtocolCommand(deviceProtocol(), kSweepFirmware);
    // The last 42 bytes of the stored-protocol command open the EEPROM and the zero-padded name
    // follows at byte 42, so the EEPROM must hold at least 254 bytes.
    std::copy(fps.end() - 42, fps.end(), eeprom.begin());
    std::string name = "Flur";
    name.resize(16, '\0');
    std::copy(name.begin(), name.end(), eeprom.begin() + 42);
    const std::int32_t correction = 37;
    // Little-endian at bytes 250 to 253: 37 becomes 25 00 00 00.
    for (int i = 0; i < 4; ++i) eeprom[250 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(correction >> (8 * i));
    j["eeprom"] = hex(eeprom);

    auto t = deviceActionTable();
    j["pin_directions"] = t.PinDirections;
    j["pin_invert"] = t.PinInvert;
    Json entries = Json::object();
    // Slots are numbered on across both lists, on/off entries first: two of each give slots 0 to 3
    // and action_count 4.
    int slot = 0;
    for (const auto& e : t.OnOffActions) entries[std::to_string(slot++)] = hex(actions::encodeEntry(e));
    for (const auto& e : t.OutputActions) entries[std::to_string(slot++)] = hex(actions::encodeEntry(e));
    j["actions"] = entries;
    j["action_count"] = slot;

    j["clock"]["offset_seconds"] = -3 * 86400;
    j["clock"]["set_at"] = static_cast<long long>(std::time(nullptr)) - 5000;
    j["clock"]["daylight_saving"] = true;
    j["clock"]["auto_calibration"] = false;
    j["clock"]["wakeup"] = "1F0A0B0C0D";  // 2031-10-11 12:13
    j["other_settings"] = maintenance::encodeOtherSettings({true, maintenance::LedFlash::Green});
}

void blankLookingBlock0(Json& j) {
    std::string e = j["eeprom"].get<std::string>();
    j["eeprom"] = std::string(20, 'F') + e.substr(20);
}

void blankMemory(Json& j) { j["eeprom"] = std::string(512, 'F'); }

std::function<void(Json&)> with(std::function<void(Json&)> more) {
    // `more` may be empty; then only the well-filled state is applied.
    return [more](Json& j) {
        wellFilledDevice(j);
        if (more) more(j);
    };
}

maintenance::ConfigImage distinctImage(int salt) {
    maintenance::ConfigImage img{};
    // Every byte lies in 1..250, never 0 or 0xFF: with salt 0, byte 0 is 1 and byte 1 is 8.
    for (int i = 0; i < 256; ++i) img[i] = static_cast<std::uint8_t>(1 + (i * 7 + salt) % 250);
    return img;
}


}  // namespace rivo::test::sweep
