// The maker-server stand-in's answers, called directly (the HTTP side is
// covered by the client's end-to-end tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Catalogue.h"
#include "ServerCore.h"
#include "SimProcess.h"
#include "util/Text.h"

using namespace rivo::maker;

namespace {

// Each test gets its own ServerCore on a fresh temporary data folder, and the tests read the
// catalogue from that same folder; open must succeed before any request is handled, and its error
// text is printed if it fails.
class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions o;
        o.dataFolder = dir.path();
        core = std::make_unique<ServerCore>(o);
        std::string error;
        ASSERT_TRUE(core->open(error)) << error;
    }
    Response get(const std::string& path, std::vector<std::pair<std::string, std::string>> params = {},
                 bool login = true) {
        Request r;
        r.method = "GET";
        r.path = path;
        r.params = std::move(params);
        if (login) r.authorization = basicAuthorization("rivomatic", "kestal");
        return core->handle(r);
    }
    // Builds a complete upload: the names, an empty rc_code, coding and modulation 1, the bit
    // count, every timing field set to 7, then mask, system, nrc17, mode and pause.
    std::vector<std::pair<std::string, std::string>> profile(const std::string& rcName, const std::string& name = "TV",
                                                             const std::string& bits = "32") {
        std::vector<std::pair<std::string, std::string>> p = {
            {"rc_name", rcName}, {"rc_device", "TV"}, {"rc_code", ""}, {"name", name}};
        for (const char* k : {"coding", "modulation"}) p.emplace_back(k, "1");
        p.emplace_back("bits", bits);
        for (const char* k : {"header_pulse", "header_space", "separator", "togglebit", "predatabits", "codecount",
                              "eps", "zero_pulse", "zero_space", "one_pulse", "one_space", "two_pulse", "two_space",
                              "three_pulse", "three_space", "four_pulse", "four_space", "five_pulse", "five_space",
                              "six_pulse", "six_space", "seven_pulse", "seven_space"})
            p.emplace_back(k, "7");
        // Sent in upper case; the download by id returns ff0000000000, so the stored mask is lower
        // case.
        p.emplace_back("mask", "FF0000000000");
        p.emplace_back("system", "04fb00000000");
        p.emplace_back("nrc17", "0");
        p.emplace_back("mode", "2");
        // Pause must stay the last pair, because UploadRefusesWhatItCannotStore drops it with
        // pop_back to build a request with a field missing.
        p.emplace_back("pause", "36");
        return p;
    }
    rivo::test::TempDir dir;
    std::unique_ptr<ServerCore> core;
};

}  // namespace

// Both a missing header and a wrong password give 401.
TEST_F(StandIn, LoginIsChecked) {
    EXPECT_EQ(get("/Rivomatic-USB/check_connection.php", {}, false).status, 401);
    Request wrong;
    wrong.path = "/Rivomatic-USB/check_connection.php";
    wrong.authorization = basicAuthorization("rivomatic", "kestal2");
    EXPECT_EQ(core->handle(wrong).status, 401);
    EXPECT_EQ(get("/Rivomatic-USB/check_connection.php").status, 200);
    // The download page is public.
    EXPECT_EQ(get("/Velkaro/index.php", {}, false).status, 200);
}

