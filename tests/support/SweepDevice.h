#pragma once
// The device a whole-state sweep starts from, as edits of the stand-in's
// state file: one well-filled receiver (a profile "Flur", an action table
// with power entries and output actions, inverted pins, a clock three days
// off with a correction and the daylight-saving switch on, a wake-up time,
// other settings), so that whatever a faulted run garbles or loses shows in
// the whole state. Shared by the terminal's sweep and the windows'.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

#include "ExchangeFixtures.h"
#include "actions/ActionTable.h"
#include "analysis/Protocol.h"
#include "maintenance/ConfigImage.h"

namespace rivo::test::sweep {

constexpr std::uint8_t kSweepFirmware = 33;

// The profile the device holds, and another one for files to load.
analysis::TProtocol deviceProtocol();
analysis::TProtocol fileProtocol();
// The action table the device holds, and another one for files to load.
actions::ActionTable deviceActionTable();
actions::ActionTable fileActionTable();

// The well-filled device.
void wellFilledDevice(nlohmann::json& state);
// The first ten bytes of block 0 as a blank memory has them; the rest as before.
void blankLookingBlock0(nlohmann::json& state);
void blankMemory(nlohmann::json& state);
// The well-filled device, then `more`.
std::function<void(nlohmann::json&)> with(std::function<void(nlohmann::json&)> more);

// A configuration image of distinct bytes, `salt` telling two apart.
maintenance::ConfigImage distinctImage(int salt);

}  // namespace rivo::test::sweep
