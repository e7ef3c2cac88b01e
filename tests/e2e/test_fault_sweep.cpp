// The fault sweep: every task that writes to the receiver, run through the
// terminal program at line speed while the stand-in fails at one of the
// task's steps (pulled, hung, a reply lost, a reply byte corrupted). Whatever
// the step, the task either reports success with the new content in the
// device, or ends with its message and a non-zero exit code, never says it
// succeeded, leaves its input files as they were, and leaves the device with
// the old content, the new content, or says that the device holds a part of
// the write.
//
// A task's steps are the commands it sends after the connection, as the
// stand-in's history lists them for a run without fault; of three or more
// like commands in a row the first, the second and the last are taken. The
// firmware install (some 500 commands, most of them erasing) is swept at the
// steps named in its table, each as a case of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "HexImages.h"
#include "TeachE2E.h"
#include "actions/ActionDocument.h"
#include "analysis/Protocol.h"
#include "device/WriteCheck.h"
#include "maintenance/ConfigImage.h"
#include "remote/ProfileFile.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

const char* const kFaults[] = {"unplug", "silent", "drop-reply", "corrupt"};

Json stored(const SimProcess& sim) {
    Json j = Json::parse(sim.control("state"));
    j.erase("runtime");
    return j;
}

std::string eepromHex(const SimProcess& sim, std::size_t from, std::size_t n) {
    return sim.control("eeprom").substr(2 * from, 2 * n);
}

std::string put(const TempDir& dir, const std::string& name, const std::string& bytes) {
    EXPECT_EQ(util::writeFileAtomically(dir.file(name), bytes), std::nullopt);
    return dir.file(name);
}

// Key presses for teach-in: one remote, enough for the detection phase.
const std::string& teachCaptures() {
    static TempDir dir;
    static const std::string file = [] {
        std::string captures;
        addScript(captures, "NEC", 0x04, "30d");
        return put(dir, "captures.txt", captures);
    }();
    return file;
}

maintenance::ConfigImage distinctImage(int salt) {
    maintenance::ConfigImage img{};
    for (int i = 0; i < 256; ++i) img[i] = static_cast<std::uint8_t>(1 + (i * 7 + salt) % 250);
    return img;
}

analysis::TProtocol someProtocol() {
    analysis::TProtocol p;
    p.Coding = 1;
    p.Modulation = 2;
    p.Bits = 32;
    p.Header = {16, 8};
    for (int s = 0; s < 8; ++s) p.symbol(s) = {static_cast<std::uint8_t>(3 + s), static_cast<std::uint8_t>(9 + s)};
    for (auto& m : p.Mask) m = 0xF0;
    p.RepeatDelay = 30;
    p.RepeatInterval = 7;
    for (auto& s : p.System) s = 0x42;
    return p;
}

