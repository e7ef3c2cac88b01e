#pragma once
// The toggle-bit calculator: several codes of one key in, the bits in which
// they differ, the toggle bit and system mask teach-in would derive from
// them, beside the toggle bit and mask of the stored profile, and each code
// as the receiver reports it: without the stored toggle bit, which is the
// one the receiver works with (remote::reportedCode), whatever the codes
// suggest.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Protocol.h"

namespace rivo::remote {

using analysis::T6ByteArray;

struct ToggleCalculation {
    std::vector<T6ByteArray> codes;
    // Bit positions (0..47) that are not the same in all codes, ascending.
    std::vector<int> differingBits;
    // As teach-in's toggle-bit phase decides it: 0 none, 255 not one bit
    // (the codes differ in more than one bit, or from press to press in
    // different bits).
    std::uint8_t toggleBit = 0;
    // The system mask teach-in would take from these codes with that toggle
    // bit (over one key's codes: the bits that change besides it).
    T6ByteArray systemMask{};
    // The profile the receiver stores is known (from the device or a file);
    // without it nothing below is known.
    bool profileKnown = false;
    std::uint8_t storedToggleBit = 0;
    T6ByteArray storedMask{};
    // System code of the first code with the stored mask and toggle bit.
    T6ByteArray systemCode{};
    // Each code without the stored toggle bit: what the receiver reports.
    std::vector<T6ByteArray> reported;
    // All reported codes are the same: the key gives one code.
    bool oneReportedCode = false;
};

// `stored` is the profile the receiver holds (the device's or a file's);
// std::nullopt when neither is at hand.
ToggleCalculation calculateToggle(const std::vector<T6ByteArray>& codes,
                                  const std::optional<analysis::TProtocol>& stored);

// Reads the codes the user typed: each exactly 12 hexadecimal digits (blanks
// around it are ignored). The message to show for the first one refused, or
// for fewer than two codes.
struct ParsedCodes {
    std::vector<T6ByteArray> codes;
    std::optional<std::string> error;
};
ParsedCodes parseToggleCodes(const std::vector<std::string>& texts);

// The result as the window and the terminal show it, one line each.
std::vector<std::string> toggleReportLines(const ToggleCalculation& c);

// "Bits 3, 12 und 15" / "Bit 12" / "keine".
std::string bitListText(const std::vector<int>& bits);

}  // namespace rivo::remote