TEST_F(StandIn, VersionCheck) {
    struct Case {
        std::string v, sub;
        bool newer;
    } cases[] = {{"21", "0", false}, {"20", "9", true}, {"22", "0", false}, {"x", "0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(get("/Rivomatic-USB/check_sw_update.php", {{"SW_Version", c.v}, {"SubVersion", c.sub}}).body.empty(),
                  !c.newer)
            << c.v;
    ASSERT_EQ(get("/_control", {{"latest", "21"}, {"sub", "1"}}).body, "ok");
    EXPECT_FALSE(get("/Rivomatic-USB/check_sw_update.php", {{"SW_Version", "21"}, {"SubVersion", "0"}}).body.empty());
}

// Every catalogue image must be well-formed Intel HEX, must hold data in the application range,
// and must carry its firmware version as the byte at 0x7FFF.
TEST_F(StandIn, DefaultCatalogueImagesAreValidIntelHex) {
    Catalogue c = readCatalogue(dir.path() + "/catalogue");
    ASSERT_EQ(c.entries.size(), 7u);
    bool needsNewer = false;
    for (const auto& e : c.entries) {
        needsNewer |= e.sVersion > 21;
        std::string hex = get("/Rivomatic-USB/download_firmware.php", {{"Action", "getFirmware"}, {"ID", std::to_string(e.id)}}).body;
        // An image that ends with CR LF splits into a last empty element, so the loop stops one
        // line short and the end record is lines[size - 2].
        auto lines = rivo::util::Explode(hex, "\r\n");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), "") << "image ends with CR LF";
        EXPECT_EQ(lines[lines.size() - 2], ":00000001FF");
        unsigned upper = 0;
        bool appData = false;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& l = lines[i];
            ASSERT_EQ(l[0], ':');
            unsigned sum = 0;
            // Adds every byte from the count through the checksum, two hex digits at a time after
            // the colon; a valid record sums to 0 modulo 256, e.g. ":00000001FF" gives 0x01 + 0xFF
            // = 0x100.
            for (std::size_t k = 1; k + 1 < l.size(); k += 2) sum += std::stoul(l.substr(k, 2), nullptr, 16);
            EXPECT_EQ(sum & 0xFF, 0u) << "checksum of " << l;
            // The count is at characters 1-2, the address at 3-6, the type at 7-8 and the data
            // from 9, so a record is 11 + 2n characters long: the colon, 8 header digits and 2
            // checksum digits.
            unsigned n = std::stoul(l.substr(1, 2), nullptr, 16), type = std::stoul(l.substr(7, 2), nullptr, 16);
            unsigned addr = std::stoul(l.substr(3, 4), nullptr, 16);
            EXPECT_EQ(l.size(), 11 + 2 * n);
            // A type 4 record sets the upper 16 address bits for the records after it; only
            // records with upper 0 are taken as addresses below 64K.
            if (type == 4) upper = std::stoul(l.substr(9, 4), nullptr, 16);
            if (type == 0 && upper == 0 && addr >= 0x800 && addr < 0x8000) appData = true;
            // The device takes its firmware version from 0x7FFF.
            if (type == 0 && upper == 0 && addr + n == 0x8000) {
                EXPECT_EQ(std::stoul(l.substr(9 + 2 * (n - 1), 2), nullptr, 16), unsigned(e.fVersion)) << l;
            }
        }
        EXPECT_TRUE(appData) << e.id;
    }
    // At least one entry must have an sVersion above 21.
    EXPECT_TRUE(needsNewer) << "one entry needs a newer program";
}

// Hardware version 18 lists three entries with CR LF between them and none after the last; an
// unknown hardware version gives an empty list.
TEST_F(StandIn, FirmwareListPerHardwareVersionAndImageFaults) {
    auto list = get("/Rivomatic-USB/download_firmware.php", {{"Action", "list"}, {"HVersion", "18"}}).body;
    EXPECT_EQ(list,
              "ID=5&FVersion=32&HVersion=18&SVersion=21\r\nID=6&FVersion=33&HVersion=18&SVersion=21\r\n"
              "ID=7&FVersion=34&HVersion=18&SVersion=22");
    EXPECT_EQ(get("/Rivomatic-USB/download_firmware.php", {{"Action", "list"}, {"HVersion", "99"}}).body, "");
    auto image = [&] {
        return get("/Rivomatic-USB/download_firmware.php", {{"Action", "getFirmware"}, {"ID", "6"}}).body;
    };
    std::string whole = image();
    EXPECT_EQ(get("/Rivomatic-USB/download_firmware.php", {{"Action", "getFirmware"}, {"ID", "99"}}).body, "NOT FOUND");
    std::filesystem::remove(dir.path() + "/catalogue/6.hex");
    EXPECT_EQ(image(), "OPEN ERROR");
    struct Case {
        const char* fault;
        const char* word;
    } cases[] = {{"db-error", "DB ERROR"}, {"not-found", "NOT FOUND"}, {"open-error", "OPEN ERROR"}};
    // Restores the file from the earlier download, so each fault word below comes from the fault
    // and not from the missing file.
    std::ofstream(dir.path() + "/catalogue/6.hex") << whole;
    // Each fault is switched off again so the next case sees only its own.
    for (const auto& c : cases) {
        core->setFault(c.fault, true);
        EXPECT_EQ(image(), c.word);
        core->setFault(c.fault, false);
    }
    // This fault stays on to the end of the test; the image must then be a strict prefix of the
    // whole that lacks the end record.
    core->setFault("truncated-hex", true);
    std::string cut = image();
    EXPECT_LT(cut.size(), whole.size());
    EXPECT_EQ(whole.rfind(cut, 0), 0u);
    EXPECT_EQ(cut.find(":00000001FF"), std::string::npos);
    EXPECT_EQ(get("/Rivomatic-USB/download_changelog.php", {{"Action", "getChangeLog"}, {"ID", "6"}}).body,
              "Version 2.1\r\n- Tasten-Wiederholung einstellbar\r\n");
}

