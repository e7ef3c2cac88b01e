#pragma once
// The control socket's command language (one line in, one line out):
//   unplug | replug | silent on|off | foreign on|off|ok|vc | drop-ok | corrupt
//   bootloader | normal | state | eeprom | capture T1,T2,... | keycode HEX12
//   input BITS | hardware N | firmware N | edition N
// Replies: "ok", a value, or "error <why>".
#include <string>

#include "Receiver.h"

namespace rivo::sim {

// The part of the control language that acts on the line itself.
class LinkControl {
public:
    virtual ~LinkControl() = default;
    virtual bool plugged() const = 0;
    // Return an empty text on success, else why not.
    virtual std::string unplug() = 0;
    virtual std::string replug() = 0;
};

std::string runControl(const std::string& line, Receiver& rx, LinkControl& link);

// The "state" reply: the saved state plus what lives only while powered.
std::string stateReport(const Receiver& rx, const LinkControl& link);

}  // namespace rivo::sim
