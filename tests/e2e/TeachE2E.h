#pragma once
// Teach-in end to end: key presses synthesized into a captures file, the
// stand-in replaying them, `rivomatic-cli teach` learning from it, and what
// the stand-in holds afterwards.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "SimProcess.h"
#include "analysis/Protocol.h"

namespace rivo::test {

// Appends the captures of a key-press script ("6d,6s,25d") of one remote.
// Every capture of `skipPackets` > 0 is the receiver's view after ignoring
// that many packets (the second packet of an NRC17 press).
void addScript(std::string& captures, const std::string& protocol, std::uint32_t address,
               const std::string& script, int jitter = 1, int skipPackets = 0, std::uint32_t seed = 7);
void addTicks(std::string& captures, const std::vector<int>& ticks);

// How many presses protocol detection takes when `keys` are pressed in turn,
// by the same per-frame step the engine runs, so that the captures for the
// next phases follow at once; -1 when it stores nothing within 60.
int detectionFrames(const std::vector<std::vector<std::uint8_t>>& keys);

struct TeachRun {
    CliResult cli;
    analysis::TProtocol stored;        // the block the stand-in holds
    std::string storedName;            // the name it holds
    std::vector<std::string> log;      // LearnRemote_Log.txt lines, stamps removed
    std::map<std::string, int> frames; // analysed key presses per page heading
    std::string json;                  // the --json result line
    int queuedAfter = -1;              // captures the stand-in still had
};

// Runs `teach --name NAME --log --json` (plus `extra`) against a stand-in
// replaying `captures`, answering questions from `input`.
TeachRun runTeach(const std::string& captures, const std::string& name, const std::vector<std::string>& extra,
                  const std::string& input = "");

bool logHas(const TeachRun& run, const std::string& fragment);

}  // namespace rivo::test
