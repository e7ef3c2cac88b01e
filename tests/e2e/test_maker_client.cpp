// The maker-server client against the stand-in server over loopback HTTP.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MakerServerProcess.h"
#include "app/MakerServer.h"

using namespace std::chrono_literals;
using rivo::app::MakerServerClient;
using rivo::app::ServerSettings;
using rivo::test::MakerServerProcess;

namespace {

ServerSettings at(const std::string& url) {
    ServerSettings s;
    s.url = url;
    return s;
}

const std::string kList16 = "/Rivomatic-USB/download_firmware.php?Action=list&HVersion=16";

}  // namespace

// The /_echo body holds the request headers the server received, one per line, so the finds check
// the exact Accept and User-Agent values. rfind(..., 0) returns 0 only when the list body starts
// with the given record.
TEST(MakerClient, GetSendsLoginAndHeadersAndReturnsTheBody) {
    MakerServerProcess server;
    MakerServerClient client(at(server.url()));
    auto echo = client.get("/_echo");
    ASSERT_TRUE(echo.ok) << echo.error;
    EXPECT_NE(echo.body.find("Accept: text/html, */*\n"), std::string::npos) << echo.body;
    EXPECT_NE(echo.body.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\n"), std::string::npos);

    auto list = client.get(kList16);
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body.rfind("ID=1&FVersion=18&HVersion=16&SVersion=20\r\n", 0), 0u) << list.body;
}

// A refused login must keep the HTTP status in the reply and name it in the error text, without
// ever echoing the password. The reachability check must also fail against the same server.
TEST(MakerClient, WrongPasswordIsAnErrorWithTheStatus) {
    MakerServerProcess server;
    ServerSettings s = at(server.url());
    s.password = "falsch";
    MakerServerClient client(s);
    auto r = client.get(kList16);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.error.find("401"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("falsch"), std::string::npos) << "the password must not be shown";
    EXPECT_FALSE(client.IsHostReachable());
}

TEST(MakerClient, CookieFromTheReachabilityTestIsSentBack) {
    MakerServerProcess server({"--fault", "cookie"});
    MakerServerClient fresh(at(server.url()));
    EXPECT_EQ(fresh.get(kList16).status, 403);

    MakerServerClient client(at(server.url()));
    ASSERT_TRUE(client.IsHostReachable());
    auto r = client.get(kList16);
    EXPECT_TRUE(r.ok) << r.error;
}

TEST(MakerClient, ServerErrorAndSilenceAreFailures) {
    // Time-outs a loaded machine's loopback answers well within, and a slow
    // server far slower than they are.
    MakerServerProcess server({"--slow-ms", "20000"});
    MakerServerClient client(at(server.url()));
    client.setTimeouts(2000ms, 1000ms);
    ASSERT_TRUE(client.IsHostReachable());

    // An HTTP 500 gives ok false, keeps the status and names it in the error, and also makes
    // IsHostReachable false. reset=1 clears this fault before the slow fault is switched on.
    ASSERT_TRUE(server.setFault("http500"));
    auto r = client.get(kList16);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.error.find("500"), std::string::npos) << r.error;
    EXPECT_FALSE(client.IsHostReachable());
    ASSERT_TRUE(server.control("reset=1"));

    ASSERT_TRUE(server.setFault("slow"));
    int pumped = 0;
    // The pump runs while get waits. Counting its calls shows the wait hands control back instead
    // of blocking for the server's 20 s delay, which the short time-outs cut off with timedOut
    // set.
    client.setPump([&] { ++pumped; });
    r = client.get(kList16);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut);
    EXPECT_GT(pumped, 0) << "the window must be able to paint while waiting";
    EXPECT_FALSE(client.IsHostReachable());
    // The time-out of normal requests is back after the reachability test.
    EXPECT_EQ(client.readTimeout(), 2000ms);
}

TEST(MakerClient, NoServerIsAFailureNotACrash) {
    // A port nobody listens on: bind a server, end it, reuse its address.
    std::string url;
    {
        MakerServerProcess server;
        url = server.url();
    }
    MakerServerClient client(at(url));
    auto r = client.get(kList16);
    EXPECT_FALSE(r.ok);
    // A refused connection is reported with status 0, unlike HTTP failures, which keep the
    // server's status, and it still carries an error text.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(client.IsHostReachable());
}

// A get issued from inside the pump, while the outer get waits on the 300 ms slow reply, must be
// refused with an error instead of nesting. tried limits this to the first pump call, the outer
// request still succeeds, and busy() is false afterwards.
TEST(MakerClient, SecondRequestWhileOneRunsIsRefused) {
    MakerServerProcess server({"--slow-ms", "300"});
    ASSERT_TRUE(server.setFault("slow"));
    MakerServerClient client(at(server.url()));
    rivo::app::HttpReply nested;
    bool tried = false;
    client.setPump([&] {
        if (!tried) {
            tried = true;
            nested = client.get(kList16);
        }
    });
    auto r = client.get(kList16);
    EXPECT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(tried);
    EXPECT_FALSE(nested.ok);
    EXPECT_FALSE(nested.error.empty());
    EXPECT_FALSE(client.busy());
}

TEST(MakerClient, HttpsIsVerifiedAgainstTheConfiguredCertificate) {
    rivo::test::TempDir dir;
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                      " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                      dir.file("key.pem") + " -out " + dir.file("cert.pem") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    MakerServerProcess server({"--tls-cert", dir.file("cert.pem"), "--tls-key", dir.file("key.pem")});
    ASSERT_EQ(server.url().rfind("https://127.0.0.1:", 0), 0u) << server.url();

    MakerServerClient untrusting(at(server.url()));
    auto r = untrusting.get(kList16);
    EXPECT_FALSE(r.ok) << "a certificate nobody vouches for must not be accepted";

    ServerSettings s = at(server.url());
    s.caFile = dir.file("cert.pem");
    MakerServerClient client(s);
    // Not a test of the time-outs: room for a handshake on a busy machine.
    client.setTimeouts(20s, 20s);
    EXPECT_TRUE(client.IsHostReachable());
    r = client.get(kList16);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.body.find("FVersion=33"), std::string::npos);
}

TEST(MakerClient, LoopbackServerCountsAsConnected) {
    MakerServerProcess server;
    MakerServerClient client(at(server.url()));
    EXPECT_TRUE(client.IsConnectedToInternet());
}
