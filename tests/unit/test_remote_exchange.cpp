// The profile exchange codec: escaping, the upload request, the replies.
#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "remote/ExchangeTexts.h"
#include "remote/ProfileExchange.h"
#include "util/Text.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;

namespace {

// Nearly every field gets its own value, so a field taken from or written to the wrong place shows
// up. RepeatDelay, RepeatInterval, Code and Template are not in kSampleReply; the parse test
// supplies those four from its base protocol.
TProtocol sampleProtocol() {
    TProtocol p;
    p.Coding = 1;
    p.Modulation = 1;
    p.Bits = 32;
    p.Header = {213, 106};
    p.Separator = 2;
    p.ToggleBit = 0;
    p.preDataBits = 16;
    p.CodeCount = 4;
    p.EPS = 3;
    p.Zero = {13, 13};
    p.One = {13, 40};
    p.Two = {1, 2};
    p.Three = {3, 4};
    p.Four = {5, 6};
    p.Five = {7, 8};
    p.Six = {9, 10};
    p.Seven = {11, 255};
    p.Mask = {0xff, 0x00, 0x00, 0x00, 0x00, 0x00};
    p.System = {0x04, 0xFB, 0x00, 0x00, 0x00, 0xAB};
    p.NRC17 = 0;
    p.Mode = 2;
    p.Pause = 50;
    p.RepeatDelay = 7;
    p.RepeatInterval = 8;
    p.Code = {1, 2, 3, 4, 5, 6};
    p.Template = 9;
    return p;
}

// 32 fields joined by "&&": the escaped name (NEC%38Co reads as "NEC&Co") at index 0, then the
// numbers from Coding to Seven.Space at 1 to 26, the mask at 27, NRC17, Mode and Pause at 28 to
// 30, and the system at 31. Mask and system are 12 hex digits each.
const std::string kSampleReply =
    "NEC%38Co&&1&&1&&32&&213&&106&&2&&0&&16&&4&&3&&13&&13&&13&&40&&1&&2&&3&&4&&5&&6&&7&&8&&9&&10&&11&&255"
    "&&ff0000000000&&0&&2&&50&&04fb000000ab";

}  // namespace

