// The profile functions against the stand-in receiver: the core over the
// device connection, and the terminal commands as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "device/Device.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileStorage.h"
#include "remote/SaveSequence.h"
#include "util/AtomicFile.h"
#include "util/Text.h"

using namespace rivo;
using rivo::analysis::TProtocol;
using rivo::test::SimProcess;
using rivo::test::TempDir;

namespace {

// exit stays -1 when the process did not end normally, for example when it was killed by a signal.
struct CliResult {
    int exit = -1;
    std::string out, err;
};

// Quotes for the shell: each ' becomes '\'' (close the quote, an escaped quote, reopen it). For
// example, it's becomes 'it'\''s'. This keeps spaces, & and non-ASCII names as single arguments.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// stdin is /dev/null, so any prompt sees end of input instead of waiting. Output goes to files in
// a temporary directory and is read back before that directory goes out of scope; a file that
// cannot be read counts as empty.
CliResult runCli(const SimProcess& sim, const std::vector<std::string>& args) {
    TempDir io;
    std::string cmd = quoted(RIVO_CLI_PATH) + " --port " + quoted(sim.link());
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " </dev/null >" + quoted(io.file("out")) + " 2>" + quoted(io.file("err"));
    int status = std::system(cmd.c_str());
    CliResult r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = util::readWholeFile(io.file("out")).value_or("");
    r.err = util::readWholeFile(io.file("err")).value_or("");
    return r;
}

// A protocol with a different value in every field the block carries.
TProtocol distinctProtocol(std::uint8_t seed) {
    // Each field gets the next byte value after seed, so swapped or shifted fields show up as
    // wrong values; for example, seed 1 gives Coding 1, Modulation 2, Bits 3. v is uint8_t, so the
    // values wrap past 255.
    TProtocol p;
    std::uint8_t v = seed;
    auto next = [&v] { return v++; };
    p.Coding = next();
    p.Modulation = next();
    p.Bits = next();
    p.Header = {next(), next()};
    p.Separator = next();
    p.ToggleBit = next();
    p.preDataBits = next();
    p.CodeCount = next();
    p.EPS = next();
    for (int s = 0; s < 8; ++s) p.symbol(s) = {next(), next()};
    for (auto& b : p.Mask) b = next();
    p.NRC17 = next();
    p.Mode = next();
    p.Pause = next();
    p.RepeatDelay = next();
    p.RepeatInterval = next();
    for (auto& b : p.System) b = next();
    return p;
}

// Every field the device keeps, compared one by one so that a failure names it.
void expectStoredFields(const TProtocol& got, const TProtocol& sent, std::uint8_t fw) {
    EXPECT_EQ(got.Coding, sent.Coding);
    EXPECT_EQ(got.Modulation, sent.Modulation);
    EXPECT_EQ(got.Bits, sent.Bits);
    EXPECT_EQ(got.Header, sent.Header);
    EXPECT_EQ(got.Separator, sent.Separator);
    EXPECT_EQ(got.ToggleBit, sent.ToggleBit);
    EXPECT_EQ(got.preDataBits, sent.preDataBits);
    EXPECT_EQ(got.CodeCount, sent.CodeCount);
    EXPECT_EQ(got.EPS, sent.EPS);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(got.symbol(s), sent.symbol(s)) << "symbol " << s;
    EXPECT_EQ(got.Mask, sent.Mask);
    EXPECT_EQ(got.NRC17, sent.NRC17);
    EXPECT_EQ(got.Mode, sent.Mode);
    EXPECT_EQ(got.System, sent.System);
    // From firmware 33 on, the device keeps RepeatDelay and RepeatInterval; below it, it keeps
    // Pause and reads RepeatInterval back as 0, and RepeatDelay is not compared.
    if (fw >= 33) {
        EXPECT_EQ(got.RepeatDelay, sent.RepeatDelay);
        EXPECT_EQ(got.RepeatInterval, sent.RepeatInterval);
    } else {
        EXPECT_EQ(got.Pause, sent.Pause);
        EXPECT_EQ(got.RepeatInterval, 0);
    }
}

// Connects in its constructor; prompter is declared before device, so it exists when
// Bt_ConnectClick uses it. The tests put each Connected in its own block, so its Device is
// destroyed before the terminal program opens the same port.
class Connected {
public:
    explicit Connected(const SimProcess& sim) {
        device.Bt_ConnectClick(sim.link(), prompter);
    }
    remote::DeviceAccess access() { return remote::deviceAccess(device); }
    test::ScriptedPrompter prompter;
    device::Device device;
};

class ProfileOnSim : public ::testing::TestWithParam<int> {
protected:
    std::uint8_t fw() const { return static_cast<std::uint8_t>(GetParam()); }
    SimProcess sim{std::vector<std::string>{"--firmware", std::to_string(GetParam())}};
};

}  // namespace

