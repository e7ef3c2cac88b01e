// The action table, the power entries and key-code capture against the
// stand-in receiver over its pty: the core as the windows use it, and the
// terminal commands as a user runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliRunner.h"
#include "SimDevice.h"
#include "actions/ActionDocument.h"
#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"
#include "actions/KeyCapture.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::actions;
using rivo::test::SimDevice;
using rivo::test::SimProcess;
using Json = nlohmann::json;

namespace {

std::vector<std::string> identity(int hardware, int firmware) {
    return {"--hardware", std::to_string(hardware), "--firmware", std::to_string(firmware)};
}

Json runtime(const SimProcess& sim) { return Json::parse(sim.control("state"))["runtime"]; }
// The stored part of the stand-in's state (what a write could have changed).
Json stored(const SimProcess& sim) {
    Json j = Json::parse(sim.control("state"));
    j.erase("runtime");
    return j;
}

// A table with every kind of entry and field value the editors can make.
ActionTable fullTable() {
    ActionTable t;
    t.PinDirections = 0b01000010;
    t.PinInvert = 0b00010001;
    t.OnOffActions = {{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05}, {kAnyCode, 1, 0x02}, {{0x12, 0x34, 0, 0, 0, 0}, 2, 0x08}};
    t.OutputActions = {
        {{0x01, 0x02, 0x03, 0x04, 0, 0}, 0, 2, 1, 2, 2, 1, 5, 255},
        {kAnyCode, 0, 0, 0, 0, 0, 0, 0, 0},
        {{0x12, 0, 0, 0, 0, 0x56}, 1, 1, 0, 0, 0, 0, 0, 0},
        {{0xFE, 0xDC, 0xBA, 0, 0, 0}, 0, 7, 0, 1, 1, 2, 127, 130},
        {{0x77, 0x66, 0, 0, 0, 0}, 1, 6, 0, 0, 0, 0, 0, 0},
    };
    return t;
}

void expectSameTable(const ActionTable& got, const ActionTable& want, bool inversionKept) {
    EXPECT_EQ(got.PinDirections, want.PinDirections);
    if (inversionKept) {
        EXPECT_EQ(got.PinInvert, want.PinInvert);
    }
    ASSERT_EQ(got.OnOffActions.size(), want.OnOffActions.size());
    ASSERT_EQ(got.OutputActions.size(), want.OutputActions.size());
    // As documents, so that a difference shows the field's name.
    for (std::size_t i = 0; i < want.OnOffActions.size(); ++i)
        EXPECT_EQ(onOffJson(got.OnOffActions[i]).dump(), onOffJson(want.OnOffActions[i]).dump()) << "power " << i;
    for (std::size_t i = 0; i < want.OutputActions.size(); ++i)
        EXPECT_EQ(actionJson(got.OutputActions[i]).dump(), actionJson(want.OutputActions[i]).dump()) << "action " << i;
    EXPECT_TRUE(got.ReadComplete);
}

// Polls a capture every 200 ms, as the dialogs' timer does, until an event
// other than None or the deadline.
KeyCodeCapture::TickResult pollUntilEvent(KeyCodeCapture& cap, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        auto r = cap.tick();
        if (r.event != KeyCodeCapture::Event::None || !r.next) return r;
        std::this_thread::sleep_for(*r.next);
    }
    return {};
}

void waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 200 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

