// Every task that writes to the receiver, through the terminal program, at
// line speed with the device's processing time on. Each case is one run with
// its own seed and fixed delay, so that across the cases the acknowledgements
// and replies land at every phase of the program's 10 ms read calls, right
// at the edge of a read call too, where a reader that takes only what one
// read call brings fails. Each run must succeed and the device must read
// back what was written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "HangGuard.h"
#include "HexImages.h"
#include "SimStateFile.h"
#include "actions/ActionDocument.h"
#include "actions/KeyCode.h"
#include "analysis/Protocol.h"
#include "maintenance/ConfigImage.h"
#include "remote/ProfileFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

// Other processing times per run: the fixed part steps through 0 to 3 ms,
// the random part (0 to 10 ms) follows the seed.
std::vector<std::string> delaysFor(int run) {
    return {"--seed", std::to_string(run + 1), "--reply-delay-ms", std::to_string(run % 4), "--reply-jitter-ms", "10"};
}

struct WriteRun {
    SimProcess& sim;
    TempDir& dir;
    int index;
    CliResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--port", sim.link(), "--yes"});
        return runCli(args);
    }
};

std::string write(const TempDir& dir, const std::string& name, const std::string& bytes) {
    EXPECT_EQ(util::writeFileAtomically(dir.file(name), bytes), std::nullopt);
    return dir.file(name);
}

