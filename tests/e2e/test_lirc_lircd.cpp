// Files written by the program are read by the distribution's LIRC daemon:
// lircd runs in the foreground on each written file with a private socket
// and no receiver, and irsend LIST must show the remote's name and every
// key with its code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CliRunner.h"
#include "HangGuard.h"
#include "Lircd.h"
#include "SimDevice.h"
#include "actions/ActionStorage.h"
#include "lirc/LircFile.h"
#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"
#include "util/AtomicFile.h"
#include "util/Text.h"

using namespace rivo;
using namespace rivo::lirc;
using rivo::test::Lircd;
using rivo::test::TempDir;

namespace {

// Wraps the hex-text parser so each key code in the table below can be written as its hex digits.
T6ByteArray code(const std::string& text) { return StringToT6ByteArray(text); }

// A dozen keys, some with two codes, one without, remarks with umlauts.
LircDocument dozenKeys() {
    // The entries cover every shape the listing must handle: KEY_RED has no code and yields one
    // zero line, while KEY_POWER, KEY_VOLUMEUP and KEY_CHANNELUP each yield two lines, fifteen
    // lines in all.
    LircDocument d;
    d.LircEntries = {
        {"KEY_POWER", "Ein/Aus", {code("03B800000000"), code("03B800000080")}, {}},
        {"KEY_1", "", {code("00F101000000")}, {}},
        {"KEY_2", "", {code("00F102000000")}, {}},
        {"KEY_3", "", {code("00F103000000")}, {}},
        {"KEY_VOLUMEUP", "lauter", {code("1A2B3C4D5E6F"), code("1A2B3C4D5E70")}, {}},
        {"KEY_VOLUMEDOWN", "leiser", {code("1A2B3C4D5E71")}, {}},
        {"KEY_MUTE", "Ton aus für Grüße", {code("FFEEDDCCBBAA")}, {}},
        {"KEY_OK", "", {code("000000000001")}, {}},
        {"KEY_CHANNELUP", "", {code("0000000000FF"), code("00000000FF00")}, {}},
        {"KEY_CHANNELDOWN", "", {code("0000FF000000")}, {}},
        {"KEY_RED", "rot", {}, {}},
        {"KEY_A_VERY_LONG_NAME_OF_26", "lang", {code("ABCDEF012345")}, {}},
    };
    // Both remarks hold non-ASCII letters; the first test expects them in the written file as
    // single Windows-1252 bytes, Ü as \xDC.
    d.Remarks = {"Wohnzimmer-Fernbedienung", "Über dem Kamin, Größe M"};
    return d;
}

// What irsend LIST REMOTE prints for the document: one line per code.
std::vector<std::string> expectedListing(const LircDocument& d) {
    // Builds the expected listing in entry order, then code order. A key without codes gives
    // sixteen zero digits. Each code gets four leading zeros and its hex in lower case, so code
    // 03B800000000 of KEY_POWER becomes "000003b800000000 KEY_POWER".
    std::vector<std::string> lines;
    for (const auto& e : d.LircEntries) {
        if (e.Code.empty()) lines.push_back("0000000000000000 " + e.KeyName);
        for (const auto& c : e.Code) {
            std::string hex = T6ByteArrayToString(c);
            for (char& ch : hex) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            lines.push_back("0000" + hex + " " + e.KeyName);
        }
    }
    return lines;
}

// Trims each line and drops blank ones, so trailing newlines or carriage returns in the daemon's
// output do not decide a comparison.
std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    for (auto& l : util::Explode(text, "\n"))
        if (!util::trim(l).empty()) out.push_back(util::trim(l));
    return out;
}

}  // namespace