TEST_P(ProfileOnSim, SaveSequenceStoresAndReadsBackEveryField) {
    Connected c(sim);
    ASSERT_TRUE(c.device.connected());
    ASSERT_EQ(c.device.FirmwareVersion, fw());
    TProtocol sent = distinctProtocol(1);
    TProtocol current = sent;
    remote::SaveSequence save(c.access(), current);
    // start returns nullopt on success. The name mixes ü and & to check that non-ASCII text and
    // symbols survive the round trip.
    ASSERT_EQ(save.start("Küche & Bad"), std::nullopt);
    remote::runSaveSequence(save, c.device.waiter());
    EXPECT_EQ(save.readBackName(), "Küche & Bad");
    expectStoredFields(save.readBackProtocol(), sent, fw());

    // A fresh read, as the next opening of the window does.
    TProtocol again;
    remote::getProtocolFromDevice(c.access(), again);
    expectStoredFields(again, sent, fw());
    EXPECT_EQ(remote::getConfigNameFromDevice(c.access()), "Küche & Bad");
}

TEST_P(ProfileOnSim, FileRoundTripThroughTheTerminal) {
    TempDir dir;
    TProtocol first = distinctProtocol(3);
    {
        Connected c(sim);
        ASSERT_TRUE(c.device.connected());
        remote::StoreProtocolToDevice(c.access(), first);
        ASSERT_EQ(remote::StoreConfigNameToDevice(c.access(), "Wohnzimmer"), std::nullopt);
        // Waits 200 ms through the device's waiter before the block ends and the terminal program
        // takes the port.
        c.device.waiter().waitMs(200);
    }
    std::string file = dir.file("wohnzimmer.rcc");
    auto saved = runCli(sim, {"profile", "save", file});
    ASSERT_EQ(saved.exit, 0) << saved.err;
    auto bytes = util::readWholeFile(file);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), remote::kProfileFileSize);
    // The profile file has a fixed size. Its first 29 bytes are the V21 header for firmware 33 and
    // later, and the V10 header below that.
    EXPECT_EQ(bytes->substr(0, 29), fw() >= 33 ? remote::kProfileHeaderV21 : remote::kProfileHeaderV10);

    // Something else on the device, then the file back.
    {
        Connected c(sim);
        remote::StoreProtocolToDevice(c.access(), distinctProtocol(100));
        ASSERT_EQ(remote::StoreConfigNameToDevice(c.access(), "Anderes"), std::nullopt);
        c.device.waiter().waitMs(200);
    }
    auto loaded = runCli(sim, {"--json", "profile", "load", file});
    ASSERT_EQ(loaded.exit, 0) << loaded.err;
    // The output is parsed from the first '{', so that any text printed before the JSON is
    // skipped.
    auto j = nlohmann::json::parse(loaded.out.substr(loaded.out.find('{')));
    EXPECT_EQ(j["name"], "Wohnzimmer");

    Connected c(sim);
    TProtocol back;
    remote::getProtocolFromDevice(c.access(), back);
    expectStoredFields(back, first, fw());
    EXPECT_EQ(remote::getConfigNameFromDevice(c.access()), "Wohnzimmer");
}

TEST_P(ProfileOnSim, ShowAsJsonUsesTheRecordsFieldNames) {
    TProtocol p = distinctProtocol(10);
    {
        Connected c(sim);
        remote::StoreProtocolToDevice(c.access(), p);
        ASSERT_EQ(remote::StoreConfigNameToDevice(c.access(), "Tür"), std::nullopt);
        c.device.waiter().waitMs(200);
    }
    auto r = runCli(sim, {"--json", "profile", "show"});
    ASSERT_EQ(r.exit, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["name"], "Tür");
    // The JSON keeps the record's field names, with nested objects for pulse/space pairs. Mask and
    // System are hex text from codeText, 12 characters for Mask.
    const auto& f = j["protocol"];
    EXPECT_EQ(f["Coding"], p.Coding);
    EXPECT_EQ(f["Modulation"], p.Modulation);
    EXPECT_EQ(f["Header"]["Pulse"], p.Header.Pulse);
    EXPECT_EQ(f["Seven"]["Space"], p.Seven.Space);
    EXPECT_EQ(f["Mask"], util::codeText(p.Mask));
    EXPECT_EQ(f["System"], util::codeText(p.System));
    EXPECT_EQ(f["Mask"].get<std::string>().size(), 12u);
    EXPECT_TRUE(j.contains("protocol_name"));
    EXPECT_TRUE(j.contains("modulation_name"));

    auto text = runCli(sim, {"profile", "show"});
    ASSERT_EQ(text.exit, 0) << text.err;
    EXPECT_NE(text.out.find("Tür"), std::string::npos);
    EXPECT_NE(text.out.find("Mask:"), std::string::npos);
}

