#pragma once
// A pulse-distance profile for the profile exchange tests; zeroSpace tells
// two of them apart.
#include <cstdint>

#include "analysis/Protocol.h"

namespace rivo::test {

inline analysis::TProtocol necLikeProtocol(std::uint8_t zeroSpace) {
    analysis::TProtocol p;
    p.Coding = 3;
    p.Modulation = analysis::PDM;
    p.Bits = 32;
    p.Header = {213, 106};
    p.preDataBits = 16;
    p.CodeCount = 1;
    p.Zero = {13, zeroSpace};
    p.One = {13, 40};
    p.Mask = {0xff, 0xff, 0, 0, 0, 0};
    p.System = {0x04, 0xfb, 0, 0, 0, 0};
    p.Mode = 1;
    p.Pause = 36;
    return p;
}

}  // namespace rivo::test
