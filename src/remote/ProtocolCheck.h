#pragma once
// The protocol block written back with a change (the key-repeat times): read
// twice first, since the block goes back whole and a byte lost or garbled on
// the way in would be stored for good, and read back after "FPS", which the
// device does not acknowledge.
#include "analysis/Protocol.h"
#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::remote {

// Ok with the block in `out`, or why nothing may be written.
device::WriteCheck readProtocolTwice(device::Device& d, analysis::TProtocol& out);

// "FPS" with the block of `p`, then "FPR": whether the device holds it.
device::WriteCheck storeProtocolChecked(device::Device& d, const analysis::TProtocol& p);

}  // namespace rivo::remote
