// The normal firmware's command set. Commands come without terminators, so
// each is recognised by its letters and then takes exactly the payload its
// kind needs; bytes that start no command are dropped one at a time.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "DeviceClock.h"
#include "Receiver.h"

namespace rivo::sim {

namespace {

using In = std::span<const std::uint8_t>;

// When the guard token "QJV" must follow the command letters.
enum class Token {
    None,        // read commands: never
    BareAt16,    // omitted by firmware 1.0 only
    BareUpTo16,  // omitted by firmware 1.0 and older
    BareUpTo17,  // start of key-code capture: bare up to firmware 1.1
    Always,      // pin inversion: only firmware 2.x knows it
    Stop,        // stop of key-code capture: always sent with it, also to 1.0
};

using Run = Step (*)(In payload, bool idle, Receiver& rx);

// One row of the command table: the letters that name the command, its guard-token rule, and the
// handler, which is given the payload after the letters and the token. A null handler marks "EC",
// whose token follows the block number; writeBlock parses that command from the whole input.
struct Command {
    std::string_view letters;
    Token token;
    Run run;
};

// Partial means the input ended before the comparison could decide, so more bytes may still turn
// it into Yes or No.
enum class Match { Yes, No, Partial };

// Compares up to three bytes at pos with the token. Input that stops early, even right at pos,
// gives Partial; the first differing byte gives No at once.
Match matchToken(In in, std::size_t pos) {
    static constexpr std::uint8_t kToken[3] = {'Q', 'J', 'V'};
    for (std::size_t i = 0; i < 3; ++i) {
        if (pos + i >= in.size()) return Match::Partial;
        if (in[pos + i] != kToken[i]) return Match::No;
    }
    return Match::Yes;
}

// Firmware numbers follow the Token comments, where 16 is 1.0 and 17 is 1.1. For example,
// BareUpTo16 with firmware 16 gives false, so no token is expected, while firmware 21 gives true.
bool tokenRequired(Token t, std::uint8_t fw) {
    switch (t) {
        case Token::None: return false;
        case Token::BareAt16: return fw != 16;
        case Token::BareUpTo16: return fw > 16;
        case Token::BareUpTo17: return fw > 17;
        case Token::Always: return true;
        case Token::Stop: return fw != 16;
    }
    return false;
}

// Where the payload starts after the letters at in[0, pos), or the step to
// take when the guard token decides (missing where required, present where
// the firmware does not know it: the device ignores such a command).
struct PayloadStart {
    std::size_t pos;
    std::optional<Step> step;
};

// A required token is consumed (pos + 3); if it is absent the command is rejected, and if it is
// only partly there, more input is awaited. A token that the firmware does not expect rejects the
// command, except with Stop, where it is consumed. A half-seen unexpected token waits only while
// the link is busy; on an idle link the payload simply starts at pos.
PayloadStart payloadStart(In in, std::size_t pos, Token t, bool idle, std::uint8_t fw) {
    if (t == Token::None) return {pos, std::nullopt};
    Match m = matchToken(in, pos);
    if (tokenRequired(t, fw)) {
        if (m == Match::Partial) return {pos, Step::needMore()};
        if (m == Match::No) return {pos, Step::reject()};
        return {pos + 3, std::nullopt};
    }
    if (m == Match::Yes) return t == Token::Stop ? PayloadStart{pos + 3, std::nullopt} : PayloadStart{pos, Step::reject()};
    if (m == Match::Partial && !idle) return {pos, Step::needMore()};
    return {pos, std::nullopt};
}

void sendBytes(Receiver& rx, const std::uint8_t* data, std::size_t n) {
    rx.send(std::string_view(reinterpret_cast<const char*>(data), n));
}

// Most significant byte first: 0x01020304 goes out as 01 02 03 04. A negative value arrives here
// already cast to its 32-bit two's-complement pattern.
void sendBigEndian(Receiver& rx, std::uint32_t v) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    sendBytes(rx, b, 4);
}

bool allDigits(In p) {
    return std::all_of(p.begin(), p.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

// Reads the ASCII digits at positions at and at+1, so "07" gives 7. Callers check allDigits first
// and must supply at least at+2 bytes.
int twoDigits(In p, std::size_t at) { return (p[at] - '0') * 10 + (p[at + 1] - '0'); }

// --- identification ---------------------------------------------------------

Step probe(In, bool, Receiver& rx) {
    rx.answerProbe();
    return Step::done(0);
}
Step secondProbe(In, bool, Receiver& rx) {
    rx.answerSecondProbe();
    return Step::done(0);
}
Step identify(In, bool, Receiver& rx) {
    rx.answerIdentify();
    return Step::done(0);
}
Step versions(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().identity.hardware);
    rx.sendByte(rx.state().identity.firmware);
    return Step::done(0);
}
Step edition(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().identity.edition);
    return Step::done(0);
}
Step deviceName(In, bool, Receiver& rx) {
    const std::string& name = rx.state().identity.name;
    rx.sendByte(static_cast<std::uint8_t>(name.size()));
    rx.send(name);
    return Step::done(0);
}
// The power-button state during an update is only safe from hardware 1.1 on.
Step bootVersion(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().identity.hardware);
    return Step::done(0);
}
Step programEnd(In, bool, Receiver& rx) {
    rx.setKeyCapture(false);
    rx.setInputReporting(false);
    return Step::done(0);
}
Step letterC(In p, bool idle, Receiver& rx) {
    // Firmware 1.0 starts key-code capture with "C"; later ones take it as
    // the program's goodbye.
    if (rx.state().identity.firmware == 16) {
        rx.setKeyCapture(true);
        return Step::done(0);
    }
    return programEnd(p, idle, rx);
}
Step startKeyCapture(In, bool, Receiver& rx) {
    rx.setKeyCapture(true);
    return Step::done(0);
}
Step stopKeyCapture(In, bool, Receiver& rx) {
    rx.setKeyCapture(false);
    return Step::done(0);
}