// A second identical upload answers SAME and stores nothing new, so Sony gets id 2; percent signs
// are kept as given, and the search matches regardless of case.
TEST_F(StandIn, UploadStoresSameAndSearch) {
    EXPECT_EQ(get("/Rivomatic-USB/upload_remote.php", profile("Philips %38 TV")).body, "OK");
    EXPECT_EQ(get("/Rivomatic-USB/upload_remote.php", profile("Philips %38 TV")).body, "SAME");
    EXPECT_EQ(get("/Rivomatic-USB/upload_remote.php", profile("Sony 100%37", "Sony")).body, "OK");
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php").body,
              "1&&Philips %38 TV&&TV&&\r\n2&&Sony 100%37&&TV&&");
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php", {{"search", "sony"}}).body, "2&&Sony 100%37&&TV&&");
    // Wildcards of the database are taken literally.
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php", {{"search", "_"}}).body, "NOT FOUND");
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php", {{"search", "x' OR '1'='1"}}).body, "NOT FOUND");
    auto p = get("/Rivomatic-USB/download_remote.php", {{"id", "1"}}).body;
    // The profile comes back in a different order from the upload, with system moved to the end
    // after nrc17, mode and pause.
    EXPECT_EQ(p, "TV&&1&&1&&32&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7&&7"
                 "&&ff0000000000&&0&&2&&36&&04fb00000000");
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php", {{"id", "3"}}).body, "NOT FOUND");
    // An id with trailing text is not taken as id 1.
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php", {{"id", "1 OR 1"}}).body, "NOT FOUND");
}

// Missing pause, 256 bits, a short mask, an empty name, a name holding the field separator, a name
// holding CR LF and a negative pause all give ERROR.
TEST_F(StandIn, UploadRefusesWhatItCannotStore) {
    auto missing = profile("Philips TV");
    missing.pop_back();
    auto bad = [&](const std::string& key, const std::string& value) {
        auto p = profile("Philips TV");
        for (auto& [k, v] : p)
            if (k == key) v = value;
        return p;
    };
    for (const auto& params : {missing, bad("bits", "256"), bad("mask", "ff00"), bad("rc_name", ""),
                               bad("rc_name", "a&&b"), bad("name", "x\r\ny"), bad("pause", "-1")})
        EXPECT_EQ(get("/Rivomatic-USB/upload_remote.php", params).body, "ERROR");
    core->setFault("upload-error", true);
    EXPECT_EQ(get("/Rivomatic-USB/upload_remote.php", profile("Philips TV")).body, "ERROR");
    core->setFault("upload-error", false);
    // The empty listing shows that none of the refused uploads was stored.
    EXPECT_EQ(get("/Rivomatic-USB/download_remote.php").body, "NOT FOUND");
}

// The slow fault shows as delayMs in the response; an unknown fault name gives 400, and the reset
// clears the slow fault, so the delay is 0 again.
TEST_F(StandIn, ServerErrorAndSlowFaults) {
    core->setFault("http500", true);
    EXPECT_EQ(get("/Rivomatic-USB/check_connection.php").status, 500);
    core->setFault("http500", false);
    core->setFault("slow", true);
    EXPECT_GT(get("/Rivomatic-USB/check_connection.php").delayMs, 5000);
    EXPECT_EQ(get("/_control", {{"fault", "nonsense"}}).status, 400);
    EXPECT_EQ(get("/_control", {{"reset", "1"}}).body, "ok");
    EXPECT_EQ(get("/Rivomatic-USB/check_connection.php").delayMs, 0);
}