// Leading spaces are kept as part of the name. A name with → is refused with exit code 2 and the
// character is shown, and 17 characters exceed the 16 allowed; only the first rename reaches the
// device.
TEST_P(ProfileOnSim, RenameStoresOrRefuses) {
    auto ok = runCli(sim, {"profile", "rename", "  Küche"});
    ASSERT_EQ(ok.exit, 0) << ok.err;
    EXPECT_NE(ok.out.find("  Küche"), std::string::npos);

    auto refused = runCli(sim, {"profile", "rename", "TV → Bad"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_NE((refused.out + refused.err).find("→"), std::string::npos);
    auto tooLong = runCli(sim, {"profile", "rename", "ABCDEFGHIJKLMNOPQ"});
    EXPECT_EQ(tooLong.exit, 2);
    EXPECT_NE((tooLong.out + tooLong.err).find("Der Profilname darf max. 16 Zeichen lang sein!"), std::string::npos);

    Connected c(sim);
    EXPECT_EQ(remote::getConfigNameFromDevice(c.access()), "  Küche");
}

TEST_P(ProfileOnSim, ForeignFileChangesNothing) {
    TempDir dir;
    std::string file = dir.file("fremd.rcc");
    // A text file that is not in the profile format makes load exit with code 12 and leaves the
    // stored protocol unchanged.
    std::ofstream(file) << "[Protocol Begin]\nNummer=1\n";
    TProtocol p = distinctProtocol(20);
    {
        Connected c(sim);
        remote::StoreProtocolToDevice(c.access(), p);
        c.device.waiter().waitMs(200);
    }
    auto r = runCli(sim, {"profile", "load", file});
    EXPECT_EQ(r.exit, 12);
    EXPECT_NE((r.out + r.err).find("Fehler beim Einlesen der Datei!"), std::string::npos);
    Connected c(sim);
    TProtocol back;
    remote::getProtocolFromDevice(c.access(), back);
    expectStoredFields(back, p, fw());
}

// A file whose name holds a byte the device cannot store (0x81, 0x8F are
// unassigned in Windows-1252): refused, said so, and the device untouched.
TEST_P(ProfileOnSim, NameTheDeviceRefusesWritesNothing) {
    TempDir dir;
    TProtocol p = distinctProtocol(30);
    {
        Connected c(sim);
        remote::StoreProtocolToDevice(c.access(), p);
        c.device.waiter().waitMs(200);
    }
    for (char bad : {'\x81', '\x8F'}) {
        std::string bytes = remote::profileFileBytes("Flur", distinctProtocol(60), fw());
        // Replaces the name's second byte on each pass, writing the same file again. load refuses
        // with exit code 2 before writing, so the device keeps p and still reports "not
        // configured" as its name.
        bytes[remote::kProfileNameOffset + 1] = bad;
        const std::string file = dir.file("fremd.rcc");
        std::ofstream(file, std::ios::binary) << bytes;
        auto r = runCli(sim, {"profile", "load", file});
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("nicht speichern"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Es wurde nichts in den Rivomatic USB geschrieben."), std::string::npos) << r.err;
    }
    Connected c(sim);
    TProtocol back;
    remote::getProtocolFromDevice(c.access(), back);
    expectStoredFields(back, p, fw());
    EXPECT_EQ(remote::getConfigNameFromDevice(c.access()), "not configured");
}

TEST_P(ProfileOnSim, RepeatSettings) {
    // Firmware below 33 refuses the command with exit code 7. Otherwise the values are stored in
    // 10 ms units, rounded down: 485 ms becomes 48 (reported as 480 ms), and 100 ms becomes 10. A
    // delay of 2501 is rejected with exit code 2.
    auto r = runCli(sim, {"--json", "repeat", "--delay", "485", "--interval", "100"});
    if (fw() < 33) {
        EXPECT_EQ(r.exit, 7) << r.out << r.err;
        return;
    }
    ASSERT_EQ(r.exit, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["delay_ms"], 480);
    EXPECT_EQ(j["interval_ms"], 100);
    {
        Connected c(sim);
        TProtocol back;
        remote::getProtocolFromDevice(c.access(), back);
        EXPECT_EQ(back.RepeatDelay, 48);
        EXPECT_EQ(back.RepeatInterval, 10);
    }
    auto bad = runCli(sim, {"repeat", "--delay", "2501"});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE((bad.out + bad.err).find("Geben Sie bei Wartezeit nur einen"), std::string::npos);
}

// Names the instances fw32 and fw33 after the firmware parameter.
INSTANTIATE_TEST_SUITE_P(Firmware, ProfileOnSim, ::testing::Values(32, 33),
                         [](const auto& info) { return "fw" + std::to_string(info.param); });