// --- clock --------------------------------------------------------------------

Step readClock(In, bool, Receiver& rx) {
    auto b = clockBytes(rx.state().clock, rx.hostTime());
    sendBytes(rx, b.data(), b.size());
    return Step::done(0);
}
// Twelve digits are read as six two-digit fields, followed by a daylight flag of '0' or '1'. A
// malformed payload still consumes all 13 bytes but changes nothing, and the state counts as
// changed only when setClockFrom reports a change.
Step setClock(In p, bool, Receiver& rx) {
    if (p.size() < 13) return Step::needMore();
    if (allDigits(p.first(12)) && (p[12] == '0' || p[12] == '1')) {
        int f[6];
        for (int i = 0; i < 6; ++i) f[i] = twoDigits(p, static_cast<std::size_t>(2 * i));
        if (setClockFrom(rx.state().clock, f, p[12] == '1', rx.hostTime())) rx.changed();
    }
    return Step::done(13);
}
Step readCorrection(In, bool, Receiver& rx) {
    sendBigEndian(rx, static_cast<std::uint32_t>(rx.state().correction()));
    return Step::done(0);
}
Step readSinceSet(In, bool, Receiver& rx) {
    sendBigEndian(rx, secondsSinceSet(rx.state().clock, rx.hostTime()));
    return Step::done(0);
}
// The scan stops at the first non-digit or after kMaxChars characters, which is room for
// "-2147483648". If the input runs out early while the link is busy, more is awaited because
// further digits may follow. Example: "+120TR" takes 4 bytes and sets 120. A lone "-" on an idle
// link takes 1 byte and changes nothing. Eleven digits such as 99999999999 clamp to INT32_MAX.
Step setCorrection(In p, bool idle, Receiver& rx) {
    // A decimal number with an optional sign, ended by the next command's
    // first letter or by the end of the transmission.
    constexpr std::size_t kMaxChars = 11;
    std::size_t i = 0;
    if (!p.empty() && (p[0] == '-' || p[0] == '+')) i = 1;
    while (i < p.size() && i < kMaxChars && p[i] >= '0' && p[i] <= '9') ++i;
    if (i == p.size() && i < kMaxChars && !idle) return Step::needMore();
    std::string text(reinterpret_cast<const char*>(p.data()), i);
    bool hasDigit = text.find_first_of("0123456789") != std::string::npos;
    if (hasDigit) {
        long long v = std::strtoll(text.c_str(), nullptr, 10);
        v = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
        rx.state().setCorrection(static_cast<std::int32_t>(v));
        rx.changed();
    }
    return Step::done(i);
}
Step readDaylight(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().clock.daylightSaving ? 1 : 0);
    return Step::done(0);
}
// Any flag byte other than '0' or '1' is consumed without effect.
Step setDaylight(In p, bool, Receiver& rx) {
    if (p.empty()) return Step::needMore();
    if (p[0] == '0' || p[0] == '1') {
        setDaylightSwitch(rx.state().clock, p[0] == '1', rx.hostTime());
        rx.changed();
    }
    return Step::done(1);
}
Step readWakeup(In, bool, Receiver& rx) {
    sendBytes(rx, rx.state().clock.wakeup.data(), 5);
    return Step::done(0);
}
// Ten digits become the five wake-up bytes, two digits each. A payload containing any non-digit is
// consumed and ignored.
Step setWakeup(In p, bool, Receiver& rx) {
    if (p.size() < 10) return Step::needMore();
    if (allDigits(p.first(10))) {
        for (std::size_t i = 0; i < 5; ++i) rx.state().clock.wakeup[i] = static_cast<std::uint8_t>(twoDigits(p, 2 * i));
        rx.changed();
    }
    return Step::done(10);
}

