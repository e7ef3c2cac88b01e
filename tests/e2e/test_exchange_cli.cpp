// rivomatic-cli update-check and exchange against both stand-ins: the
// receiver on a pty and the maker's server on loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "ExchangeFixtures.h"
#include "MakerServerProcess.h"
#include "ProfileStore.h"
#include "SimProcess.h"
#include "device/WriteCheck.h"
#include "remote/ExchangeTexts.h"
#include "remote/ProfileFile.h"

using namespace rivo;
using rivo::analysis::TProtocol;
using rivo::test::MakerServerProcess;
using rivo::test::runCli;
using rivo::test::SimProcess;
using rivo::test::TempDir;

namespace {

using rivo::test::necLikeProtocol;

// Each test gets a new settings scope, a SimProcess, a MakerServerProcess and a temporary folder.
// settings is declared first, so it is in place before the others start.
class ExchangeCli : public ::testing::Test {
protected:
    // The settings hold no port at all. Each device command is therefore given --port explicitly
    // through cli().
    ExchangeCli() : settings({}) {}
    // Every run goes to the fixture's server. Commands that only talk to the server (search,
    // update-check) pass withPort false and run without a device.
    test::CliResult cli(std::vector<std::string> args, bool withPort = true) {
        std::vector<std::string> all = {"--server", server.url()};
        if (withPort) all.insert(all.end(), {"--port", sim.link()});
        all.insert(all.end(), args.begin(), args.end());
        return runCli(all);
    }
    // Puts a profile into the stand-in receiver through a profile file.
    void loadIntoDevice(const std::string& name, const TProtocol& p) {
        std::string file = files.file(name + ".rcc");
        // saveProfileFile's result is empty on success, which is why the assertion expects false.
        ASSERT_FALSE(remote::saveProfileFile(file, name, p, 33));
        auto r = cli({"profile", "load", file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Reads the device's profile as JSON. The tests compare it before and after a failed download
    // to show the device was not written.
    nlohmann::json deviceProfile() {
        auto r = cli({"--json", "profile", "show"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    // Runs without a port. An empty text lists every stored row.
    nlohmann::json search(const std::string& text) {
        auto r = cli({"--json", "exchange", "search", text}, false);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }

    test::ScopedSettings settings;
    SimProcess sim;
    MakerServerProcess server;
    TempDir files;
};

}  // namespace

// The same description uploaded twice gives kUploadSame the second time, still with exit 0. Server
// faults give exit 14, and each is reset before the next case. A description that is too short is
// refused with exit 2.
TEST_F(ExchangeCli, UploadAnswersOkSameAndError) {
    loadIntoDevice("Wohnzimmer", necLikeProtocol(13));
    auto r = cli({"exchange", "upload", "--description", "Philips & Co 100%", "--device", "TV"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(remote::texts::kUploadOk), std::string::npos) << r.err;

    r = cli({"exchange", "upload", "--description", "Philips & Co 100%", "--device", "TV"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(remote::texts::kUploadSame), std::string::npos) << r.err;

    ASSERT_TRUE(server.setFault("upload-error"));
    r = cli({"exchange", "upload", "--description", "Philips TV 2"});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_NE(r.err.find("Beim Upload ist ein Fehler aufgetreten"), std::string::npos) << r.err;
    ASSERT_TRUE(server.control("reset=1"));

    ASSERT_TRUE(server.setFault("upload-garbage"));
    r = cli({"exchange", "upload", "--description", "Philips TV 3"});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_NE(r.err.find(remote::texts::kUnexpectedAnswer), std::string::npos) << r.err;
    ASSERT_TRUE(server.control("reset=1"));

    r = cli({"exchange", "upload", "--description", "kurz"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Die angegebene Bezeichnung ist sehr kurz!"), std::string::npos) << r.err;

    // Only the first upload is stored; the text came back as it was typed.
    auto rows = search("");
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["description"], "Philips & Co 100%");
    EXPECT_EQ(rows[0]["device"], "TV");
    // No --code was given, so the row's code is empty.
    EXPECT_EQ(rows[0]["code"], "");
}

// A profile in RAW modulation is refused with exit 2, and the server's store stays empty.
TEST_F(ExchangeCli, RawProfileIsNotUploaded) {
    TProtocol raw = necLikeProtocol(13);
    raw.Modulation = analysis::RAW;
    loadIntoDevice("Roh", raw);
    auto r = cli({"exchange", "upload", "--description", "Roh-Fernbedienung"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Konfigurationen mit RAW-Modus können nicht hochgeladen"), std::string::npos) << r.err;
    EXPECT_TRUE(search("").empty());
}

TEST_F(ExchangeCli, SearchAndDownloadIntoTheDevice) {
    TProtocol wohnzimmer = necLikeProtocol(13);
    wohnzimmer.Pause = 50;  // firmware 2.1 uploads the fixed pause 36 instead
    loadIntoDevice("Wohnzimmer", wohnzimmer);
    ASSERT_EQ(cli({"exchange", "upload", "--description", "Yamaha RAV 123", "--code", "0815"}).exitCode, 0);
    loadIntoDevice("Küche", necLikeProtocol(14));
    ASSERT_EQ(cli({"exchange", "upload", "--description", "Sony RM-ED 009"}).exitCode, 0);

    // Lower-case "yamaha" finds "Yamaha RAV 123": the search ignores case.
    auto found = search("yamaha");
    ASSERT_EQ(found.size(), 1u) << found.dump();
    EXPECT_EQ(found[0]["code"], "0815");
    // An empty result is not an error. Without --json it prints a message and exits with 0.
    auto none = cli({"exchange", "search", "Grundig"}, false);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.out.find("Keine Profile gefunden."), std::string::npos);

    // The device holds "Küche" now; the download brings "Wohnzimmer" back.
    auto r = cli({"--json", "exchange", "download", std::to_string(found[0]["id"].get<long long>())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = deviceProfile();
    EXPECT_EQ(shown["name"], "Wohnzimmer");
    auto file = files.file("back.rcc");
    ASSERT_EQ(cli({"profile", "save", file}).exitCode, 0);
    // The downloaded profile is saved and loaded back, so the device's own copy is what gets
    // checked.
    auto loaded = remote::loadProfileFile(file, TProtocol{}, 33);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    TProtocol expected = necLikeProtocol(13);
    EXPECT_EQ(loaded.protocol.Zero.Space, 13);
    // Pause comes back as necLikeProtocol's own value, not the 50 set before the upload.
    EXPECT_EQ(loaded.protocol.Pause, expected.Pause);
    EXPECT_EQ(loaded.protocol.Mask, expected.Mask);
    EXPECT_EQ(loaded.protocol.System, expected.System);
    EXPECT_EQ(loaded.protocol.Header.Pulse, expected.Header.Pulse);
}

TEST_F(ExchangeCli, BrokenProfileReplyChangesNothing) {
    loadIntoDevice("Wohnzimmer", necLikeProtocol(13));
    // A row the stand-in's own upload checks would refuse, put straight into
    // its database: 300 does not fit into a byte.
    {
        maker::ProfileStore store;
        std::string error;
        ASSERT_TRUE(store.open(server.dataFolder() + "/profiles.sqlite", error)) << error;
        // A row with the "&&"-separated fields, one of them 300.
        maker::StoredProfile bad{0, "Kaputt 123456", "", "", "Kaputt",
                                 "1&&1&&32&&300&&106&&0&&0&&16&&1&&0&&13&&13&&13&&40&&0&&0&&0&&0&&0&&0&&0&&0&&0&&0&&0"
                                 "&&0&&ffff00000000&&0&&1&&36&&04fb00000000"};
        ASSERT_EQ(store.add(bad), maker::AddResult::Added);
        // A row with only three fields.
        maker::StoredProfile shortRow{0, "Kurz 1234567", "", "", "Kurz", "1&&1&&32"};
        ASSERT_EQ(store.add(shortRow), maker::AddResult::Added);
    }
    auto before = deviceProfile();
    auto rows = search("");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        auto r = cli({"exchange", "download", std::to_string(row["id"].get<long long>())});
        EXPECT_EQ(r.exitCode, 14) << r.err;
        EXPECT_NE(r.err.find(remote::texts::kProfileRefused), std::string::npos) << r.err;
    }
    // After both refused downloads, the device's profile is unchanged.
    EXPECT_EQ(deviceProfile(), before);
}

// The reply does not carry the repeat times: they keep the device's, read
// twice, so a reply lost or garbled on the way is never stored. A profile
// whose protocol is all 0xFF (what a silent device reads as) is refused.
TEST_F(ExchangeCli, DownloadReadsWhatItKeepsTwiceAndRefusesABlankProtocol) {
    loadIntoDevice("Wohnzimmer", necLikeProtocol(13));
    ASSERT_EQ(cli({"exchange", "upload", "--description", "Yamaha RAV 123"}).exitCode, 0);
    {
        maker::ProfileStore store;
        std::string error;
        ASSERT_TRUE(store.open(server.dataFolder() + "/profiles.sqlite", error)) << error;
        std::string blank = "255";
        // The row "255" gets fields 2 to 31 as "255", except fields 27 and 31, which get twelve
        // hex f's: 31 fields with every byte 0xFF.
        for (int f = 2; f <= 31; ++f) blank += (f == 27 || f == 31) ? "&&ffffffffffff" : "&&255";
        maker::StoredProfile row{0, "Leer 1234567", "", "", "Leer", blank};
        ASSERT_EQ(store.add(row), maker::AddResult::Added);
    }
    // Küche goes in after the upload, so a Yamaha profile wrongly stored by a failed download
    // would show in deviceProfile.
    loadIntoDevice("Küche", necLikeProtocol(14));
    auto rows = search("");
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // Looks up a row's id by its description. If the row is missing, the test fails and the id is
    // an empty string.
    auto id = [&](const char* description) {
        for (const auto& row : rows)
            if (row["description"] == description) return std::to_string(row["id"].get<long long>());
        ADD_FAILURE() << description;
        return std::string();
    };
    auto before = deviceProfile();
    // The first read is dropped or the second is garbled. Either way the two reads differ and the
    // download stops with kReadsDiffer.
    for (const char* fault : {"fault-at 1 drop-reply FPR", "fault-at 2 corrupt FPR"}) {
        ASSERT_EQ(sim.control(fault), "ok");
        auto r = cli({"exchange", "download", id("Yamaha RAV 123")});
        EXPECT_NE(r.exitCode, 0) << fault;
        EXPECT_NE(r.err.find(rivo::device::kReadsDiffer), std::string::npos) << r.err;
        EXPECT_EQ(deviceProfile(), before) << fault;
    }
    // The all-0xFF row is refused with a message that names 0xFF.
    auto r = cli({"exchange", "download", id("Leer 1234567")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("0xFF"), std::string::npos) << r.err;
    EXPECT_EQ(deviceProfile(), before);
}

TEST_F(ExchangeCli, ServerTroubleIsReportedWithItsOwnExitCode) {
    // An HTTP 500 makes both search and update-check exit with 13.
    ASSERT_TRUE(server.setFault("http500"));
    auto r = cli({"exchange", "search"}, false);
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_NE(r.err.find("Der Server ist momentan nicht erreichbar!"), std::string::npos) << r.err;
    r = cli({"update-check"}, false);
    EXPECT_EQ(r.exitCode, 13);
    ASSERT_TRUE(server.control("reset=1"));

    // A server that answers only after the reachability test's second has
    // passed counts as unreachable.
    ASSERT_TRUE(server.setFault("slow"));
    r = cli({"exchange", "search"}, false);
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_NE(r.err.find("Der Server ist momentan nicht erreichbar!"), std::string::npos) << r.err;
    ASSERT_TRUE(server.control("reset=1"));

    // After the reset the server reports no newer version. "latest=22" then makes it offer one,
    // and stdout shows the download address on the server.
    r = cli({"update-check"}, false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Sie haben bereits die aktuellste Version installiert!"), std::string::npos) << r.out;
    ASSERT_TRUE(server.control("latest=22"));
    r = cli({"--yes", "update-check"}, false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Es ist eine neuere Version"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(server.url() + "/Velkaro/index.php?section=download"), std::string::npos) << r.out;
}
