// The update check against the maker-server stand-in.
#include <gtest/gtest.h>

#include "MakerServerProcess.h"
#include "ScriptedPrompter.h"
#include "app/MakerServer.h"
#include "app/UpdateCheck.h"

using namespace rivo::app;
using rivo::test::MakerServerProcess;
using rivo::test::ScriptedPrompter;
using rivo::util::Button;

namespace {

struct Fixture {
    explicit Fixture(const std::string& url) : client(settingsFor(url)) {}
    // Static because `client` is built in the initializer list before the body runs. Only the URL
    // is set; every other setting keeps its default.
    static ServerSettings settingsFor(const std::string& url) {
        ServerSettings s;
        s.url = url;
        return s;
    }
    // Each call builds a new UpdateCheck that shares the fixture's client, prompter and `opened`
    // list, so prompts and opened pages pile up across several checks.
    UpdateCheck check() {
        // The opener captures `this`, so no UpdateCheck made here may outlive its Fixture. `opens`
        // is read at each call, so changing it later still takes effect.
        return UpdateCheck(client, prompter, [this](const std::string& url) {
            opened.push_back(url);
            return opens;
        });
    }
    MakerServerClient client;
    ScriptedPrompter prompter;
    std::vector<std::string> opened;
    bool opens = true;
};

}  // namespace

TEST(UpdateCheck, QueryCarriesTheProgramVersion) {
    EXPECT_EQ(updateCheckPath(), "/Rivomatic-USB/check_sw_update.php?SW_Version=21&SubVersion=0");
}

TEST(UpdateCheck, NoNewerVersion) {
    MakerServerProcess server;
    Fixture f(server.url());
    f.check().checkForUpdate();
    EXPECT_TRUE(f.prompter.entries().empty());
    f.check().JetztnachUpdatessuchen1Click();
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{texts::kUpToDate});
    EXPECT_TRUE(f.opened.empty());
}

TEST(UpdateCheck, NewerVersionOffersTheDownloadPage) {
    MakerServerProcess server({"--latest-version", "22"});
    Fixture f(server.url());
    // The first answer, No, goes to the check at start and leaves the browser closed. The second,
    // Yes, goes to the explicit request and opens the download page.
    f.prompter.script({Button::No, Button::Yes});
    f.check().checkForUpdate();
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{texts::kUpdateAvailable});
    EXPECT_TRUE(f.opened.empty()) << "No leaves the browser closed";
    f.check().JetztnachUpdatessuchen1Click();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], server.url() + "/Velkaro/index.php?section=download&product=2&version=99&bereich=3");

    // From now on the opener reports failure. The prompter is cleared so only the next message is
    // compared.
    f.opens = false;
    f.prompter.clear();
    f.check().Update1Click();
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{texts::kPageNotOpened});
}

TEST(UpdateCheck, OfflineAndUnreachable) {
    MakerServerProcess server({"--latest-version", "22"});
    Fixture offline(server.url());
    offline.client.setNetworkCheck([] { return false; });
    offline.check().checkForUpdate();
    EXPECT_TRUE(offline.prompter.entries().empty());
    EXPECT_EQ(server.requests(), 0) << "offline, the check at start sends nothing";
    offline.check().JetztnachUpdatessuchen1Click();
    EXPECT_EQ(offline.prompter.texts(), std::vector<std::string>{texts::kNoInternet});

    // Every answer becomes a 500, which is reported as the server being down, not as no internet.
    ASSERT_TRUE(server.setFault("http500"));
    Fixture down(server.url());
    down.check().checkForUpdate();
    EXPECT_TRUE(down.prompter.entries().empty());
    down.check().JetztnachUpdatessuchen1Click();
    EXPECT_EQ(down.prompter.texts(), std::vector<std::string>{texts::kServerDown});
}

TEST(UpdateCheck, FailedVersionQueryIsShownOnRequestAndOnlyLoggedAtStart) {
    // Reachable, but the version query itself answers 500.
    MakerServerProcess server;
    Fixture f(server.url());
    ASSERT_TRUE(server.setFault("version-error"));
    ASSERT_TRUE(f.client.IsHostReachable());
    std::vector<std::string> log;
    UpdateCheck check = f.check();
    // The log is attached to this one instance, which is why `check` is kept in a variable instead
    // of calling `f.check()` again.
    check.setLog([&log](const std::string& line) { log.push_back(line); });
    check.checkForUpdate();
    EXPECT_TRUE(f.prompter.entries().empty()) << "the check at start shows nothing";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("500"), std::string::npos) << log[0];

    check.JetztnachUpdatessuchen1Click();
    ASSERT_EQ(f.prompter.texts().size(), 1u);
    EXPECT_NE(f.prompter.texts()[0].find("500"), std::string::npos);
}