// --- configuration memory and settings ----------------------------------------

Step readBlock(In p, bool, Receiver& rx) {
    // The payload byte is a block number. A number beyond the memory gets no reply but still uses
    // its byte.
    if (p.empty()) return Step::needMore();
    if (p[0] < kEepromSize / kBlockSize) sendBytes(rx, rx.state().eeprom.data() + p[0] * kBlockSize, kBlockSize);
    return Step::done(1);
}
// The second byte becomes the hardware version only when the first byte is 0x02; any other pair is
// consumed and ignored.
Step writeHardwareVersion(In p, bool, Receiver& rx) {
    if (p.size() < 2) return Step::needMore();
    if (p[0] == 0x02) {
        rx.state().identity.hardware = p[1];
        rx.changed();
    }
    return Step::done(2);
}
Step readOtherSettings(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().otherSettings);
    return Step::done(0);
}
Step writeOtherSettings(In p, bool, Receiver& rx) {
    if (p.empty()) return Step::needMore();
    rx.state().otherSettings = p[0];
    rx.changed();
    return Step::done(1);
}
Step enterUpdate(In, bool, Receiver& rx) {
    rx.enterUpdateMode();
    return Step::done(0);
}

// --- raw capture ----------------------------------------------------------------

Step arm(In, bool, Receiver& rx) {
    rx.arm();
    return Step::done(0);
}
Step armSecondPacket(In, bool, Receiver& rx) {
    rx.arm(true);
    return Step::done(0);
}
Step captureCount(In, bool, Receiver& rx) {
    rx.sendByte(rx.captureCount());
    return Step::done(0);
}
Step captureRead(In, bool, Receiver& rx) {
    rx.sendCapture();
    return Step::done(0);
}

// --- profile ----------------------------------------------------------------------

Step readName(In, bool, Receiver& rx) {
    sendBytes(rx, rx.state().eeprom.data() + kNameOffset, kNameSize);
    return Step::done(0);
}
Step readProtocol(In, bool, Receiver& rx) {
    sendBytes(rx, rx.state().eeprom.data() + kProtocolOffset, kProtocolSize);
    return Step::done(0);
}
// On a busy link the command waits for a full kNameSize bytes. On an idle link, whatever has
// arrived is the name, and the rest of the field is filled with zero bytes. Bytes beyond kNameSize
// are left for the next command.
Step storeName(In p, bool idle, Receiver& rx) {
    // No length and no terminator: the name is what arrives with the command.
    if (p.size() < kNameSize && !idle) return Step::needMore();
    std::size_t n = std::min(p.size(), kNameSize);
    auto* field = rx.state().eeprom.data() + kNameOffset;
    std::memset(field, 0, kNameSize);
    std::memcpy(field, p.data(), n);
    rx.changed();
    return Step::done(n);
}
// This command ignores idle, so a payload shorter than kProtocolSize keeps waiting even on an idle
// link.
Step storeProtocol(In p, bool, Receiver& rx) {
    if (p.size() < kProtocolSize) return Step::needMore();
    std::memcpy(rx.state().eeprom.data() + kProtocolOffset, p.data(), kProtocolSize);
    rx.changed();
    return Step::done(kProtocolSize);
}