// Power entries and output actions of every kind, a different one per run.
actions::ActionTable tableFor(int run) {
    using namespace actions;
    auto b = static_cast<std::uint8_t>(run);
    ActionTable t;
    t.PinDirections = static_cast<std::uint8_t>(0b01000010 ^ b);
    t.PinInvert = 0;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, b}, 3, 0x05}, {kAnyCode, 1, 0x02}, {{0x12, b, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {
        {{0x01, 0x02, 0x03, b, 0, 0}, 0, 2, 1, 2, 2, 1, 5, 255},
        {kAnyCode, 0, 0, 0, 0, 0, 0, 0, 0},
        {{0xFE, 0xDC, 0xBA, b, 0, 0}, 0, 7, 0, 1, 1, 2, 127, 130},
        {{0x77, b, 0, 0, 0, 0}, 1, 6, 0, 0, 0, 0, 0, 0},
    };
    return t;
}

void actionsLoad(const WriteRun& r) {
    std::string file = write(r.dir, "table.json", actions::actionDocumentText(tableFor(r.index)));
    auto res = r.cli({"actions", "load", file});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    res = r.cli({"actions", "save", r.dir.file("back.json")});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    EXPECT_EQ(Json::parse(*util::readWholeFile(r.dir.file("back.json"))), Json::parse(*util::readWholeFile(file)));
}

// Eight power entries of different code lengths, so that the entry writes
// and reads take every length the device stores; the codes differ per run.
actions::ActionTable eightPowerEntries(int run) {
    actions::ActionTable t;
    for (int i = 0; i < 8; ++i) {
        actions::T6ByteArray code{};
        for (int b = 0; b <= i % 6; ++b) code[b] = static_cast<std::uint8_t>(0x11 * (b + 1) + i + run);
        t.OnOffActions.push_back({code, static_cast<std::uint8_t>(1 + i % 3), static_cast<std::uint8_t>(i % 16)});
    }
    return t;
}

// A full power table, then one entry more through "power add"; the list read
// back over the same line holds every entry whole, in order.
void powerAdd(const WriteRun& r) {
    const actions::ActionTable table = eightPowerEntries(r.index);
    std::string file = write(r.dir, "power.json", actions::actionDocumentText(table));
    auto res = r.cli({"actions", "load", file});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    res = r.cli({"power", "add", "C0FFEE", "--on", "--off"});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    res = r.cli({"--json", "power", "list"});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    Json power = Json::parse(res.out)["power"];
    ASSERT_EQ(power.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(power[i]["code"], actions::codeText(table.OnOffActions[i].Code)) << "entry " << i;
    EXPECT_EQ(power[8]["code"], "000000C0FFEE");
}

void restore(const WriteRun& r) {
    maintenance::ConfigImage img{};
    for (int i = 0; i < 256; ++i) img[i] = static_cast<std::uint8_t>(1 + (i * 7 + r.index) % 250);
    std::string file = write(r.dir, "image.cfg", maintenance::configFileBytes(33, img));
    auto res = r.cli({"restore", file});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    EXPECT_EQ(simEeprom(r.sim), std::vector<unsigned char>(img.begin(), img.end()));
}

void profileLoad(const WriteRun& r) {
    analysis::TProtocol p;
    auto v = static_cast<std::uint8_t>(r.index * 3);
    p.Coding = 1;
    p.Modulation = 2;
    p.Bits = static_cast<std::uint8_t>(12 + r.index);
    p.Header = {v, static_cast<std::uint8_t>(v + 1)};
    for (int s = 0; s < 8; ++s) p.symbol(s) = {static_cast<std::uint8_t>(v + s), static_cast<std::uint8_t>(v + 2 * s)};
    for (auto& m : p.Mask) m = static_cast<std::uint8_t>(0xF0 + r.index);
    p.RepeatDelay = static_cast<std::uint8_t>(10 + r.index);
    p.RepeatInterval = 7;
    for (auto& s : p.System) s = v;
    std::string name = "Profil " + std::to_string(r.index);
    std::string file = write(r.dir, "p.rcc", remote::profileFileBytes(name, p, 33));
    auto res = r.cli({"profile", "load", file});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    res = r.cli({"profile", "save", r.dir.file("back.rcc")});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    EXPECT_EQ(*util::readWholeFile(r.dir.file("back.rcc")), *util::readWholeFile(file));
}

void clockSetNow(SimProcess& sim, const WriteRun& r) {
    // The device clock three days and some minutes off, set long ago.
    editState(sim, [&](Json& j) {
        j["clock"]["offset_seconds"] = -3 * 86400 - 60 * r.index;
        j["clock"]["set_at"] = 1'600'000'000;
    });
    // The times below are off by no more than the seconds this took.
    auto beforeSet = std::chrono::steady_clock::now();
    auto res = r.cli({"clock", "set", "--now"});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    auto now = static_cast<long long>(std::time(nullptr));
    Json c = stored(sim)["clock"];
    EXPECT_LE(std::llabs(c["offset_seconds"].get<long long>()), secondsAtMostSince(beforeSet)) << c;
    EXPECT_LE(std::llabs(c["set_at"].get<long long>() - now), secondsAtMostSince(beforeSet)) << c;
    res = r.cli({"--json", "clock", "show"});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    EXPECT_LE(Json::parse(res.out)["seconds_since_set"].get<long long>(), secondsAtMostSince(beforeSet)) << res.out;
}

void firmwareInstall(const WriteRun& r) {
    Memory m = imageFor(33, static_cast<std::uint8_t>(20 + r.index));
    std::string file = write(r.dir, "fw.hex", hexImage(m));
    auto res = r.cli({"firmware", "install", "--file", file, "--version", "2.1"});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    EXPECT_EQ(simFlash(r.sim), expectedFlash(m));
    EXPECT_EQ(stored(r.sim)["firmware"], 33);
}

struct Task {
    const char* name;
    int runs;
    std::vector<std::string> identity;
    std::function<void(SimProcess&, const WriteRun&)> run;
};

const std::vector<Task>& tasks() {
    static const std::vector<Task> t = {
        {"ActionsLoad", 20, {}, [](SimProcess&, const WriteRun& r) { actionsLoad(r); }},
        {"PowerAdd", 4, {}, [](SimProcess&, const WriteRun& r) { powerAdd(r); }},
        {"Restore", 20, {}, [](SimProcess&, const WriteRun& r) { restore(r); }},
        {"ProfileLoad", 20, {}, [](SimProcess&, const WriteRun& r) { profileLoad(r); }},
        {"ClockSetNow", 20, {}, clockSetNow},
        {"FirmwareInstall", 2, {"--firmware", "32"}, [](SimProcess&, const WriteRun& r) { firmwareInstall(r); }},
    };
    return t;
}

struct Case {
    std::size_t task;
    int run;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (std::size_t t = 0; t < tasks().size(); ++t)
        for (int i = 0; i < tasks()[t].runs; ++i) cases.push_back({t, i});
    return cases;
}

class LineSpeedWrite : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(LineSpeedWrite, SucceedsAndReadsBackEqual) {
    const Task& task = tasks()[GetParam().task];
    int index = GetParam().run;
    std::vector<std::string> args = task.identity;
    auto delays = delaysFor(index);
    args.insert(args.end(), delays.begin(), delays.end());
    SimProcess sim(args);
    ScopedSettings settings({sim.link()});
    TempDir dir;
    task.run(sim, WriteRun{sim, dir, index});
}

INSTANTIATE_TEST_SUITE_P(Runs, LineSpeedWrite, ::testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(tasks()[info.param.task].name) + "_" + std::to_string(info.param.run + 1);
});
