#pragma once
// The toggle-bit calculator: several codes of one key in, the bits in which
// they differ, the toggle bit and system mask teach-in would derive from
// them with a given protocol, and each code as the receiver reports it.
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
    // The toggle bit the receiver would work with: the one found, or the
    // protocol's own when the codes show none (0) or none clearly (255),
    // since then nothing the codes tell replaces what is stored.
    std::uint8_t usedToggleBit = 0;
    T6ByteArray systemMask{};
    // System code of the first code (without mask and toggle bit).
    T6ByteArray systemCode{};
    // Each code without its toggle bit: what the receiver reports.
    std::vector<T6ByteArray> reported;
    // All reported codes are the same: the key gives one code.
    bool oneReportedCode = false;
};

// `protocol` supplies the mask and toggle bit already known (the stored
// profile; a cleared record for none).
ToggleCalculation calculateToggle(const std::vector<T6ByteArray>& codes, const analysis::TProtocol& protocol);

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