// --- pins and action table ------------------------------------------------------

Step readPinDirections(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().pinDirections);
    return Step::done(0);
}
Step readPinInvert(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().pinInvert);
    return Step::done(0);
}
Step readEntryCount(In, bool, Receiver& rx) {
    rx.sendByte(rx.state().actionCount);
    return Step::done(0);
}
// A slot is answered only if it lies below the current entry count and has been stored. Otherwise
// nothing is sent, yet the slot byte is still consumed.
Step readEntry(In p, bool, Receiver& rx) {
    if (p.empty()) return Step::needMore();
    auto it = rx.state().actions.find(p[0]);
    if (p[0] < rx.state().actionCount && it != rx.state().actions.end())
        sendBytes(rx, it->second.data(), it->second.size());
    return Step::done(1);
}
// Setting writes carry the value and a zero byte.
Step writeByteSetting(In p, Receiver& rx, std::uint8_t SimState::*field) {
    if (p.size() < 2) return Step::needMore();
    rx.state().*field = p[0];
    rx.changed();
    rx.sendOk();
    return Step::done(2);
}
Step writePinDirections(In p, bool, Receiver& rx) { return writeByteSetting(p, rx, &SimState::pinDirections); }
Step writePinInvert(In p, bool, Receiver& rx) { return writeByteSetting(p, rx, &SimState::pinInvert); }
// Lowering the count drops stored entries at or above it: going from 10 to 4 removes slots 4 to 9.
// Raising the count creates no entries.
Step writeEntryCount(In p, bool, Receiver& rx) {
    Step s = writeByteSetting(p, rx, &SimState::actionCount);
    if (s.kind == Step::Done) std::erase_if(rx.state().actions, [&](const auto& e) { return e.first >= rx.state().actionCount; });
    return s;
}
// length counts the mode byte and everything after it. Examples: M = 0x47 has low bits 7 and
// codeLength 2 from its top three bits, so length is 4. M = 0x0B has bit 3 set and codeLength 3,
// so length is 4. M = 0x04 with flag 0x30 adds one byte for each of flag bits 5 and 4, so length
// is 2 + 2 + 4 = 8.
Step writeEntry(In p, bool, Receiver& rx) {
    // Slot, mode byte M, then by kind: flag byte, delay bytes, code.
    if (p.size() < 2) return Step::needMore();
    std::uint8_t m = p[1];
    std::size_t codeLength = 0, length = 0;
    if ((m & 7) == 7) {
        codeLength = m >> 5;
        length = 2 + codeLength;
    } else if (m & 0x08) {
        codeLength = m & 7;
        length = 1 + codeLength;
    } else {
        if (p.size() < 3) return Step::needMore();
        std::uint8_t f = p[2];
        codeLength = m & 7;
        length = 2 + ((f >> 5) & 1) + ((f >> 4) & 1) + codeLength;
    }
    if (p.size() < 1 + length) return Step::needMore();
    // An entry whose code length lies outside 2 to 6 is consumed whole but is neither stored nor
    // confirmed.
    if (codeLength >= 2 && codeLength <= 6) {
        rx.state().actions[p[0]] = Bytes(p.begin() + 1, p.begin() + 1 + static_cast<std::ptrdiff_t>(length));
        rx.changed();
        rx.sendOk();
    }
    return Step::done(1 + length);
}
Step startInputReporting(In, bool, Receiver& rx) {
    rx.setInputReporting(true);
    return Step::done(0);
}
Step stopInputReporting(In, bool, Receiver& rx) {
    rx.setInputReporting(false);
    return Step::done(0);
}

