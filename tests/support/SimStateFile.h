#pragma once
// The stand-in's state as tests read it and prepare it.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "SimProcess.h"
#include "util/AtomicFile.h"

namespace rivo::test {

// Its state without the run-time part (plugged, faults armed, ...).
inline nlohmann::json stored(const SimProcess& sim) {
    nlohmann::json j = nlohmann::json::parse(sim.control("state"));
    j.erase("runtime");
    return j;
}

// Its state file edited while it is stopped (a device prepared with content
// no command of the program would leave), then started again.
inline void editState(SimProcess& sim, const std::function<void(nlohmann::json&)>& edit) {
    ASSERT_EQ(sim.stop(), 0);
    nlohmann::json j = nlohmann::json::parse(*util::readWholeFile(sim.stateFile()));
    edit(j);
    ASSERT_FALSE(util::writeFileAtomically(sim.stateFile(), j.dump()));
    sim.restart();
}

}  // namespace rivo::test
