// rivomatic-cli problem-key and toggle against the stand-in: a profile
// learned from the synthesizer's NEC remote is loaded into the stand-in, the
// stand-in's synthesized remote presses one key again and again, and the
// terminal reports the key's code, the spread of its lengths and one line
// of advice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "ProblemKeyFixtures.h"
#include "SimProcess.h"
#include "remote/ProfileFile.h"

using namespace rivo;
using rivo::test::runCli;
using rivo::test::SimProcess;
using rivo::test::TempDir;

namespace {

constexpr std::uint32_t kAddress = 0x40;

// A stand-in whose synthesized NEC remote presses one key twelve times,
// with `jitter` ticks of receiver jitter, holding a learned NEC profile.
struct Bench {
    // Members are built in declaration order (sim, dir, settings), so sim exists before settings
    // reads sim.link(); settings must stay declared after sim. The fixed seed 3 makes the jitter
    // the same on every run.
    explicit Bench(int jitter)
        : sim({"--protocol", "NEC", "--address", std::to_string(kAddress), "--script", "12s", "--jitter",
               std::to_string(jitter), "--seed", "3"}),
          settings({sim.link()}) {
        const std::string file = dir.file("nec.rcc");
        EXPECT_FALSE(remote::saveProfileFile(file, "NEC", test::learnedProfile("NEC", kAddress), 33));
        auto r = cli({"profile", "load", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    test::CliResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", sim.link()});
        return runCli(args);
    }
    // On a non-zero exit it returns a null json instead of parsing the error output, so callers
    // check is_null before reading fields.
    nlohmann::json problemKey(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--json", "problem-key", "--timeout", "10"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }
    SimProcess sim;
    TempDir dir;
    test::ScopedSettings settings;
};

// Ranks the verdicts as outside, then edge, then inside, and returns the worst. With no clusters
// the result is "in der Toleranz". Example: edge, outside, inside gives "außerhalb der Toleranz",
// because an edge verdict only replaces an inside one.
std::string worstVerdict(const nlohmann::json& j) {
    std::string worst = "in der Toleranz";
    for (const auto& c : j["clusters"]) {
        const std::string v = c["verdict"];
        if (v == "außerhalb der Toleranz" || (v == "am Rand der Toleranz" && worst == "in der Toleranz")) worst = v;
    }
    return worst;
}

}  // namespace

// Without --presses the run counts 10 presses, although the script presses twelve times. With zero
// jitter, all 10 are decoded and recognized by the profile.
TEST(ProblemKeyCli, StableKey) {
    Bench b(0);
    auto r = b.cli({"problem-key", "--timeout", "10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Druck 10 von 10 empfangen"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Tastendrücke: 10, dekodiert: 10, vom Profil erkannt: 10"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(stabil)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hinweis: Die Taste wird zuverlässig mit immer demselben Code erkannt."), std::string::npos)
        << r.out;
}

// Jitter equal to the tolerance of 2 ticks: some cluster spreads at least 3 ticks, the worst
// verdict is the edge while the key still counts as stable, and the advice names the tolerance.
TEST(ProblemKeyCli, JitterAtTheEdgeOfTheTolerance) {
    Bench b(2);
    const auto j = b.problemKey({"--presses", "12"});
    ASSERT_FALSE(j.is_null());
    EXPECT_EQ(j["presses"], 12);
    EXPECT_EQ(j["tolerance"], 2);
    EXPECT_TRUE(j["stable"]) << j.dump();
    EXPECT_EQ(worstVerdict(j), "am Rand der Toleranz") << j.dump();
    int widest = 0;
    for (const auto& c : j["clusters"]) widest = std::max(widest, c["spread_ticks"].get<int>());
    EXPECT_GE(widest, 3);
    EXPECT_EQ(j["advice"],
              "Die Zeiten der Fernbedienung liegen am Rand der Toleranz von 2 Ticks: die Taste wird nicht immer "
              "erkannt; erhöhen Sie die Fehlertoleranz im Profil.");
}

// A first run of 2 presses gives the key's code as 12 hex characters, with no collisions yet.
// Adding that code as a power-on entry makes the next run report a collision with entry 1 of that
// table.
TEST(ProblemKeyCli, CodeThatCollidesWithAPowerEntry) {
    Bench b(0);
    const auto first = b.problemKey({"--presses", "2"});
    ASSERT_FALSE(first.is_null());
    const std::string code = first["code"];
    ASSERT_EQ(code.size(), 12u);
    EXPECT_TRUE(first["collisions"].empty());
    auto r = b.cli({"power", "add", code, "--on"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    r = b.cli({"problem-key", "--presses", "3", "--timeout", "10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Kollision: Ein/Aus-Tabelle (Eintrag 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hinweis: Der Code der Taste ist schon belegt in Ein/Aus-Tabelle (Eintrag 1): ein Druck "
                         "dieser Taste löst auch diesen Eintrag aus."),
              std::string::npos)
        << r.out;
}

TEST(ProblemKeyCli, NoPressWithinTheTimeOut) {
    SimProcess sim;
    test::ScopedSettings settings({sim.link()});
    auto r = runCli({"--port", sim.link(), "problem-key", "--timeout", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Es wurde keine Taste empfangen."), std::string::npos) << r.err;
}

namespace {

// Formats the control command with comma-separated tick values; for example {9,4,1} becomes
// "capture 9,4,1".
std::string captureLine(const std::vector<std::uint8_t>& ticks) {
    std::string line = "capture ";
    for (std::size_t i = 0; i < ticks.size(); ++i) line += (i ? "," : "") + std::to_string(ticks[i]);
    return line;
}

// A stand-in holding the profile learned from the synthesizer's remote, and
// given presses one by one through its control socket.
struct QueuedBench {
    // sim is declared before settings, so it is constructed before the initializer reads
    // sim.link().
    QueuedBench(const std::string& protocol, std::uint32_t address) : settings({sim.link()}) {
        const std::string file = dir.file("profile.rcc");
        EXPECT_FALSE(remote::saveProfileFile(file, protocol, test::learnedProfile(protocol, address), 33));
        auto r = runCli({"--port", sim.link(), "profile", "load", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    void press(const std::vector<std::uint8_t>& ticks) { EXPECT_EQ(sim.control(captureLine(ticks)), "ok"); }
    nlohmann::json problemKey(int presses) {
        auto r = runCli({"--port", sim.link(), "--json", "problem-key", "--presses", std::to_string(presses),
                         "--timeout", "10"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }
    SimProcess sim;
    TempDir dir;
    test::ScopedSettings settings;
};

}  // namespace

// A JVC profile (long space 37 ticks, tolerance 2) and presses whose long
// spaces are 28: the analysis decodes them, the receiver would not.
TEST(ProblemKeyCli, PressesTheProfileRefusesAreNotRead) {
    QueuedBench b("JVC", kAddress);
    auto ticks = test::keyPress("JVC", kAddress, 7);
    // Walks the odd positions from 3 and sets every value of 30 or more to 28. This moves the long
    // spaces off 37 by more than the tolerance of 2, while the short ones stay at 12; the advice
    // then names the first changed position, 15.
    for (std::size_t pos = 3; pos < ticks.size(); pos += 2)
        if (ticks[pos] >= 30) ticks[pos] = 28;
    for (int i = 0; i < 3; ++i) b.press(ticks);
    const auto j = b.problemKey(3);
    ASSERT_FALSE(j.is_null());
    EXPECT_EQ(j["presses"], 3);
    EXPECT_EQ(j["decoded"], 3);
    EXPECT_EQ(j["profile_decodes"], 0);
    // No press matches the profile, so no code is reported.
    EXPECT_EQ(j["code"], "");
    EXPECT_EQ(j["advice"],
              "Das gespeicherte Profil erkennt 3 von 3 Drücken nicht: Pause 28 Ticks (1184 µs) an Position 15, das "
              "Profil kennt 12 und 37 Ticks (Toleranz ±2). Lernen Sie die Fernbedienung neu an (oder erhöhen Sie "
              "die Fehlertoleranz im Profil, wenn die Längen nur knapp daneben liegen).")
        << j.dump();
}

// Three whole presses of an NEC key and one that breaks off halfway.
TEST(ProblemKeyCli, ATruncatedPressGetsItsOwnAdvice) {
    QueuedBench b("NEC", kAddress);
    const auto whole = test::keyPress("NEC", kAddress, 7);
    auto cut = whole;
    // Keeps size/2 + 1 ticks, so the press ends before its last bit; for example, 68 ticks become
    // 35. Putting it third in the queue matches the third entry of truncated.
    cut.resize(whole.size() / 2 + 1);
    for (const auto& t : {whole, whole, cut, whole}) b.press(t);
    const auto j = b.problemKey(4);
    ASSERT_FALSE(j.is_null());
    // The truncated press does not stop the other three from decoding, and the key still counts as
    // stable.
    EXPECT_EQ(j["profile_decodes"], 3);
    EXPECT_TRUE(j["stable"]);
    EXPECT_EQ(j["truncated"], (std::vector<bool>{false, false, true, false}));
    const std::string advice = j["advice"];
    EXPECT_EQ(advice.rfind("Druck unvollständig: 1 von 4 Drücken enden vor dem letzten Bit", 0), 0u) << advice;
}

TEST(ToggleCli, CodesWithTheStoredProfileAndAProfileFile) {
    TempDir dir;
    analysis::TProtocol p;
    p.Modulation = analysis::RC5;
    p.ToggleBit = 12;
    // The system mask covers the first byte only. The two codes below differ in the second byte,
    // which the tool reports as bit 12.
    p.Mask = {0x7F, 0, 0, 0, 0, 0};
    const std::string file = dir.file("rc5.rcc");
    ASSERT_FALSE(remote::saveProfileFile(file, "RC5", p, 33));
    auto r = runCli({"--json", "toggle", "--profile", file, "8C1200000000", "8C0200000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["toggle_bit"], 12);
    EXPECT_EQ(j["stored_toggle_bit"], 12);
    EXPECT_EQ(j["stored_mask"], "7F0000000000");
    // With toggle bit 12 in the profile, both codes are reported as the same value, with that bit
    // clear.
    EXPECT_EQ(j["reported"], (std::vector<std::string>{"8C0200000000", "8C0200000000"}));
    EXPECT_TRUE(j["one_code"]);

    // A profile without toggle bit: the receiver reports both codes.
    p.ToggleBit = 0;
    const std::string none = dir.file("none.rcc");
    ASSERT_FALSE(remote::saveProfileFile(none, "RC5", p, 33));
    r = runCli({"toggle", "--profile", none, "8C1200000000", "8C0200000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Das Gerät verwendet das gespeicherte ToggleBit (keines), nicht das aus den Codes (Bit 12)."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Das Gerät meldet für diese Taste verschiedene Codes."), std::string::npos) << r.out;

    // Without a file the receiver's profile counts.
    SimProcess sim;
    test::ScopedSettings settings({sim.link()});
    r = runCli({"--port", sim.link(), "profile", "load", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCli({"--port", sim.link(), "toggle", "8C0200000000", "8C0200000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Gespeichertes Profil: ToggleBit Bit 12, System-Maske 7F0000000000"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Das Gerät meldet für diese Taste immer denselben Code."), std::string::npos) << r.out;

    // A single code is a usage error, exit code 2.
    r = runCli({"toggle", "8C0200000000"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("mindestens zwei Codes"), std::string::npos) << r.err;
}

// No device answers and no profile file is given: the differing bits are
// still shown, and what cannot be known is said.
TEST(ToggleCli, WithoutDeviceAndProfile) {
    TempDir dir;
    // The port path does not exist, yet toggle still exits 0: the code comparison needs no device.
    auto r = runCli({"--port", dir.file("no-such-port"), "toggle", "8C1200000000", "8C0200000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Unterschiedliche Bits: Bit 12"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ToggleBit aus den Codes: Bit 12"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lässt sich nicht sagen"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("meldet für diese Taste"), std::string::npos) << r.out;
}