actions::ActionTable someTable() {
    using namespace actions;
    ActionTable t;
    t.PinDirections = 0b01000010;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05}, {{0x12, 0x34, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {{{0x01, 0x02, 0x03, 0x04, 0, 0}, 0, 2, 1, 2, 2, 1, 5, 255},
                       {{0x77, 0x66, 0, 0, 0, 0}, 1, 6, 0, 0, 0, 0, 0, 0}};
    return t;
}

const Memory& firmwareImage() {
    static const Memory m = imageFor(33, 17);
    return m;
}

// A step named by its command and which of its kind it is (1 = the first).
struct NamedStep {
    std::string command;
    unsigned occurrence;
};

struct SweepTask {
    const char* name;
    std::vector<std::string> simArgs;
    // Device content before the task, written into the state file.
    std::function<void(Json&)> prepare;
    // Writes the task's input files; returns its command line.
    std::function<std::vector<std::string>(const TempDir&)> command;
    // What the task writes, as the stand-in holds it.
    std::function<Json(const SimProcess&)> written;
    // Where the task's own steps begin in the history of a run without fault.
    std::function<std::size_t(const std::vector<std::string>&)> firstStep;
    // For long tasks: the steps swept instead, and the content they write.
    std::vector<NamedStep> namedSteps;
    std::function<Json()> newContent;
    // What the terminal says only when the task succeeded.
    std::vector<std::string> successTexts;
    // How it says that the device holds a part of the write.
    std::vector<std::string> partialTexts = {device::kPartialWrite};
    // What a successful run shows of the content it wrote (a reply lost on
    // the way must not be shown as the device's content).
    std::vector<std::string> successShows = {};
};

// The connection ends with the wake-up timer's read (the main window's
// start-up reads); every task's own commands come after it.
std::size_t afterConnection(const std::vector<std::string>& h) {
    auto it = std::find(h.begin(), h.end(), "WR");
    return it == h.end() ? 0 : static_cast<std::size_t>(it - h.begin()) + 1;
}

// Teach-in reads key presses for a long time first; its writes begin after
// the last capture read.
std::size_t afterLastCapture(const std::vector<std::string>& h) {
    auto it = std::find(h.rbegin(), h.rend(), "AR");
    return it == h.rend() ? 0 : static_cast<std::size_t>(h.rend() - it);
}

const std::vector<SweepTask>& sweepTasks() {
    auto eeprom = [](std::size_t from, std::size_t n) {
        return [from, n](const SimProcess& sim) { return Json(eepromHex(sim, from, n)); };
    };
    static const std::vector<SweepTask> tasks = {
        {"ProfileSaveTeachIn", {"--captures", teachCaptures()}, {},
         [](const TempDir&) { return std::vector<std::string>{"teach", "--name", "Gelernt", "--timeout", "5"}; },
         eeprom(0, 58), afterLastCapture, {}, {}, {"Gespeichert im Gerät"}, {device::kPartialWrite},
         {"Protokoll:  NEC"}},
        {"ProfileSaveFile", {}, {},
         [](const TempDir& d) {
             return std::vector<std::string>{"profile", "load",
                                             put(d, "p.rcc", remote::profileFileBytes("Flur", someProtocol(), 33))};
         },
         eeprom(0, 58), afterConnection, {}, {}, {"Name:"}, {device::kPartialWrite},
         {"Name:            Flur", "Bits:            32", "RepeatDelay:     30"}},
        {"Repeat", {}, {},
         [](const TempDir&) { return std::vector<std::string>{"repeat", "--delay", "480", "--interval", "100"}; },
         eeprom(0, 42), afterConnection, {}, {}, {"Wartezeit bis zur ersten Wiederholung"}},
        {"ActionTable", {}, {},
         [](const TempDir& d) {
             return std::vector<std::string>{"actions", "load",
                                             put(d, "t.json", actions::actionDocumentText(someTable()))};
         },
         [](const SimProcess& sim) {
             Json j = stored(sim);
             return Json{j["pin_directions"], j["pin_invert"], j["action_count"], j["actions"]};
         },
         afterConnection, {}, {}, {"übertragen"}},
        {"ClockSet",
         {},
         [](Json& j) {
             j["clock"]["offset_seconds"] = -3 * 86400;
             j["clock"]["daylight_saving"] = true;
         },
         [](const TempDir&) { return std::vector<std::string>{"clock", "set", "--now", "--dst", "off"}; },
         [](const SimProcess& sim) {
             Json c = stored(sim)["clock"];
             long long offset = c["offset_seconds"].get<long long>();
             // The clock set just now is a few seconds off at most.
             return Json{std::llabs(offset) <= 5 ? 0 : offset, c["daylight_saving"]};
         },
         afterConnection, {}, {}, {"erfolgreich eingestellt"}},
        {"Wakeup", {}, {},
         [](const TempDir&) { return std::vector<std::string>{"wakeup", "set", "2031-05-06 07:08"}; },
         [](const SimProcess& sim) { return stored(sim)["clock"]["wakeup"]; }, afterConnection, {}, {},
         {"erfolgreich programmiert"}},
        {"Settings", {}, {},
         [](const TempDir&) {
             return std::vector<std::string>{"settings", "set", "--power-restore", "on", "--flash", "red"};
         },
         [](const SimProcess& sim) { return stored(sim)["other_settings"]; }, afterConnection, {}, {},
         {"LED blinkt bei jedem Tastendruck"}},
        {"Restore", {}, {},
         [](const TempDir& d) {
             return std::vector<std::string>{"restore",
                                             put(d, "c.cfg", maintenance::configFileBytes(33, distinctImage(5)))};
         },
         eeprom(0, 256), afterConnection, {}, {}, {"erfolgreich"}},
        {"Reset", {},
         [](Json& j) {
             auto img = distinctImage(9);
             std::string hex;
             for (auto b : img) {
                 char s[3];
                 std::snprintf(s, sizeof s, "%02x", b);
                 hex += s;
             }
             j["eeprom"] = hex;
         },
         [](const TempDir&) { return std::vector<std::string>{"reset"}; }, eeprom(0, 256), afterConnection, {}, {},
         {"zurückgesetzt"}},
        {"FirmwareInstall",
         {"--firmware", "32"},
         {},
         [](const TempDir& d) {
             return std::vector<std::string>{"firmware", "install", "--file", put(d, "fw.hex", hexImage(firmwareImage())),
                                             "--version", "2.1"};
         },
         [](const SimProcess& sim) {
             Json j = stored(sim);
             return Json{j["firmware"], j["update_mode"], sim.control("flash")};
         },
         {},
         // Entering update mode, the first and the last erase, the first
         // write, the configuration write on the way out, the restart and
         // the configuration check after it.
         {{"VB", 1}, {"EF", 1}, {"0x03", 1}, {"0x03", 480}, {"0x02", 1}, {"0x05", 1}, {"0xFF", 1}, {"EB", 2}},
         [] {
             std::string hex;
             for (auto b : expectedFlash(firmwareImage())) {
                 char s[3];
                 std::snprintf(s, sizeof s, "%02X", b);
                 hex += s;
             }
             return Json{33, false, hex};
         },
         {"ist installiert"},
         // The update's own messages: it must be run again.
         {"Der Update-Vorgang muss wiederholt werden", "konnte nicht neu gestartet werden"}},
    };
    return tasks;
}

struct RunResult {
    CliResult cli;
    Json old, written, runtime;
    std::vector<std::string> history;
};

// One run of the task on a fresh stand-in, with `faultLine` sent to it first
// (empty: no fault). Input files must come out as they went in.
RunResult runTask(const SweepTask& task, const std::string& faultLine) {
    RunResult r;
    TempDir dir;
    SimProcess sim(task.simArgs);
    if (task.prepare) {
        sim.stop();
        Json j = Json::parse(*util::readWholeFile(sim.stateFile()));
        task.prepare(j);
        EXPECT_EQ(util::writeFileAtomically(sim.stateFile(), j.dump()), std::nullopt);
        sim.restart();
    }
    ScopedSettings settings({sim.link()});
    std::vector<std::string> args = task.command(dir);
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files[e.path()] = *util::readWholeFile(e.path());
    r.old = task.written(sim);
    if (!faultLine.empty()) {
        EXPECT_EQ(sim.control(faultLine), "ok");
    }
    args.insert(args.begin(), {"--port", sim.link(), "--yes"});
    r.cli = runCli(args);
    r.written = task.written(sim);
    Json state = Json::parse(sim.control("state"));
    r.runtime = state["runtime"];
    r.history = Json::parse(sim.control("history")).get<std::vector<std::string>>();
    for (const auto& [path, bytes] : files) EXPECT_EQ(util::readWholeFile(path), bytes) << path << " changed";
    return r;
}

struct Step {
    std::string fault;  // the control line
    std::string label;  // for messages: "7 (EC)"
    bool goodbye;       // the program's last command, after which the task is done
};

// The steps of a run without fault, from `first` on; of three or more like
// commands in a row the first, the second and the last.
std::vector<Step> stepsOf(const std::vector<std::string>& h, std::size_t first, const std::string& fault) {
    std::vector<Step> steps;
    for (std::size_t i = first; i < h.size(); ++i) {
        bool sameBefore = i > first && h[i - 1] == h[i];
        bool sameTwoBefore = i > first + 1 && h[i - 2] == h[i];
        bool sameAfter = i + 1 < h.size() && h[i + 1] == h[i];
        if (sameBefore && sameTwoBefore && sameAfter) continue;
        steps.push_back({"fault-at " + std::to_string(i + 1) + " " + fault,
                         std::to_string(i + 1) + " (" + h[i] + ")", i + 1 == h.size()});
    }
    return steps;
}

struct Tally {
    int success = 0, old = 0, fresh = 0, partial = 0;
};

// Checks one faulted run against the rules above; counts its outcome.
void judge(const SweepTask& task, const Step& step, const std::string& fault, const RunResult& r, const Json& newContent,
           Tally& tally) {
    SCOPED_TRACE(std::string(task.name) + ": " + fault + " at step " + step.label);
    EXPECT_EQ(r.runtime["fault"], "off") << "the fault never struck";
    const std::string said = r.cli.out + r.cli.err;
    if (r.cli.exitCode == 0) {
        // Success is only true when the device holds what the task wrote:
        // the fault hit nothing the program waits for, or only a step after
        // the write that the task may do without (the firmware's interval
        // adjustment, which says so).
        EXPECT_EQ(r.written, newContent) << "success reported, but the device holds something else\n" << said;
        // Every task reads the device back before it is done, so a device
        // that stopped answering before the goodbye left it a read that got
        // nothing: success then means a missing reply was taken for one.
        if ((fault == "silent" || fault == "unplug") && task.namedSteps.empty()) {
            EXPECT_TRUE(step.goodbye) << "success reported, though the device stopped answering before the end\n"
                                      << said;
        }
        for (const auto& shown : task.successShows)
            EXPECT_NE(r.cli.out.find(shown), std::string::npos) << "success shows other content\n" << said;
        ++tally.success;
        return;
    }
    EXPECT_FALSE(r.cli.err.empty()) << "failed (exit " << r.cli.exitCode << ") without a message\n" << r.cli.out;
    for (const auto& s : task.successTexts) EXPECT_EQ(said.find(s), std::string::npos) << "says success: " << said;
    if (r.written == r.old) {
        ++tally.old;
    } else if (r.written == newContent) {
        ++tally.fresh;
    } else {
        bool saysPartial = std::any_of(task.partialTexts.begin(), task.partialTexts.end(),
                                       [&](const std::string& p) { return r.cli.err.find(p) != std::string::npos; });
        EXPECT_TRUE(saysPartial) << "device holds a partial write and the terminal does not say so\n" << said;
        ++tally.partial;
    }
}

void report(const SweepTask& task, const std::string& fault, std::size_t steps, const Tally& t) {
    std::cout << "[ sweep ] " << task.name << " / " << fault << ": " << steps << " steps: " << t.old << " old, "
              << t.fresh << " new, " << t.partial << " partial (said), " << t.success << " succeeded\n";
}

struct Case {
    std::size_t task;
    std::size_t fault;
    int namedStep;  // -1: all steps of a run without fault
};

std::vector<Case> sweepCases() {
    std::vector<Case> cases;
    for (std::size_t t = 0; t < sweepTasks().size(); ++t)
        for (std::size_t f = 0; f < std::size(kFaults); ++f) {
            const auto& named = sweepTasks()[t].namedSteps;
            if (named.empty()) cases.push_back({t, f, -1});
            for (std::size_t s = 0; s < named.size(); ++s) cases.push_back({t, f, static_cast<int>(s)});
        }
    return cases;
}

class FaultSweep : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FaultSweep, EndsWithItsMessageAndLeavesOldNewOrSaysPartial) {
    const SweepTask& task = sweepTasks()[GetParam().task];
    const std::string fault = kFaults[GetParam().fault];
    Tally tally;
    if (GetParam().namedStep >= 0) {
        const NamedStep& n = task.namedSteps[static_cast<std::size_t>(GetParam().namedStep)];
        Step step{"fault-at " + std::to_string(n.occurrence) + " " + fault + " " + n.command,
                  n.command + " #" + std::to_string(n.occurrence), false};
        judge(task, step, fault, runTask(task, step.fault), task.newContent(), tally);
        report(task, fault + " at " + step.label, 1, tally);
        return;
    }
    RunResult clean = runTask(task, "");
    ASSERT_EQ(clean.cli.exitCode, 0) << clean.cli.out << clean.cli.err;
    ASSERT_NE(clean.written, clean.old) << "the task must change the device for the sweep to tell";
    auto steps = stepsOf(clean.history, task.firstStep(clean.history), fault);
    ASSERT_FALSE(steps.empty());
    for (const Step& step : steps) judge(task, step, fault, runTask(task, step.fault), clean.written, tally);
    report(task, fault, steps.size(), tally);
}

INSTANTIATE_TEST_SUITE_P(Tasks, FaultSweep, ::testing::ValuesIn(sweepCases()), [](const auto& info) {
    const auto& c = info.param;
    std::string f = kFaults[c.fault];
    std::erase(f, '-');
    std::string name = std::string(sweepTasks()[c.task].name) + "_" + f;
    if (c.namedStep >= 0) {
        const auto& n = sweepTasks()[c.task].namedSteps[static_cast<std::size_t>(c.namedStep)];
        std::string cmd = n.command;
        std::erase(cmd, 'x');
        name += "_" + cmd + "_" + std::to_string(n.occurrence);
    }
    return name;
});
