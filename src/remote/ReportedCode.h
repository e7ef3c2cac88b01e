#pragma once
// The code of a key as the receiver reports it: the decoded code without
// the toggle bit of the profile the receiver stores. Every place that tells
// a user which code the receiver gives for a key, or compares such codes,
// goes through this one rule.
#include <cstdint>

#include "analysis/CodeBits.h"
#include "analysis/Protocol.h"

namespace rivo::remote {

// `toggleBit` is the stored profile's (0: none).
inline analysis::T6ByteArray reportedCode(analysis::T6ByteArray code, std::uint8_t toggleBit) {
    if (toggleBit != 0) analysis::setCodeBit(code, toggleBit, false);
    return code;
}

}  // namespace rivo::remote