TEST(ActionsE2E, TableSurvivesRestartFieldByField) {
    struct Case {
        int hardware, firmware;
    } cases[] = {{16, 16}, {16, 17}, {18, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE("firmware " + std::to_string(c.firmware));
        SimDevice d(identity(c.hardware, c.firmware));
        ASSERT_TRUE(d.ready());
        ActionTable t = fullTable();
        ASSERT_EQ(saveActionsToDevice(deviceLink(d.device), t, d.prompter), SaveResult::Ok);
        EXPECT_TRUE(d.prompter.entries().empty());

        d.device.closeByWindow();
        ASSERT_EQ(d.sim.stop(), 0);
        d.sim.restart();
        d.device.Bt_ConnectClick(d.sim.link(), d.prompter);
        ASSERT_TRUE(d.ready());
        ActionTable back;
        auto outcome = readActionsFromDevice(deviceLink(d.device), back, d.prompter);
        EXPECT_TRUE(outcome.complete);
        EXPECT_EQ(outcome.entryCount, 8);
        // Below firmware 2.0 the inversion is never written.
        bool inversionWritten = c.firmware >= 32;
        expectSameTable(back, t, inversionWritten);
        if (!inversionWritten) {
            EXPECT_EQ(back.PinInvert, 0);
        }
    }
}

TEST(ActionsE2E, TableThatDoesNotFitIsRefusedBeforeAnythingIsSent) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    ActionTable small = fullTable();
    ASSERT_EQ(saveActionsToDevice(deviceLink(d.device), small, d.prompter), SaveResult::Ok);
    Json before = stored(d.sim);

    ActionTable big;
    big.PinDirections = 0xFF;
    // 22 six-byte power entries take 176 bytes; an input event with a
    // four-byte code 181, with a five-byte code 182, the size.
    for (int i = 0; i < 22; ++i) big.OnOffActions.push_back({{1, 2, 3, 4, 5, static_cast<std::uint8_t>(i + 1)}, 3, 0});
    big.OutputActions.push_back({{1, 2, 3, 4, 0, 0}, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(countUsedActionMemory(big), 181);
    big.OutputActions[0].Code[4] = 9;
    ASSERT_EQ(countUsedActionMemory(big), 182);
    big.OnOffActions[0].Code = kAnyCode;  // counted as six bytes although written as two
    ASSERT_EQ(countUsedActionMemory(big), 182);
    big.OutputActions.push_back({{1, 2, 0, 0, 0, 0}, 1, 3, 0, 0, 0, 0, 0, 0});

    EXPECT_EQ(saveActionsToDevice(deviceLink(d.device), big, d.prompter), SaveResult::TooLarge);
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{texts::kTableTooLarge});
    EXPECT_EQ(stored(d.sim), before);

    // The terminal refuses the same table as a document, before connecting.
    rivo::test::ScopedSettings settings({d.sim.link()});
    rivo::test::TempDir dir;
    ASSERT_FALSE(util::writeFileAtomically(dir.file("big.json"), actionDocumentText(big)));
    d.device.closeByWindow();
    auto r = rivo::test::runCli({"--port", d.sim.link(), "actions", "load", dir.file("big.json")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Der Speicher im Device reicht leider nicht aus"), std::string::npos) << r.err;
    EXPECT_EQ(stored(d.sim), before);
    // Exactly at the limit it is written.
    big.OutputActions.pop_back();
    ASSERT_FALSE(util::writeFileAtomically(dir.file("fits.json"), actionDocumentText(big)));
    r = rivo::test::runCli({"--port", d.sim.link(), "actions", "load", dir.file("fits.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(stored(d.sim)["action_count"], 23) << stored(d.sim).dump();
}

// What "actions save" writes, "actions load" takes back, also entries the
// editors never make: a power entry with neither on nor off, a "0 min" delay.
TEST(ActionsE2E, TerminalSavedTableLoadsBackUnchanged) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    ActionTable t = fullTable();
    t.OnOffActions.push_back({{0x21, 0x43, 0, 0, 0, 0}, 0, 0x04});
    t.OutputActions[1].DelayOn = 128;
    ASSERT_EQ(saveActionsToDevice(deviceLink(d.device), t, d.prompter), SaveResult::Ok);
    d.device.closeByWindow();

    rivo::test::ScopedSettings settings({d.sim.link()});
    rivo::test::TempDir dir;
    auto r = rivo::test::runCli({"--port", d.sim.link(), "actions", "save", dir.file("t.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json before = stored(d.sim);
    r = rivo::test::runCli({"--port", d.sim.link(), "actions", "load", dir.file("t.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(stored(d.sim), before);
}

TEST(ActionsE2E, KeyPressCapturedForEachFirmwareStartCommand) {
    struct Case {
        int hardware, firmware;
    } cases[] = {{16, 16}, {16, 17}, {18, 18}, {18, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE("firmware " + std::to_string(c.firmware));
        SimDevice d(identity(c.hardware, c.firmware));
        ASSERT_TRUE(d.ready());
        KeyCodeCapture cap(deviceLink(d.device), CaptureConfig::onOffEditor());
        ASSERT_TRUE(cap.start());
        waitFor([&] { return runtime(d.sim)["key_capture"] == true; });
        ASSERT_EQ(runtime(d.sim)["key_capture"], true);
        ASSERT_EQ(d.sim.control("keycode 0A1B2C3D4E5F"), "ok");
        auto r = pollUntilEvent(cap);
        ASSERT_EQ(r.event, KeyCodeCapture::Event::Code);
        EXPECT_EQ(codeText(r.code), "0A1B2C3D4E5F");
        waitFor([&] { return runtime(d.sim)["key_capture"] == false; });
        EXPECT_EQ(runtime(d.sim)["key_capture"], false);

        // The same with the report split across two polls.
        ASSERT_TRUE(cap.start());
        ASSERT_EQ(d.sim.control("keycode 112233445566 split 4"), "ok");
        r = pollUntilEvent(cap);
        ASSERT_EQ(r.event, KeyCodeCapture::Event::Code);
        EXPECT_EQ(codeText(r.code), "112233445566");
        waitFor([&] { return runtime(d.sim)["key_capture"] == false; });
        EXPECT_EQ(runtime(d.sim)["key_capture"], false);
    }
}

TEST(ActionsE2E, ReportCutShortIsDroppedAndTheNextKeyTaken) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    KeyCodeCapture cap(deviceLink(d.device), CaptureConfig::lircLearning());
    ASSERT_TRUE(cap.start());
    ASSERT_EQ(d.sim.control("keycode 0A1B2C3D4E5F cut 2"), "ok");
    auto r = pollUntilEvent(cap);
    EXPECT_EQ(r.event, KeyCodeCapture::Event::Dropped);
    EXPECT_EQ(cap.state(), CaptureState::Capturing);
    EXPECT_EQ(runtime(d.sim)["key_capture"], true);
    ASSERT_EQ(d.sim.control("keycode 998877665544"), "ok");
    r = pollUntilEvent(cap);
    ASSERT_EQ(r.event, KeyCodeCapture::Event::Code);
    EXPECT_EQ(codeText(r.code), "998877665544");
    EXPECT_EQ(cap.state(), CaptureState::Second);
    cap.close();
    waitFor([&] { return runtime(d.sim)["key_capture"] == false; });
    EXPECT_EQ(runtime(d.sim)["key_capture"], false);
}

TEST(ActionsE2E, ClosingAnyCaptureLeavesTheDeviceQuiet) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    auto quiet = [&] {
        auto rt = runtime(d.sim);
        return rt["key_capture"] == false && rt["input_reporting"] == false;
    };
    // Quiet in between is not enough: a start still on the line would turn
    // the capture on again. Every command written has arrived once the
    // stand-in's history stops growing.
    auto settled = [&] {
        std::size_t seen = static_cast<std::size_t>(-1);
        for (int i = 0; i < 40; ++i) {
            std::size_t now = Json::parse(d.sim.control("history")).size();
            if (now == seen && quiet()) return;
            seen = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    };
    {
        // Closing the output editor during an input-pin reception.
        KeyCodeCapture cap(deviceLink(d.device), CaptureConfig::outputEditor());
        ASSERT_TRUE(cap.startPinReception());
        waitFor([&] { return runtime(d.sim)["input_reporting"] == true; });
        ASSERT_EQ(runtime(d.sim)["input_reporting"], true);
        cap.close();
        settled();
        EXPECT_TRUE(quiet());
    }
    {
        // A pin report selects the lowest pin and ends the reception.
        KeyCodeCapture cap(deviceLink(d.device), CaptureConfig::outputEditor());
        ASSERT_TRUE(cap.startPinReception());
        ASSERT_EQ(d.sim.control("input 36"), "ok");  // 0x24
        auto r = pollUntilEvent(cap);
        ASSERT_EQ(r.event, KeyCodeCapture::Event::Pin);
        EXPECT_EQ(r.pin, 2);
        settled();
        EXPECT_TRUE(quiet());
    }
    {
        // Power editor closed while capturing, and a capture object simply destroyed.
        KeyCodeCapture keep(deviceLink(d.device), CaptureConfig::onOffEditor());
        keep.start();
        keep.close();
        {
            KeyCodeCapture gone(deviceLink(d.device), CaptureConfig::outputEditor());
            gone.start();
        }
        settled();
        EXPECT_TRUE(quiet());
    }
}

TEST(ActionsE2E, DroppedOkMidWriteIsAFailureAndARetryWrites) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    ActionTable t = fullTable();
    // Pins, inversion, count, then the entries: the fifth "OK" is the second entry's.
    ASSERT_EQ(d.sim.control("drop-ok 5"), "ok");
    EXPECT_EQ(saveActionsToDevice(deviceLink(d.device), t, d.prompter), SaveResult::NoAnswer);
    // What was sent stays sent: the count of eight and two entries, so the
    // device now lacks six of the entries it counts.
    ActionTable partial;
    readActionsFromDevice(deviceLink(d.device), partial, d.prompter);
    EXPECT_EQ(partial.OnOffActions.size(), 2u);
    EXPECT_TRUE(partial.OutputActions.empty());
    EXPECT_FALSE(partial.ReadComplete);
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{texts::kReadError});
    d.prompter.clear();
    // The caller still holds every change; closing again writes them all.
    EXPECT_EQ(saveActionsToDevice(deviceLink(d.device), t, d.prompter), SaveResult::Ok);
    ActionTable back;
    readActionsFromDevice(deviceLink(d.device), back, d.prompter);
    expectSameTable(back, t, true);
    EXPECT_TRUE(d.prompter.entries().empty());
}

TEST(ActionsE2E, SilentDeviceIsReportedOnceAndItsTableNotWritten) {
    SimDevice d(identity(18, 33));
    ASSERT_TRUE(d.ready());
    ASSERT_EQ(saveActionsToDevice(deviceLink(d.device), fullTable(), d.prompter), SaveResult::Ok);
    Json before = stored(d.sim);
    ASSERT_EQ(d.sim.control("silent on"), "ok");
    ActionTable t;
    auto outcome = readActionsFromDevice(deviceLink(d.device), t, d.prompter);
    EXPECT_FALSE(outcome.complete);
    EXPECT_FALSE(t.ReadComplete);
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{texts::kReadError});
    ASSERT_EQ(d.sim.control("silent off"), "ok");
    d.prompter.clear();
    EXPECT_EQ(saveActionsToDevice(deviceLink(d.device), t, d.prompter), SaveResult::Incomplete);
    EXPECT_EQ(d.prompter.texts(), std::vector<std::string>{texts::kNotReadWhole});
    EXPECT_EQ(stored(d.sim), before);
}

TEST(ActionsE2E, TerminalPowerCommands) {
    SimProcess sim(identity(16, 16));
    rivo::test::ScopedSettings settings({sim.link()});
    auto cli = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--port", sim.link()});
        return rivo::test::runCli(args, input);
    };
    auto r = cli({"power", "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("noch keine On/Off-Aktion definiert"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0 von 191 Bytes"), std::string::npos) << r.out;

    r = cli({"power", "add", "1A2B", "--on", "--led-on", "green"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = cli({"power", "add", "--any", "--off", "--led-off", "red"});
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // Refused before anything is sent: all zero, bad text, neither on nor off, two codes.
    struct Bad {
        std::vector<std::string> args;
        int exit;
        std::string message;
    } bad[] = {
        {{"power", "add", "000", "--on"}, 2, "lauter Nullen"},
        {{"power", "add", "12G", "--on"}, 2, texts::kCodeInvalid},
        {{"power", "add", "1234567890ABC", "--on"}, 2, texts::kCodeInvalid},
        {{"power", "add", "12"}, 2, "weder Ein- noch Ausschalten"},
        {{"power", "add", "12", "--any", "--on"}, 2, "Genau eines"},
        {{"power", "remove", "3"}, 2, "keine Schaltaktion Nr. 3"},
    };
    for (const auto& b : bad) {
        r = cli(b.args);
        EXPECT_EQ(r.exitCode, b.exit) << b.args[2] << " " << r.err;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }

    r = cli({"--json", "power", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json j = Json::parse(r.out);
    ASSERT_EQ(j["power"].size(), 2u);
    EXPECT_EQ(j["power"][0]["code"], "000000001A2B");
    EXPECT_EQ(j["power"][0]["texts"], Json({"000000001A2B", "nur Ein", "Grün", "keine"}));
    EXPECT_EQ(j["power"][1]["texts"], Json({"jeder Code", "nur Aus", "keine", "Rot"}));
    EXPECT_EQ(j["memory_used"], 16);
    EXPECT_EQ(j["memory_size"], 191);

    // --learn takes the key pressed on the handset.
    auto learning = std::async(std::launch::async, [&] { return cli({"power", "add", "--learn", "--on", "--off", "--timeout", "20"}); });
    waitFor([&] { return runtime(sim)["key_capture"] == true; });
    ASSERT_EQ(sim.control("keycode C0FFEE000000 split 2"), "ok");
    r = learning.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Empfangen: C0FFEE000000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C0FFEE000000  Ein+Aus"), std::string::npos) << r.out;
    EXPECT_EQ(runtime(sim)["key_capture"], false);

    r = cli({"power", "remove", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("1A2B"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1   jeder Code"), std::string::npos) << r.out;
}

TEST(ActionsE2E, TerminalPowerAddNearTheMemoryLimit) {
    // The power window takes the table's size rule: 183 on firmware 1.1.
    SimProcess sim(identity(16, 17));
    rivo::test::ScopedSettings settings({sim.link()});
    ActionTable t;
    for (int i = 0; i < 22; ++i) t.OnOffActions.push_back({{1, 2, 3, 4, 5, static_cast<std::uint8_t>(i + 1)}, 1, 0});
    // 176 used: above 183 - 8, so a question; "n" keeps it from being added.
    rivo::test::TempDir dir;
    ASSERT_FALSE(util::writeFileAtomically(dir.file("t.json"), actionDocumentText(t)));
    auto cli = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--port", sim.link()});
        return rivo::test::runCli(args, input);
    };
    ASSERT_EQ(cli({"actions", "load", dir.file("t.json")}).exitCode, 0);
    // A typed code is padded in front, so it only shortens with trailing zero bytes.
    auto r = cli({"power", "add", "ABCD00000000", "--on"}, "2\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("reicht eventuell nicht mehr"), std::string::npos) << r.err;
    r = cli({"--yes", "power", "add", "ABCD00000000", "--on"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("180 von 183 Bytes"), std::string::npos) << r.out;
    r = cli({"power", "add", "ABCD00000000", "--on"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(texts::kMemoryFull), std::string::npos) << r.err;
}

TEST(ActionsE2E, TerminalKeycodeAndActionDocuments) {
    SimProcess sim(identity(18, 33));
    rivo::test::ScopedSettings settings({sim.link()});
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", sim.link()});
        return rivo::test::runCli(args);
    };
    auto pressing = std::async(std::launch::async, [&] { return cli({"keycode", "--timeout", "20"}); });
    waitFor([&] { return runtime(sim)["key_capture"] == true; });
    ASSERT_EQ(sim.control("keycode 0A1B2C3D4E5F split 3"), "ok");
    auto r = pressing.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0A1B2C3D4E5F\n");

    r = cli({"keycode", "--timeout", "1"});
    EXPECT_EQ(r.exitCode, 13) << r.err;
    EXPECT_NE(r.err.find("Keine Taste empfangen"), std::string::npos) << r.err;
    EXPECT_EQ(runtime(sim)["key_capture"], false);

    // A table saved, edited by hand, loaded, and shown.
    rivo::test::TempDir dir;
    r = cli({"actions", "save", dir.file("a.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json doc = Json::parse(*util::readWholeFile(dir.file("a.json")));
    EXPECT_EQ(doc["power"], Json::array());
    doc["pins"][2]["direction"] = "input";
    doc["actions"] = Json::array({Json{{"kind", "output"}, {"code", "ABCDEF"}, {"pin", 3}, {"mode", "control"},
                                       {"exec", "always"}, {"switch", "on-off"}, {"delay_on", 5}},
                                  Json{{"kind", "input"}, {"pin", 3}, {"code", "1234"}}});
    ASSERT_FALSE(util::writeFileAtomically(dir.file("b.json"), doc.dump(2)));
    r = cli({"actions", "load", dir.file("b.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = cli({"actions", "show"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("I/O-Pin 3: Eingang"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1   000000ABCDEF  Output    3      Control  Immer        Ein+Aus  No     5 sec      keine"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(
                  "! Der gewählte I/O-Pin ist aktuell als Eingang konfiguriert! Diese Aktion wird niemals ausgelöst!"),
              std::string::npos)
        << r.out;
    r = cli({"--json", "actions", "show"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json shown = Json::parse(r.out);
    EXPECT_EQ(shown["actions"][1]["code"], "000000001234");
    EXPECT_EQ(shown["actions"][1]["mismatch"], "");
    // Codes typed short are padded in front and so keep all six bytes.
    EXPECT_EQ(shown["memory_used"], (6 + 2 + 1) + (6 + 1));

    // A bad field is named and nothing reaches the device.
    Json before = stored(sim);
    doc["actions"][1]["pin"] = 9;
    ASSERT_FALSE(util::writeFileAtomically(dir.file("c.json"), doc.dump(2)));
    r = cli({"actions", "load", dir.file("c.json")});
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_NE(r.err.find("Feld \"actions[1].pin\": erwartet eine ganze Zahl von 1 bis 8"), std::string::npos) << r.err;
    EXPECT_EQ(stored(sim), before);

    // A dropped "OK" mid-way is reported as a failure.
    ASSERT_EQ(sim.control("drop-ok 4"), "ok");
    r = cli({"actions", "load", dir.file("b.json")});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_NE(r.err.find(texts::kTransferFailed), std::string::npos) << r.err;
}
