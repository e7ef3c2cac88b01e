// Writing tasks against the stand-in answering at the receiver's real line
// speed: every byte takes as long as at 9600 baud, so acknowledgements and
// replies end right at the edge of a read call, where a reader that takes
// only what one read call brings fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "actions/ActionDocument.h"
#include "maintenance/ConfigImage.h"
#include "util/AtomicFile.h"

using namespace rivo;
using namespace rivo::test;
using Json = nlohmann::json;

namespace {

const std::vector<std::string> kLineSpeed = {"--wire-speed", "--hardware", "18", "--firmware", "33"};

CliResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", sim.link()});
    return runCli(args);
}

// Eight power entries of different code lengths, so that the entry writes
// and reads take every length the device stores.
actions::ActionTable eightPowerEntries() {
    actions::ActionTable t;
    for (int i = 0; i < 8; ++i) {
        actions::T6ByteArray code{};
        for (int b = 0; b <= i % 6; ++b) code[b] = static_cast<std::uint8_t>(0x11 * (b + 1) + i);
        t.OnOffActions.push_back({code, static_cast<std::uint8_t>(1 + i % 3), static_cast<std::uint8_t>(i % 16)});
    }
    return t;
}

}  // namespace

TEST(LineSpeedWrites, ActionTableAndPowerAddAreAcknowledgedAndReadBack) {
    SimProcess sim(kLineSpeed);
    ScopedSettings settings({sim.link()});
    TempDir dir;
    const actions::ActionTable table = eightPowerEntries();
    ASSERT_FALSE(util::writeFileAtomically(dir.file("t.json"), actions::actionDocumentText(table)));

    auto r = cli(sim, {"actions", "load", dir.file("t.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = cli(sim, {"power", "add", "C0FFEE", "--on", "--off"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Read back over the same slow line: every entry whole, in order.
    r = cli(sim, {"--json", "power", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json power = Json::parse(r.out)["power"];
    ASSERT_EQ(power.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(power[i]["code"], actions::codeText(table.OnOffActions[i].Code)) << "entry " << i;
    EXPECT_EQ(power[8]["code"], "000000C0FFEE");
}

TEST(LineSpeedWrites, RestoreWritesEveryBlock) {
    SimProcess sim(kLineSpeed);
    ScopedSettings settings({sim.link()});
    TempDir dir;
    // Three different images, each restored and compared in full.
    for (int round = 0; round < 3; ++round) {
        maintenance::ConfigImage img{};
        for (int i = 0; i < 256; ++i) img[i] = static_cast<std::uint8_t>(1 + (i * 7 + round * 31) % 250);
        const std::string file = dir.file("r" + std::to_string(round) + ".cfg");
        ASSERT_EQ(util::writeFileAtomically(file, maintenance::configFileBytes(33, img)), std::nullopt);
        auto r = cli(sim, {"--yes", "restore", file});
        ASSERT_EQ(r.exitCode, 0) << "round " << round << ": " << r.err;
        auto mem = simEeprom(sim);
        EXPECT_EQ(mem, std::vector<unsigned char>(img.begin(), img.end())) << "round " << round;
    }
}