// & becomes %38 and % becomes %37. Because % itself is escaped, the plain text "%38" becomes
// "%3738", and unescaping turns the %37 back into "%" and leaves "38" as it is.
TEST(RemoteExchange, EscapingBothWays) {
    struct Case {
        std::string plain, escaped;
    } cases[] = {
        {"", ""},
        {"Philips TV", "Philips TV"},
        {"A&B", "A%38B"},
        {"100%", "100%37"},
        {"&%&", "%38%37%38"},
        // A literal escape sequence in the text survives the round trip.
        {"%38", "%3738"},
        {"%37", "%3737"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeExchangeText(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(unescapeExchangeText(c.escaped), c.plain) << c.escaped;
    }
}

// Only the part after '?' is encoded; the space in the path stays. The characters & = / : and ~
// are kept, while space, * # % < > [ ] +, tab and DEL are encoded. The ä is written as its two
// UTF-8 bytes, and a % already in the text becomes %25.
TEST(RemoteExchange, PercentEncodingOfTheQueryOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/a b/x.php", "/a b/x.php"},
        {"/x.php?a=b c", "/x.php?a=b%20c"},
        {"/x.php?q=*#%<>[]", "/x.php?q=%2A%23%25%3C%3E%5B%5D"},
        {"/x.php?q=%37", "/x.php?q=%2537"},
        {"/x.php?q=1+1", "/x.php?q=1%2B1"},
        {"/x.php?q=Gerät", "/x.php?q=Ger%C3%A4t"},
        {"/x.php?a=1&b=2/3:4", "/x.php?a=1&b=2/3:4"},
        {"/x.php?t=\t~", "/x.php?t=%09~"},
        {"/x.php?d=a\x7F", "/x.php?d=a%7F"},  // DEL, as every control character
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncodeQuery(c.in), c.out) << c.in;
}

// The free texts appear raw here, space and slash included, because uploadQuery does no escaping;
// that happens in uploadUrl. The query's order (mask, system, nrc17, mode, pause) differs from the
// reply's order.
TEST(RemoteExchange, UploadQueryKeysInOrder) {
    UploadDescription d{"Philips TV / YKF278", "TV", "0815"};
    EXPECT_EQ(uploadQuery(d, "Wohnzimmer", sampleProtocol(), 32),
              "/Rivomatic-USB/upload_remote.php?rc_name=Philips TV / YKF278&rc_device=TV&rc_code=0815"
              "&name=Wohnzimmer&coding=1&modulation=1&bits=32&header_pulse=213&header_space=106&separator=2"
              "&togglebit=0&predatabits=16&codecount=4&eps=3&zero_pulse=13&zero_space=13&one_pulse=13"
              "&one_space=40&two_pulse=1&two_space=2&three_pulse=3&three_space=4&four_pulse=5&four_space=6"
              "&five_pulse=7&five_space=8&six_pulse=9&six_space=10&seven_pulse=11&seven_space=255"
              "&mask=ff0000000000&system=04fb000000ab&nrc17=0&mode=2&pause=50");
}

// The same protocol with Pause 50 is sent as 50 for firmware 16 and 32, and as 36 for 33 and 48.
TEST(RemoteExchange, PauseFollowsTheFirmware) {
    TProtocol p = sampleProtocol();
    struct Case {
        std::uint8_t firmware;
        std::string pause;
    } cases[] = {{16, "&pause=50"}, {32, "&pause=50"}, {33, "&pause=36"}, {48, "&pause=36"}};
    for (const auto& c : cases) {
        std::string q = uploadQuery({"Fernbedienung", "", ""}, "x", p, c.firmware);
        EXPECT_TRUE(q.ends_with(c.pause)) << int(c.firmware) << ": " << q;
    }
}

// Free texts are exchange-escaped first and percent-encoded second: "&" becomes %38 and then
// %2538, and "%" becomes %37 and then %2537. The ü in the profile name is encoded as UTF-8.
TEST(RemoteExchange, UploadUrlEscapesThenEncodesFreeTexts) {
    UploadDescription d{"A&B 100%", "TV&SAT", "Nr. 5"};
    std::string url = uploadUrl(d, "Küche", sampleProtocol(), 32);
    EXPECT_NE(url.find("?rc_name=A%2538B%20100%2537&rc_device=TV%2538SAT&rc_code=Nr.%205&name=K%C3%BCche&"),
              std::string::npos)
        << url;
}

// An empty search gives the bare URL with no query. The search text goes through the same two
// steps, so " & " becomes %20%2538%20.
TEST(RemoteExchange, ListAndSearchUrls) {
    EXPECT_EQ(listUrl(""), "/Rivomatic-USB/download_remote.php");
    EXPECT_EQ(listUrl("TV & SAT"), "/Rivomatic-USB/download_remote.php?search=TV%20%2538%20SAT");
    EXPECT_EQ(profileUrl(42), "/Rivomatic-USB/download_remote.php?id=42");
}

// "NOT FOUND" sets only notFound: there are no rows and no error.
TEST(RemoteExchange, ListReply) {
    ListReply nf = parseListReply("NOT FOUND");
    EXPECT_TRUE(nf.notFound);
    EXPECT_TRUE(nf.rows.empty());
    EXPECT_TRUE(nf.error.empty());

    // Rows are split at CRLF and fields at "&&". The first field is the id; the rest are unescaped
    // and fitted to exactly three columns, padded with empty strings (row 17) or cut off (row 5).
    ListReply r = parseListReply("3&&Philips %38 Co&&TV&&0815\r\n17&&100%37 Sony\r\n5&&a&&b&&c&&d&&e");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].id, 3);
    EXPECT_EQ(r.rows[0].columns, (std::vector<std::string>{"Philips & Co", "TV", "0815"}));
    EXPECT_EQ(r.rows[1].id, 17);
    EXPECT_EQ(r.rows[1].columns, (std::vector<std::string>{"100% Sony", "", ""}));
    EXPECT_EQ(r.rows[2].columns, (std::vector<std::string>{"a", "b", "c"}));
}

// A single bad id rejects every row. This includes an empty body, an HTML page, and a trailing
// line break after a good row.
TEST(RemoteExchange, ListReplyWithABadIdIsRefusedWhole) {
    for (std::string body : {"1&&a\r\nx&&b", "", "<html>Fehler</html>", "1&&a\r\n"}) {
        ListReply r = parseListReply(body);
        EXPECT_FALSE(r.error.empty()) << body;
        EXPECT_NE(r.error.find("ist kein gültiger Integerwert"), std::string::npos) << r.error;
        EXPECT_TRUE(r.rows.empty()) << body;
    }
}

// The parse starts from the base protocol and overwrites only the fields the reply carries. The
// result equals sampleProtocol() only because base already holds that protocol's RepeatDelay,
// RepeatInterval, Code and Template.
TEST(RemoteExchange, ProfileReplyIsTakenOverOntoTheCurrentProfile) {
    TProtocol base;
    base.RepeatDelay = 7;
    base.RepeatInterval = 8;
    base.Code = {1, 2, 3, 4, 5, 6};
    base.Template = 9;
    ProfileParse r = parseProfileReply(kSampleReply, base);
    ASSERT_TRUE(r.profile) << r.error;
    EXPECT_EQ(r.profile->name, "NEC&Co");
    EXPECT_EQ(r.profile->protocol, sampleProtocol());
    // ff0000000000: byte 0 is 255, bytes 1 to 5 are 0.
    EXPECT_EQ(r.profile->protocol.Mask, (rivo::analysis::T6ByteArray{255, 0, 0, 0, 0, 0}));
    // A line end after the record does no harm.
    EXPECT_TRUE(parseProfileReply(kSampleReply + "\r\n", base).profile);
    // Fields a newer server appends are not part of the profile, whatever they hold.
    for (const std::string tail : {"&&1", "&&kein Feld&&x\r\n", "&&"}) {
        // Anything past the 32nd field is ignored, whether it is numeric, text or empty.
        ProfileParse longer = parseProfileReply(kSampleReply + tail, base);
        ASSERT_TRUE(longer.profile) << tail << ": " << longer.error;
        EXPECT_EQ(longer.profile->name, "NEC&Co");
        EXPECT_EQ(longer.profile->protocol, sampleProtocol());
    }
}

