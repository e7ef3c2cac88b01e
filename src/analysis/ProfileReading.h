#pragma once
// A capture read the way the receiver reads it with the profile it stores:
// the decoder of the profile's modulation, with the profile's own header
// and symbol lengths as the only length groups and the profile's tolerance
// (EPS). What teach-in would make of the capture does not matter here: the
// receiver neither merges lengths nor widens its tolerance to a press.
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/AnalysisRecorder.h"
#include "analysis/Protocol.h"

namespace rivo::analysis {

struct ProfileReading {
    bool accepted = false;
    T6ByteArray code{};  // as decoded, toggle bit included (valid when accepted)
    int bits = 0;        // data bits the decoder read
    int tolerance = 0;   // ticks either side of a stored length
    // Every length fits the profile, but the press ends before the
    // profile's last bit: the receiver saw only part of it.
    bool truncated = false;
    // Why the profile does not take the capture: the first length that fits
    // none of its lengths (rule UnmatchedLength, HeaderPulse, HeaderSpace,
    // with the stored length it came closest to), or the bit count (Bits).
    std::optional<AnalysisFailure> failure;
};

// A profile whose modulation the receiver can decode (not a cleared or
// blank record).
bool isStoredProfile(const TProtocol& stored);

// The tolerance the receiver reads with: the profile's EPS; a profile
// without one is read with teach-in's starting tolerance.
int profileTolerance(const TProtocol& stored);

ProfileReading readWithProfile(const TProtocol& stored, std::span<const std::uint8_t> ticks);

}  // namespace rivo::analysis
