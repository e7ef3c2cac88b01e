// The one table of which commands carry the guard token "QJV". Firmware 1.0
// only knows the bare commands; every later firmware rejects a guarded
// command that comes without the token.
#include <array>

#include "device/COMPort.h"

namespace rivo::device {

namespace {

constexpr const char* kToken = "QJV";

// Two tests for "old firmware" exist, one per command; for every firmware the
// program accepts they agree, but unknown versions below 16 differ.
enum class BareWhen { Never, Is16, AtMost16, Is16Or17 };

struct Row {
    Guarded command;
    const char* letters;
    BareWhen bare;
    const char* lettersAt16;  // when firmware 1.0 uses other letters
    const char* tail;         // fixed payload that follows the token
};

constexpr std::array kRows{
    Row{Guarded::StopKeyCapture, "L", BareWhen::Never, nullptr, ""},
    Row{Guarded::StartKeyCapture, "G", BareWhen::Is16Or17, "C", ""},
    Row{Guarded::StoreProfileName, "FNS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::StoreProtocol, "FPS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::WritePinDirections, "SIS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::WriteEntryCount, "SCS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::WriteEntry, "SAS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::WritePinInversion, "SVS", BareWhen::Never, nullptr, ""},
    Row{Guarded::WriteConfigBlock, "EC", BareWhen::AtMost16, nullptr, ""},
    Row{Guarded::WriteHardwareVersion, "EH", BareWhen::AtMost16, nullptr, ""},
    Row{Guarded::WriteOtherSettings, "ES1", BareWhen::AtMost16, nullptr, ""},
    Row{Guarded::EnterUpdateMode, "EF", BareWhen::Is16, nullptr, ""},
    Row{Guarded::SetClock, "TS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::SetClockCorrection, "TCS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::SetDaylightSaving, "TDS", BareWhen::Is16, nullptr, ""},
    Row{Guarded::SetWakeup, "WS", BareWhen::AtMost16, nullptr, ""},
    Row{Guarded::WakeupOff, "WS", BareWhen::Is16, nullptr, "0000000000"},
};

bool isBare(BareWhen rule, std::uint8_t fw) {
    switch (rule) {
    case BareWhen::Never: return false;
    case BareWhen::Is16: return fw == 16;
    case BareWhen::AtMost16: return fw <= 16;
    case BareWhen::Is16Or17: return fw == 16 || fw == 17;
    }
    return false;
}

}  // namespace

std::string guardedCommand(Guarded command, std::uint8_t firmwareVersion, std::uint8_t block) {
    for (const Row& row : kRows) {
        if (row.command != command) continue;
        bool bare = isBare(row.bare, firmwareVersion);
        std::string out = (bare && row.lettersAt16 && firmwareVersion == 16) ? row.lettersAt16 : row.letters;
        // The block number of "EC" sits between the letters and the token.
        if (command == Guarded::WriteConfigBlock) out += static_cast<char>(block);
        if (!bare) out += kToken;
        return out + row.tail;
    }
    return {};
}

}  // namespace rivo::device
