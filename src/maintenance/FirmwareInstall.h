#pragma once
// What comes before and after the transfer of an image: the questions a user
// answers before anything is sent, and the configuration the new firmware
// version needs once the device is back.
#include <optional>
#include <string>

#include "device/Device.h"
#include "maintenance/FirmwareTransfer.h"
#include "util/Prompter.h"

namespace rivo::maintenance {

// The hardware version the firmware list is asked for: read from the update
// mode when nothing is known yet (0), chosen through the device's
// hardware-version question when the device does not know its own (255).
void identifyDeviceVersion(device::Device& device);

struct InstallChoice {
    int FVersion = 0;
    // Lowest program version that may install it; 0 for an image at hand.
    int SVersion = 0;
};

// Same version, downgrade, an image that needs a newer program: true when
// the install may go on. `softwareVersion` is this program's version,
// `makerAddress` the web address the newer-program message names.
bool confirmInstall(const InstallChoice& choice, const device::Device& device, util::Prompter& prompter,
                    int softwareVersion, const std::string& makerAddress);

enum class HardwareCheck { Fits, Refused, Declined };

// The hardware version an image is for against the device's, before
// anything is sent: an image for another one is refused with a message. An
// image that names none (a file at hand) asks whether it is meant for the
// connected device.
HardwareCheck confirmHardware(std::optional<int> imageHardware, const device::Device& device,
                              util::Prompter& prompter);

// Asks the device for its power-button wiring ("VB"); a device that does not
// answer, or that answers below 17, gets the warning. True when the install
// may go on.
bool confirmPowerButton(device::Device& device, util::Prompter& prompter);

// A fresh configuration after an update onto a blank memory, with the clock
// correction the device reports. False when a block was not acknowledged
// (the caller says so: the memory is then only partly written).
bool initializeEEPROM1(FirmwareTransfer& transfer);

// How the repeat intervals of block 1 ended: set, or why not.
enum class IntervalOutcome { Set, ReadsDiffer, NoAnswer, NotConfirmed };

// The repeat intervals of block 1 that firmware 2.1 (33) or 2.0 (32) needs.
// The block is written back only from two reads that came whole and agree,
// and read back; a garbled reply while the device still answers gets one
// more round.
IntervalOutcome initInterval(FirmwareTransfer& transfer, int version);

// What the user is told when the intervals were not set: the firmware runs,
// the configuration is not adapted to it, and what to do.
std::string intervalFailure(IntervalOutcome outcome);

// The re-initialisation after every update: initializeEEPROM1 on a blank
// memory, initInterval when going to 2.1 from below it or from 2.1 to 2.0.
// The message of what was left undone; empty when everything went through.
std::string reinitialiseAfterUpdate(FirmwareTransfer& transfer, bool blankMemory, int oldVersion, int newVersion);

}  // namespace rivo::maintenance
