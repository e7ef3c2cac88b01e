/*
 * Checks which URLs isLoopbackUrl takes as loopback, how serverSettingsFrom fills ServerSettings
 * from a settings file or falls back to defaults when the file is missing, and how urlOf joins the
 * server URL with a path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "SimProcess.h"
#include "app/MakerServer.h"

using namespace rivo::app;

TEST(MakerServerSettings, LoopbackAddresses) {
    struct Case {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080", true},     {"http://127.5.6.7", true},
        {"https://localhost/", true},        {"http://LOCALHOST:1", true},
        {"http://[::1]:8080/x", true},       {"http://user@127.0.0.1:9", true},
        {"http://www.brovi.de", false},      {"http://128.0.0.1", false},
        {"http://localhost.example.com", false}, {"http://[::2]:80", false},
        {"http://10.0.0.1/127.0.0.1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLoopbackUrl(c.url), c.loopback) << c.url;
}

TEST(MakerServerSettings, DefaultsAndOverridesFromTheSettingsFile) {
    rivo::test::TempDir dir;
    ServerSettings none = serverSettingsFrom(dir.file("missing.ini"));
    EXPECT_EQ(none.url, kDefaultServerUrl);
    EXPECT_EQ(none.user, "rivomatic");
    EXPECT_EQ(none.password, "kestal");
    EXPECT_EQ(none.caFile, "");

    // The Server value has spaces on both sides, and the expected url shows that they are trimmed.
    std::ofstream(dir.file("a.ini")) << "[Allgemein]\ncheckUpdates=True\nServer= http://127.0.0.1:4711 \n"
                                        "ServerUser=ich\nServerPassword=geheim\nServerCAFile=/x/ca.pem\n";
    ServerSettings s = serverSettingsFrom(dir.file("a.ini"));
    EXPECT_EQ(s.url, "http://127.0.0.1:4711");
    EXPECT_EQ(s.user, "ich");
    EXPECT_EQ(s.password, "geheim");
    EXPECT_EQ(s.caFile, "/x/ca.pem");
}

TEST(MakerServerSettings, UrlOfJoinsWithoutDoubleSlash) {
    ServerSettings s;
    s.url = "http://127.0.0.1:1/";
    MakerServerClient c(s);
    // The base URL ends in a slash and the path begins with one, yet the result has only one slash
    // between them.
    EXPECT_EQ(c.urlOf("/Rivomatic-USB/a.php?x=1"), "http://127.0.0.1:1/Rivomatic-USB/a.php?x=1");
}
