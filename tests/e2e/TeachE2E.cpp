/*
 * Builds the captures text for the simulated receiver and runs the terminal teach command against
 * it, then collects what the run left behind. addScript turns a key-press script into synthesized
 * frames and appends each one as a line of ticks through addTicks. runTeach writes that text to a
 * temporary file and starts the receiver on it. It then runs the command and reads back the stored
 * protocol block and name, the count of queued captures, the log lines and the JSON line.
 * detectionFrames feeds keys one after another through the engine's detection stream to count the
 * presses it needs.
 */
#include "TeachE2E.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "KeyPressScript.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "Synth.h"
#include "remote/ProtocolBlock.h"
#include "remote/TeachLog.h"

namespace rivo::test {

void addTicks(std::string& captures, const std::vector<int>& ticks) {
    // A comma goes before every tick but the first, so {3,5,2} becomes "3,5,2\n".
    for (std::size_t i = 0; i < ticks.size(); ++i) captures += (i ? "," : "") + std::to_string(ticks[i]);
    captures += "\n";
}

int detectionFrames(const std::vector<std::vector<std::uint8_t>>& keys) {
    analysis::AnalysisState s;
    EXPECT_TRUE(analysis::readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    analysis::DetectionStream stream(s);
    for (int i = 0; i < 60; ++i) {
        // Keys are taken in rotation: with two keys, press i uses keys[i % 2]. The press count
        // returned is 1-based.
        stream.feed(keys[static_cast<std::size_t>(i) % keys.size()]);
        if (stream.stored()) return i + 1;
    }
    return -1;
}

void addScript(std::string& captures, const std::string& protocol, std::uint32_t address, const std::string& script,
               int jitter, int skipPackets, std::uint32_t seed) {
    auto parts = sim::parseScript(script);
    ASSERT_TRUE(parts) << parts.error();
    auto presses = sim::scriptKeyPresses(protocol, address, *parts);
    ASSERT_TRUE(presses) << presses.error();
    sim::CaptureOptions options;
    options.jitter = jitter;
    options.skipPackets = skipPackets;
    sim::FrameSynthesizer synth(seed, options);
    for (const auto& press : *presses) {
        auto c = synth.capture(press);
        ASSERT_TRUE(c) << c.error();
        addTicks(captures, std::vector<int>(c->ticks.begin(), c->ticks.end()));
    }
}

namespace {

std::vector<std::string> readLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    std::vector<std::string> lines;
    // Only pieces ended by "\r\n" become lines, so a last line without a break is dropped. Each
    // pass erases the line and its two break bytes.
    for (std::size_t p; (p = all.find("\r\n")) != std::string::npos; all.erase(0, p + 2)) {
        std::string line = all.substr(0, p);
        // "dd.mm.yyyy hh:mm:ss  " before every line but the "\r" breaks.
        if (line.size() > 21 && line.compare(19, 2, "  ") == 0) line.erase(0, 21);
        lines.push_back(line);
    }
    return lines;
}

std::map<std::string, int> framesPerPage(const std::string& out) {
    std::map<std::string, int> frames;
    std::string page;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // The substr call drops the three characters "== " in front and three more at the end, so
        // "== Foo ==" counts under "Foo".
        if (line.rfind("== ", 0) == 0)
            page = line.substr(3, line.size() - 6);
        else if (line.rfind("  Signal ", 0) == 0)
            ++frames[page];
    }
    return frames;
}

}  // namespace

TeachRun runTeach(const std::string& captures, const std::string& name, const std::vector<std::string>& extra,
                  const std::string& input) {
    TeachRun run;
    TempDir dir;
    const std::string file = dir.file("captures.txt");
    std::ofstream(file) << captures;
    SimProcess sim({"--captures", file});
    ScopedSettings settings({sim.link()});
    std::vector<std::string> args{"--port", sim.link(), "--json", "teach", "--name", name, "--log", "--timeout", "5"};
    args.insert(args.end(), extra.begin(), extra.end());
    run.cli = runCli(args, input);

    auto eeprom = simEeprom(sim);
    // Decoding needs the whole protocol block followed by 16 name bytes. Zero bytes are skipped
    // rather than ending the name.
    if (eeprom.size() >= remote::kProtocolBlockSize + 16) {
        remote::ProtocolBlock block{};
        std::copy_n(eeprom.begin(), block.size(), block.begin());
        remote::decodeProtocolBlock(block, run.stored);
        for (std::size_t i = 0; i < 16; ++i)
            if (char c = static_cast<char>(eeprom[remote::kProtocolBlockSize + i]); c != 0) run.storedName += c;
    }
    // Parsing without exceptions turns a bad reply into a discarded value, which is not an object,
    // so queuedAfter stays -1.
    auto state = nlohmann::json::parse(sim.control("state"), nullptr, false);
    if (state.is_object() && state.contains("runtime")) run.queuedAfter = state["runtime"].value("queued_captures", -1);
    run.log = readLog(settings.folder() + "/Brovi/" + remote::kLogFileName);
    run.frames = framesPerPage(run.cli.out);
    std::istringstream out(run.cli.out);
    // When several lines start with "{", the last one wins.
    for (std::string line; std::getline(out, line);)
        if (line.rfind("{", 0) == 0) run.json = line;
    return run;
}

bool logHas(const TeachRun& run, const std::string& fragment) {
    for (const auto& l : run.log)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace rivo::test
