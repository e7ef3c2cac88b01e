#pragma once
// The whole action table as a JSON document a user can read, edit and keep
// under version control. Reading checks every field and names the first one
// that is wrong; nothing half-read ever comes back.
//
//   {"format": "rivomatic-actions", "version": 1,
//    "pins": [{"pin": 1, "direction": "output", "inverted": false}, ... 8 pins],
//    "power": [{"code": "0A1B2C3D4E5F", "on": true, "off": true,
//               "led_on": "green", "led_off": "none"}],
//    "actions": [{"kind": "output", "code": "any", "pin": 3, "mode": "switch",
//                 "exec": "always", "switch": "on-off", "led": "red",
//                 "delay_on": 5, "delay_on_unit": "sec", "delay_off": 0, "delay_off_unit": "sec"},
//                {"kind": "input", "pin": 2, "code": "1A2B"}]}
//
// Codes are up to 12 hexadecimal digits, byte 0 first, padded in front with
// zeros as in the editors; "any" is every code. LED values: "none", "green",
// "red" (a power entry also "green+red", which only a device can hold). A
// power entry with "on" and "off" both false is also one only a device
// holds; it is kept as it is. Every table read from a device is written and
// read back unchanged.
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "actions/ActionTable.h"
#include "util/FileRead.h"

namespace rivo::actions {

inline constexpr const char* kDocumentFormat = "rivomatic-actions";
inline constexpr int kDocumentVersion = 1;
// A full table of the largest action memory, indented, has some tens of KB.
inline constexpr util::FileLimit kDocumentFileLimit{1u << 20, "ein Aktionsdokument"};

nlohmann::ordered_json onOffJson(const TOnOff& entry);
nlohmann::ordered_json actionJson(const TAction& action);
nlohmann::ordered_json pinsJson(std::uint8_t directions, std::uint8_t invert);
nlohmann::ordered_json actionDocument(const ActionTable& table);
// The document as a file's text (indented, ending in a newline).
std::string actionDocumentText(const ActionTable& table);

struct DocumentError {
    std::string field;    // "actions[2].pin"; empty for the document as a whole
    std::string message;  // German, for the user
    std::string text() const;  // field and message in one line
};

// The table, or the first error.
std::variant<ActionTable, DocumentError> parseActionDocument(const std::string& text);

}  // namespace rivo::actions
