/*
 * Text control lines drive the simulated device from outside. runControl splits a line into its
 * first word and the trimmed rest, applies it to the Receiver or the LinkControl, and answers
 * "ok", "error " with a reason, or a JSON or hex text for the read-out commands. Small helpers
 * parse on/off words, byte values, fault schedules and key codes, so each branch only checks its
 * argument and forwards it. stateReport combines the device state as toJson writes it with a
 * "runtime" object of link and fault flags that are not part of that state.
 */
#include "ControlCommands.h"

#include <nlohmann/json.hpp>

#include "DeviceClock.h"
#include "util/Text.h"

namespace rivo::sim {

namespace {

// Half-open address range of the flash read-out; the end address is excluded.
constexpr std::uint32_t kFlashDumpStart = 0x000800;
constexpr std::uint32_t kFlashDumpEnd = 0x008000;

std::string error(const std::string& why) { return "error " + why; }

std::optional<bool> onOff(const std::string& arg) {
    if (arg == "on") return true;
    if (arg == "off") return false;
    return std::nullopt;
}

// At most three decimal digits are accepted, so stoi cannot throw. "256" or any sign is refused,
// while leading zeros pass: "007" gives 7.
std::optional<std::uint8_t> byteValue(const std::string& arg) {
    if (arg.empty() || arg.size() > 3 || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int v = std::stoi(arg);
    if (v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// Shared by the hardware, firmware and edition commands; the member pointer selects which Identity
// byte is set.
std::string setIdentity(Receiver& rx, std::uint8_t Identity::*field, const std::string& arg) {
    auto v = byteValue(arg);
    if (!v) return error("expected a byte value 0 to 255");
    rx.state().identity.*field = *v;
    rx.changed();
    return "ok";
}

// These are also the words accepted after fault-at, with None shown as "off".
const char* stepFaultName(StepFault f) {
    switch (f) {
        case StepFault::None: return "off";
        case StepFault::Unplug: return "unplug";
        case StepFault::Silent: return "silent";
        case StepFault::DropReply: return "drop-reply";
        case StepFault::Corrupt: return "corrupt";
    }
    return "off";
}

// fault-at N unplug|silent|drop-reply|corrupt [NAME], or fault-at off
std::string armStepFault(Receiver& rx, const std::string& arg) {
    const std::string usage =
        "usage: fault-at N unplug|silent|drop-reply|corrupt [NAME] (N = 1 for the next command [named NAME]) | "
        "fault-at off";
    if (arg == "off") {
        rx.faultAtCommand(0, StepFault::None);
        return "ok";
    }
    auto blank = arg.find(' ');
    if (blank == std::string::npos) return error(usage);
    std::string count = arg.substr(0, blank), kind = util::trim(arg.substr(blank + 1)), name;
    if (auto sep = kind.find(' '); sep != std::string::npos) {
        name = util::trim(kind.substr(sep + 1));
        kind = kind.substr(0, sep);
    }
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos)
        return error(usage);
    unsigned n = static_cast<unsigned>(std::stoul(count));
    if (n == 0) return error(usage);
    // None is not in this list, so "fault-at 2 off" is refused; off works only on its own.
    for (StepFault f : {StepFault::Unplug, StepFault::Silent, StepFault::DropReply, StepFault::Corrupt})
        if (kind == stepFaultName(f)) {
            rx.faultAtCommand(n, f, name);
            return "ok";
        }
    return error(usage);
}

// keycode|press HEX12 [split N | cut N]: "press" is a key pressed once the
// program listens, one per start of key-code capture.
std::string queueKeyCode(Receiver& rx, const std::string& cmd, const std::string& arg) {
    std::size_t blank = arg.find(' ');
    auto k = parseKeyCode(arg.substr(0, blank));
    if (!k) return error(k.error());
    if (blank != std::string::npos) {
        // After the key code comes "split N" or "cut N", with N from 1 to 5. A missing or
        // unreadable N stays 0 and is refused.
        std::string how = util::trim(arg.substr(blank + 1));
        std::size_t sep = how.find(' ');
        std::string mode = how.substr(0, sep);
        int n = 0;
        if (sep != std::string::npos)
            if (auto v = byteValue(util::trim(how.substr(sep + 1)))) n = *v;
        if ((mode != "split" && mode != "cut") || n < 1 || n > 5)
            return error("usage: " + cmd + " HEX12 [split N|cut N] (N = 1 to 5 bytes first)");
        // The split is set up before the code is queued, and only when a mode is given.
        rx.splitNextReport(n, mode == "split");
    }
    rx.queueKeyCode(*k, cmd == "press");
    return "ok";
}

}  // namespace

std::string stateReport(const Receiver& rx, const LinkControl& link) {
    // toJson's text is parsed back so that the runtime fields can be added as one more object
    // before the single dump.
    auto j = nlohmann::json::parse(toJson(rx.state()));
    const char* foreign = "off";
    switch (rx.foreign()) {
        case ForeignMode::Off: break;
        case ForeignMode::Probe: foreign = "on"; break;
        case ForeignMode::NoOk: foreign = "ok"; break;
        case ForeignMode::NotIdentified: foreign = "vc"; break;
    }
    j["runtime"] = {{"plugged", link.plugged()},
                    {"silent", rx.silent()},
                    {"foreign", foreign},
                    {"armed", rx.armed()},
                    {"capture_count", rx.captureCount()},
                    {"key_capture", rx.keyCapture()},
                    {"input_reporting", rx.inputReporting()},
                    {"queued_captures", rx.queuedCaptures()},
                    {"queued_codes", rx.queuedKeyCodes()},
                    {"drop_ack", rx.ackFault() == AckFault::Once     ? "once"
                                 : rx.ackFault() == AckFault::Always ? "always"
                                                                     : "off"},
                    {"fault_at", rx.stepFaultIn()},
                    {"fault", stepFaultName(rx.stepFault())},
                    {"commands_done", rx.commandsDone()}};
    return j.dump();
}

// Argument-free commands check that arg is empty, so "state now" or "corrupt x" falls through to
// "unknown command". An empty line matches no branch and is caught at the end.
std::string runControl(const std::string& rawLine, Receiver& rx, LinkControl& link) {
    std::string line = util::trim(rawLine);
    auto space = line.find(' ');
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : util::trim(line.substr(space + 1));

    if (cmd == "unplug" || cmd == "replug") {
        std::string why = cmd == "unplug" ? link.unplug() : link.replug();
        return why.empty() ? "ok" : error(why);
    }
    if (cmd == "silent") {
        auto on = onOff(arg);
        if (!on) return error("usage: silent on|off");
        rx.setSilent(*on);
        return "ok";
    }
    if (cmd == "foreign") {
        if (arg == "on") rx.setForeign(ForeignMode::Probe);
        else if (arg == "off") rx.setForeign(ForeignMode::Off);
        else if (arg == "ok") rx.setForeign(ForeignMode::NoOk);
        else if (arg == "vc") rx.setForeign(ForeignMode::NotIdentified);
        else return error("usage: foreign on|off|ok|vc");
        return "ok";
    }
    if (cmd == "drop-ok") {
        // No argument means 1, and zero is refused.
        auto n = arg.empty() ? std::optional<std::uint8_t>(1) : byteValue(arg);
        if (!n || *n == 0) return error("usage: drop-ok [N] (1 = the next OK)");
        rx.dropNextOk(*n);
        return "ok";
    }
    if (cmd == "drop-block-ok") {
        auto on = onOff(arg);
        if (!on) return error("usage: drop-block-ok on|off");
        rx.setBlockOkFault(*on);
        return "ok";
    }
    if (cmd == "corrupt" && arg.empty()) {
        rx.corruptNextByte();
        return "ok";
    }
    if (cmd == "fault-at") return armStepFault(rx, arg);
    if (cmd == "drop-ack") {
        if (arg == "once") rx.setAckFault(AckFault::Once);
        else if (arg == "always") rx.setAckFault(AckFault::Always);
        else if (arg == "off") rx.setAckFault(AckFault::Off);
        else return error("usage: drop-ack once|always|off");
        return "ok";
    }
    if (cmd == "bootloader" && arg.empty()) {
        rx.enterUpdateMode();
        return "ok";
    }
    if (cmd == "normal" && arg.empty()) {
        rx.leaveUpdateMode();
        return "ok";
    }
    if (cmd == "state" && arg.empty()) return stateReport(rx, link);
    if (cmd == "eeprom" && arg.empty()) return hexText(rx.state().eeprom.data(), rx.state().eeprom.size());
    if (cmd == "commands" && arg.empty()) return nlohmann::json(rx.commandCounts()).dump();
    if (cmd == "history" && arg.empty()) return nlohmann::json(rx.history()).dump();
    if (cmd == "flash" && arg.empty()) {
        // The application area, which a firmware update rewrites.
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t a = kFlashDumpStart; a < kFlashDumpEnd; ++a) bytes.push_back(rx.state().programByte(a));
        return hexText(bytes.data(), bytes.size());
    }
    if (cmd == "capture") {
        auto c = parseCapture(arg);
        if (!c) return error(c.error());
        rx.queueCapture(std::move(*c));
        return "ok";
    }
    if (cmd == "keycode" || cmd == "press") return queueKeyCode(rx, cmd, arg);
    if (cmd == "input") {
        auto v = byteValue(arg);
        if (!v) return error("usage: input BITS (0 to 255, bit 0 = pin 1)");
        rx.queueInputPins(*v);
        return "ok";
    }
    if (cmd == "since-set") {
        // Backdates the last "set clock", so that the twelve-hour rule of the
        // automatic calibration can be tried without waiting.
        if (arg.empty() || arg.size() > 10 || arg.find_first_not_of("0123456789") != std::string::npos)
            return error("expected seconds 0 to 4294967295");
        long long seconds = std::stoll(arg);
        if (seconds > 4294967295LL) return error("expected seconds 0 to 4294967295");
        backdateClockSet(rx.state().clock, seconds, rx.hostTime());
        rx.changed();
        return "ok";
    }
    if (cmd == "hardware") return setIdentity(rx, &Identity::hardware, arg);
    if (cmd == "firmware") return setIdentity(rx, &Identity::firmware, arg);
    if (cmd == "edition") return setIdentity(rx, &Identity::edition, arg);
    if (cmd.empty()) return error("empty command");
    return error("unknown command: " + line);
}

}  // namespace rivo::sim