TEST(RemoteExchange, FaultyProfileRepliesAreRefusedWhole) {
    // Rebuilds the sample reply with one field, chosen by its index in kSampleReply, replaced by
    // the given text.
    auto with = [](int field, const std::string& value) {
        auto f = rivo::util::Explode(kSampleReply, "&&");
        f[field] = value;
        std::string s;
        for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "&&" : "") + f[i];
        return s;
    };
    // The cases cover too few fields, bytes out of range (256, -1), trailing junk, an empty value,
    // a leading space, and hex fields that are not exactly 12 valid digits. The error must name
    // the field, or the field count, that failed.
    struct Case {
        std::string body, why;
    } cases[] = {
        {"NOT FOUND", "1 Felder"},
        {kSampleReply.substr(0, kSampleReply.rfind("&&")), "31 Felder"},
        {with(3, "256"), "Bits: '256'"},
        {with(5, "-1"), "Header.Space"},
        {with(26, "12a"), "Seven.Space"},
        {with(30, ""), "Pause"},
        {with(1, " 1"), "Coding"},
        {with(27, "ff00000000"), "Mask"},
        {with(31, "04fb000000ag"), "System"},
        {with(31, "04fb000000ab00"), "System"},
    };
    for (const auto& c : cases) {
        ProfileParse r = parseProfileReply(c.body, TProtocol{});
        EXPECT_FALSE(r.profile) << c.body;
        EXPECT_NE(r.error.find(texts::kProfileRefused), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    }
}

namespace {

// Each fetch records the requested path and returns the canned answer. The two other callbacks
// report the connected and reachable flags.
struct FakeServer {
    bool connected = true, reachable = true;
    rivo::util::FetchResult answer{true, "OK", ""};
    std::vector<std::string> requests;
    rivo::util::ServerAccess access() {
        return {[this](const std::string& p) {
                    requests.push_back(p);
                    return answer;
                },
                [this] { return connected; }, [this] { return reachable; }};
    }
};

}  // namespace

// The name must have at least 7 characters, counted as characters and not bytes. An empty name
// gets its own message. A refused name shows exactly one message, sends no request and leaves the
// dialog open.
TEST(RemoteExchange, UploadChecksTheDescriptionBeforeAnyRequest) {
    struct Case {
        std::string name;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"", texts::kUploadNameEmpty},
        {"123456", texts::kUploadNameShort},
        {"Küche1", texts::kUploadNameShort},  // 6 characters in 7 bytes
        {"1234567", nullptr},
        {"Küchen1", nullptr},
    };
    for (const auto& c : cases) {
        FakeServer server;
        rivo::test::ScriptedPrompter prompter;
        bool closed = uploadProfile(server.access(), prompter, {c.name, "", ""}, "p", sampleProtocol(), 32);
        if (c.message) {
            EXPECT_FALSE(closed) << c.name;
            EXPECT_EQ(prompter.texts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(server.requests.empty());
        } else {
            EXPECT_TRUE(closed) << c.name;
            EXPECT_EQ(server.requests.size(), 1u);
        }
    }
}

// Connection and reachability are checked before any request is made. The body must be exactly
// "OK", "SAME" or "ERROR", so "OK\r\n" is unexpected. A failed fetch shows its third field as the
// message. Only OK and SAME close the dialog, and every case shows exactly one message.
TEST(RemoteExchange, UploadAnswersAndFailures) {
    struct Case {
        bool connected, reachable;
        rivo::util::FetchResult answer;
        bool closes;
        std::string message;
        bool requested;
    } cases[] = {
        {false, true, {true, "OK", ""}, false, texts::kNoInternet, false},
        {true, false, {true, "OK", ""}, false, texts::kServerUnreachable, false},
        {true, true, {true, "OK", ""}, true, texts::kUploadOk, true},
        {true, true, {true, "SAME", ""}, true, texts::kUploadSame, true},
        {true, true, {true, "ERROR", ""}, false, texts::kUploadError, true},
        {true, true, {true, "OK\r\n", ""}, false, texts::kUnexpectedAnswer, true},
        {true, true, {true, "", ""}, false, texts::kUnexpectedAnswer, true},
        {true, true, {false, "", "HTTP/1.1 500 Internal Server Error"}, false, "HTTP/1.1 500 Internal Server Error",
         true},
    };
    for (const auto& c : cases) {
        FakeServer server;
        server.connected = c.connected;
        server.reachable = c.reachable;
        server.answer = c.answer;
        rivo::test::ScriptedPrompter prompter;
        bool closed = uploadProfile(server.access(), prompter, {"Philips TV", "", ""}, "p", sampleProtocol(), 33);
        EXPECT_EQ(closed, c.closes) << c.message;
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(!server.requests.empty(), c.requested) << c.message;
    }
}