TEST(LircLircd, WrittenFilesServeTheirKeysInBothVariants) {
    TempDir dir;
    const std::string profileName = "Küche PC";
    // Compared byte for byte with what the daemon lists: ü is the single byte 0xFC, and the blank
    // has become an underscore.
    const std::string lircName = "K\xFC" "che_PC";  // as the file holds it, in Windows-1252
    {
        test::SimDevice d;
        ASSERT_TRUE(d.ready());
        auto access = remote::deviceAccess(d.device);
        // The name has no length: it ends after 16 bytes or a pause, so the
        // protocol goes once the stand-in has stored it.
        ASSERT_FALSE(remote::StoreConfigNameToDevice(access, profileName).has_value());
        // Blocks until the simulated receiver has run FNS exactly once, so the protocol store
        // below cannot run into the name's end.
        ASSERT_TRUE(test::waitFor([&] { return test::timesCarriedOut(d.sim, "FNS") == 1; }));
        analysis::TProtocol p;
        p.Coding = 3;
        p.Modulation = 2;
        p.Bits = 32;
        remote::StoreProtocolToDevice(access, p);
        ASSERT_TRUE(test::waitFor([&] { return test::timesCarriedOut(d.sim, "FPS") == 1; }));
        // The protocol block as the firmware version encodes it, turned into upper-case hex with
        // two digits per byte, is what the file's Brovi_FB_Conf_Str line must carry.
        auto block = remote::encodeProtocolBlock(p, static_cast<std::uint8_t>(d.device.FirmwareVersion));
        std::string blockHex;
        for (auto b : block) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            blockHex += two;
        }
        actions::ActionTable table;
        // The two codes match KEY_POWER's first code and KEY_1's code; the file must list them as
        // Pwr_On_0 and Pwr_On_1 in this order.
        table.OnOffActions = {{code("03B800000000"), 1, 0}, {code("00F101000000"), 3, 0}};
        ASSERT_EQ(actions::saveActionsToDevice(actions::deviceLink(d.device), table, d.prompter),
                  actions::SaveResult::Ok);
        EXPECT_EQ(remote::getConfigNameFromDevice(access), profileName);
        // Releases the port so the terminal process started below can open it.
        d.device.closeByWindow();

        const auto doc = dozenKeys();
        // uirt2 expects a "driver uirt2" line in the file; lf expects LF-only line ends where the
        // other variant keeps CRLF.
        struct Variant {
            std::string name;
            std::vector<std::string> options;
            bool uirt2, lf;
        } variants[] = {
            {"irman", {"--config-strings"}, false, false},
            {"uirt2", {"--uirt2", "--linux", "--config-strings"}, true, true},
        };
        for (const auto& v : variants) {
            SCOPED_TRACE(v.name);
            // The file the program wrote before, without the device (Windows line ends).
            std::string file = dir.file(v.name + ".conf");
            // The file is first written with empty device data; "lirc write" then rewrites it with
            // the name, protocol and actions read from the device.
            ASSERT_FALSE(util::writeFileAtomically(file, formatLircConf(doc, WriterDeviceData{})).has_value());
            std::vector<std::string> args{"--port", d.sim.link(), "lirc", "write", file};
            args.insert(args.end(), v.options.begin(), v.options.end());
            auto r = test::runCli(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            // The terminal output shows the name in UTF-8 with the underscore.
            EXPECT_NE(r.out.find("Küche_PC"), std::string::npos) << r.out;

            std::string text = *util::readWholeFile(file);
            // The model comment keeps the blank and ends with the variant's line end.
            EXPECT_NE(text.find(std::string("# model:      K\xFC" "che PC") + (v.lf ? "\n" : "\r\n")), std::string::npos);
            EXPECT_NE(text.find("  name            " + lircName), std::string::npos);
            EXPECT_NE(text.find("# Brovi_FB_Name_Str=\"K\xFC" "che PC\""), std::string::npos);
            EXPECT_NE(text.find("# Brovi_FB_Conf_Str=\"" + blockHex + "\""), std::string::npos) << blockHex;
            EXPECT_NE(text.find("# Brovi_FB_Pwr_On_0=\"03B800000000\""), std::string::npos);
            EXPECT_NE(text.find("# Brovi_FB_Pwr_On_1=\"00F101000000\""), std::string::npos);
            EXPECT_NE(text.find("# remark:   Wohnzimmer-Fernbedienung"), std::string::npos);
            EXPECT_NE(text.find("#           \xDC" "ber dem Kamin, Gr\xF6\xDF" "e M"), std::string::npos);
            EXPECT_EQ(text.find("\r\n") != std::string::npos, !v.lf);
            EXPECT_EQ(text.find("driver          uirt2") != std::string::npos, v.uirt2);

            Lircd lircd(dir, v.name, file);
            ASSERT_TRUE(lircd.running()) << lircd.log();
            // An empty remote name asks for the list of remotes, which must be this single name;
            // the named query must then give every code line in the order of expectedListing.
            EXPECT_EQ(nonEmptyLines(lircd.list("")), std::vector<std::string>{lircName}) << lircd.log();
            EXPECT_EQ(nonEmptyLines(lircd.list(lircName)), expectedListing(doc)) << lircd.log();
        }
    }
}

TEST(LircLircd, NamesLircWouldCutAreWrittenWhole) {
    // Without the device the name is "unknown"; a blank or "#" in a profile
    // name would end the name early, so the writer joins the words.
    TempDir dir;
    struct Case {
        std::string profile, lircName;
    } cases[] = {{"Wohnzimmer PC", "Wohnzimmer_PC"}, {"TV#2 oben", "TV_2_oben"}, {"", "unknown"}};
    int n = 0;
    for (const auto& c : cases) {
        auto doc = dozenKeys();
        // Fixed line ends keep this test on the naming rule alone.
        doc.LinuxLineEnds = true;
        // Only the profile name is set; the empty one must come out as "unknown".
        WriterDeviceData data;
        data.profileName = c.profile;
        std::string file = dir.file("n" + std::to_string(n) + ".conf");
        ASSERT_FALSE(saveFileTo(doc, file, data).has_value());
        // n is advanced only here, after the file name used it, so each case gets its own daemon
        // name n0, n1 or n2.
        Lircd lircd(dir, "n" + std::to_string(n++), file);
        ASSERT_TRUE(lircd.running()) << lircd.log();
        EXPECT_EQ(nonEmptyLines(lircd.list("")), std::vector<std::string>{c.lircName});
        // Only the number of lines is compared, since the key lines are the same for every case.
        EXPECT_EQ(nonEmptyLines(lircd.list(c.lircName)).size(), expectedListing(doc).size());
    }
}
