// Firmware from the maker's server: the terminal against both stand-ins,
// the server's error words, and images that must never reach the device.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRunner.h"
#include "MakerServerProcess.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/IntelHex.h"
#include "util/Fetch.h"

using namespace rivo;
using namespace rivo::test;

namespace {

// Settings that name the stand-in receiver's port and the server.
struct DeviceAndServer {
    // The members are initialised in declaration order, so sim is started before settings reads
    // sim.link() to name the receiver's port.
    DeviceAndServer(std::vector<std::string> simArgs, const std::string& serverUrl) : sim(std::move(simArgs)), settings({sim.link()}) {
        // Opens the settings file in append mode, keeping what ScopedSettings wrote and adding one
        // Server= line so the program asks this server.
        std::ofstream(settings.folder() + "/Brovi/Rivomatic_USB.ini", std::ios::app) << "Server=" << serverUrl << "\n";
    }
    CliResult cli(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--port", sim.link()});
        return runCli(args, input);
    }
    SimProcess sim;
    ScopedSettings settings;
};

// The application area as the catalogue's image for `id` fills it.
std::vector<unsigned char> catalogueFlash(const MakerServerProcess& server, int id) {
    // Reads the catalogue's image for `id` from the server's catalogue folder, named as the id
    // followed by ".hex".
    std::ifstream in(server.catalogue() + "/" + std::to_string(id) + ".hex", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = maintenance::parseHexImage(text.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    // The buffer starts at 0xFF in every byte and covers only the application area; image bytes
    // outside it are skipped. A byte at kApplicationStart + 2 lands in flash[2].
    std::vector<unsigned char> flash(maintenance::kApplicationEnd - maintenance::kApplicationStart, 0xFF);
    for (const auto& chunk : parsed.image.chunks)
        for (std::size_t i = 0; i < chunk.data.size(); ++i)
            if (maintenance::inApplicationArea(chunk.address + i))
                flash[chunk.address + i - maintenance::kApplicationStart] = chunk.data[i];
    return flash;
}

nlohmann::json simState(const SimProcess& sim) { return nlohmann::json::parse(sim.control("state")); }

TEST(FirmwareServer, ListIsForTheDevicesHardwareVersion) {
    MakerServerProcess server;
    struct Case {
        const char* hardware;
        const char* firmware;
        std::vector<int> ids;
        int installed;
    };
    for (const Case& c : {Case{"16", "32", {1, 2, 3, 4}, 2}, Case{"18", "33", {5, 6, 7}, 6}}) {
        DeviceAndServer s({"--hardware", c.hardware, "--firmware", c.firmware}, server.url());
        auto r = s.cli({"--json", "firmware", "list"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["hardware_version"], std::stoi(c.hardware));
        std::vector<int> ids;
        // Stays -1 if no entry is flagged installed, and the check below then fails.
        int installed = -1;
        for (const auto& e : j["firmware"]) {
            ids.push_back(e["id"]);
            EXPECT_EQ(e["HVersion"], std::stoi(c.hardware));
            if (e["installed"]) installed = e["id"];
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(installed, c.installed);
    }
    // A hardware-18 device running 32 this time: the plain listing must mark entry 5 with "*" and
    // flag entry 7 as needing a newer program.
    DeviceAndServer s({"--hardware", "18", "--firmware", "32"}, server.url());
    auto r = s.cli({"firmware", "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("aktuell installierte Firmware-Version: v2.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*    5  Version 2.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("     7  Version 2.2  (benötigt eine neuere Version dieses Programms)"), std::string::npos);

    r = s.cli({"firmware", "changelog", "6"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Version 2.1\n- Tasten-Wiederholung einstellbar\n");
}

TEST(FirmwareServer, EmptyListSaysSo) {
    MakerServerProcess server;
    // Truncating the list leaves a single entry for HVersion 16, so a hardware-18 device finds
    // nothing to offer.
    std::ofstream(server.catalogue() + "/firmware.lst", std::ios::trunc) << "ID=1&FVersion=18&HVersion=16&SVersion=20\n";
    DeviceAndServer s({"--hardware", "18", "--firmware", "32"}, server.url());
    auto r = s.cli({"firmware", "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(maintenance::texts::kNoFirmware), std::string::npos) << r.out;
}

TEST(FirmwareServer, InstallFromTheServerWritesImageVersionAndIntervals) {
    MakerServerProcess server;
    DeviceAndServer s({"--hardware", "16", "--firmware", "32"}, server.url());
    auto r = s.cli({"firmware", "install", "3", "--yes"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("ACHTUNG!"), std::string::npos);  // hardware 1.0 answers "VB" with 16
    // The device's flash must match the catalogue's image byte for byte, and its firmware must
    // read 33 afterwards.
    EXPECT_EQ(simFlash(s.sim), catalogueFlash(server, 3));
    EXPECT_EQ(simState(s.sim)["firmware"], 33);
    EXPECT_EQ(simState(s.sim)["update_mode"], false);
    auto mem = simEeprom(s.sim);
    ASSERT_EQ(mem.size(), 256u);
    EXPECT_EQ(mem[34], 48);
    EXPECT_EQ(mem[35], 24);

    // An image that needs a newer program is refused before anything is sent.
    r = s.cli({"firmware", "install", "4", "--yes"});
    // Exit code 1 with the firmware still 33 shows that the refusal left the device as the first
    // install left it.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("benötigt eine neuere Version\ndieser Konfigurations-Software!"), std::string::npos);
    EXPECT_NE(r.err.find("(" + server.url() + ")"), std::string::npos) << r.err;
    EXPECT_EQ(simState(s.sim)["firmware"], 33);
}

TEST(FirmwareServer, ServerErrorsAndDamagedImagesNeverReachTheDevice) {
    MakerServerProcess server;
    DeviceAndServer s({"--hardware", "18", "--firmware", "32"}, server.url());
    auto flash = simFlash(s.sim);
    std::string eeprom = s.sim.control("eeprom");
    struct Case {
        const char* fault;
        int exitCode;
        const char* message;
    };
    // Each server fault is paired with its exit code and message: 14 for the server's error words,
    // 15 for a damaged image and 13 when the reachability test fails.
    const Case cases[] = {
        {"db-error", 14, maintenance::texts::kDbError},
        {"not-found", 14, maintenance::texts::kNotFound},
        {"open-error", 14, maintenance::texts::kOpenError},
        {"truncated-hex", 15, "Die Firmware-Datei ist fehlerhaft und wird nicht installiert."},
        {"http500", 13, util::texts::kServerUnreachable},  // the reachability test fails first
    };
    for (const Case& c : cases) {
        // The fault is switched on before the install and off right after it, so each case starts
        // against a working server; ASSERT stops the test if the server does not accept the fault
        // word.
        ASSERT_TRUE(server.setFault(c.fault));
        auto r = s.cli({"firmware", "install", "6", "--yes"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.fault << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.fault << ": " << r.err;
        ASSERT_TRUE(server.setFault(c.fault, false));
        EXPECT_EQ(simState(s.sim)["update_mode"], false) << c.fault;
        EXPECT_EQ(simState(s.sim)["firmware"], 32) << c.fault;
    }
    // Flash and EEPROM are compared with the snapshot taken before the first case, so no case may
    // have left a trace.
    EXPECT_EQ(simFlash(s.sim), flash);
    EXPECT_EQ(s.sim.control("eeprom"), eeprom);
}

TEST(FirmwareServer, EntryForAnotherHardwareVersionIsRefusedBeforeTheDeviceIsTouched) {
    MakerServerProcess server;
    ASSERT_TRUE(server.setFault("other-hardware"));  // the list of hardware 1.0 for a 1.2 device
    DeviceAndServer s({"--hardware", "18", "--firmware", "32"}, server.url());
    auto flash = simFlash(s.sim);
    std::string eeprom = s.sim.control("eeprom");
    auto r = s.cli({"firmware", "install", "3", "--yes"});
    // The refusal uses exit code 15, the same as a damaged image, and the message names both
    // hardware versions.
    EXPECT_EQ(r.exitCode, 15) << r.err;
    EXPECT_NE(r.err.find(maintenance::texts::kOtherHardware), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Firmware für Hardware-Version 1.0, angeschlossenes Gerät: Hardware-Version 1.2"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(simState(s.sim)["update_mode"], false);
    EXPECT_EQ(simState(s.sim)["firmware"], 32);
    EXPECT_EQ(simFlash(s.sim), flash);
    EXPECT_EQ(s.sim.control("eeprom"), eeprom);
}

TEST(FirmwareServer, UnreachableServerIsSaidBeforeTheDeviceIsOpened) {
    DeviceAndServer s({"--firmware", "32"}, "http://127.0.0.1:9");  // the discard port: nobody listens
    auto r = s.cli({"firmware", "list"});
    // Exit code 13 comes back from "firmware list" while nothing listens on the server's port.
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_NE(r.err.find(util::texts::kServerUnreachable), std::string::npos) << r.err;
}

}  // namespace
