#pragma once
// "Zurücksetzen" with the clock correction it carries checked. The reset
// image keeps the device's own correction value, read once by the transfer;
// a reply lost or garbled on the way would be written into the device for
// good. So the value is read twice more beforehand, and three reads that do
// not agree stop the reset before anything is written.
#include <optional>

#include "device/Device.h"
#include "device/WriteCheck.h"
#include "maintenance/ConfigTransfer.h"

namespace rivo::maintenance {

struct CheckedReset {
    device::WriteCheck check = device::WriteCheck::NoAnswer;
    std::optional<ConfigTransfer> transfer;  // ready to run when check is Ok
};

CheckedReset checkedReset(device::Device& d);

}  // namespace rivo::maintenance