// Rows are matched by prefix in interpretCommand. No name here is a prefix of another, so at most
// one row can fully match an input. "AA" and "AS" share the same handler.
const Command kCommands[] = {
    {"\xFE", Token::None, probe},
    {"R", Token::None, secondProbe},
    {"I", Token::None, programEnd},
    {"C", Token::None, letterC},
    {"G", Token::BareUpTo17, startKeyCapture},
    {"L", Token::Stop, stopKeyCapture},
    {"VC", Token::None, identify},
    {"VV", Token::None, versions},
    {"VH", Token::None, edition},
    {"VN", Token::None, deviceName},
    {"VB", Token::None, bootVersion},
    {"TR", Token::None, readClock},
    {"TS", Token::BareAt16, setClock},
    {"TCR", Token::None, readCorrection},
    {"TCL", Token::None, readSinceSet},
    {"TCS", Token::BareAt16, setCorrection},
    {"TDR", Token::None, readDaylight},
    {"TDS", Token::BareAt16, setDaylight},
    {"WR", Token::None, readWakeup},
    {"WS", Token::BareUpTo16, setWakeup},
    {"EB", Token::None, readBlock},
    {"EC", Token::None, nullptr},  // the token follows the block number
    {"EH", Token::BareUpTo16, writeHardwareVersion},
    {"ER1", Token::None, readOtherSettings},
    {"ES1", Token::BareUpTo16, writeOtherSettings},
    {"EF", Token::BareAt16, enterUpdate},
    {"AA", Token::None, arm},
    {"AS", Token::None, arm},
    {"AB", Token::None, armSecondPacket},
    {"AC", Token::None, captureCount},
    {"AR", Token::None, captureRead},
    {"FNR", Token::None, readName},
    {"FPR", Token::None, readProtocol},
    {"FNS", Token::BareAt16, storeName},
    {"FPS", Token::BareAt16, storeProtocol},
    {"SIR", Token::None, readPinDirections},
    {"SVR", Token::None, readPinInvert},
    {"SCR", Token::None, readEntryCount},
    {"SAR", Token::None, readEntry},
    {"SIS", Token::BareAt16, writePinDirections},
    {"SVS", Token::Always, writePinInvert},
    {"SCS", Token::BareAt16, writeEntryCount},
    {"SAS", Token::BareAt16, writeEntry},
    {"SPA", Token::None, startInputReporting},
    {"SPD", Token::None, stopInputReporting},
};

// Parses from the start of the whole input: in[2] is the block number and the token rule applies
// at position 3. So the data starts at 6 with the token and at 3 without it. An out-of-range block
// number still consumes its data, and the OK is left out while the block-OK fault is on.
Step writeBlock(In in, bool idle, Receiver& rx) {
    // "EC", block number, [token], 32 bytes.
    if (in.size() < 3) return Step::needMore();
    PayloadStart start = payloadStart(in, 3, Token::BareUpTo16, idle, rx.state().identity.firmware);
    if (start.step) return *start.step;
    if (in.size() < start.pos + kBlockSize) return Step::needMore();
    std::uint8_t block = in[2];
    if (block < kEepromSize / kBlockSize) {
        std::memcpy(rx.state().eeprom.data() + block * kBlockSize, in.data() + start.pos, kBlockSize);
        rx.changed();
        if (!rx.blockOkFault()) rx.sendOk();
    }
    return Step::done(start.pos + kBlockSize);
}

}  // namespace

// Walks the table in order. If the input so far matches only the beginning of some names, such as
// a lone "T", more input is requested; if it matches no name, skip is returned. For a Done step,
// the byte count is shifted by the letters and token so that it counts from in[0]. Only completed
// commands are counted; token rejections and waits return before that.
Step interpretCommand(In in, bool idle, Receiver& rx) {
    bool partial = false;
    if (in.empty()) return Step::needMore();
    for (const Command& c : kCommands) {
        // Most commands differ in their first letter; looking at it first
        // spares a comparison of the whole name per command and byte.
        if (in[0] != static_cast<std::uint8_t>(c.letters[0])) continue;
        std::size_t n = std::min(in.size(), c.letters.size());
        if (std::memcmp(in.data(), c.letters.data(), n) != 0) continue;
        // The input ended inside this name, so the scan records that more bytes may still complete
        // it.
        if (n < c.letters.size()) {
            partial = true;
            continue;
        }
        Step s = Step::reject();
        if (!c.run) {
            s = writeBlock(in, idle, rx);
        } else {
            PayloadStart start = payloadStart(in, c.letters.size(), c.token, idle, rx.state().identity.firmware);
            if (start.step) return *start.step;
            s = c.run(in.subspan(start.pos), idle, rx);
            if (s.kind == Step::Done) s.used += start.pos;
        }
        if (s.kind == Step::Done) rx.countCommand(c.letters);
        return s;
    }
    return partial ? Step::needMore() : Step::skip();
}

}  // namespace rivo::sim
