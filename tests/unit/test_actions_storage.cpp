// Reading the action table from a device played by the test on a pty: the
// command forms, replies that arrive slowly, and a device that stops
// answering half-way.
#include <gtest/gtest.h>

#include <thread>

#include "HangGuard.h"
#include "PtyPair.h"
#include "ScriptedPrompter.h"
#include "actions/ActionStorage.h"
#include "actions/ActionTexts.h"

using namespace rivo::actions;
using rivo::test::PtyPair;
using rivo::test::StoppableClock;

namespace {

// Answers "SIR", "SVR", "SCR" and "SAR" n from a script; each entry reply is
// sent in pieces with a pause between them, as a slow line would deliver it.
class SlowTable {
public:
    std::vector<std::string> entries;  // by slot; an empty one is not answered
    std::chrono::milliseconds pause{40};
    std::size_t firstPiece = 2;
    // Set going when the device decides to stay silent: until then no
    // byte time-out runs out, however late this busy machine lets it answer.
    StoppableClock* clock = nullptr;

    explicit SlowTable(PtyPair& pty) : pty_(pty) {}
    ~SlowTable() { stop(); }
    void stop() {
        done_ = true;
        if (worker_.joinable()) worker_.join();
    }
    void start() {
        worker_ = std::thread([this] {
            rivo::test::runAsTheDevice();
            run();
        });
    }

private:
    void run() {
        std::string in;
        while (!done_) {
            in += pty_.drain(5);
            while (!in.empty()) {
                auto starts = [&](const char* p) { return in.rfind(p, 0) == 0; };
                if (starts("SIR") || starts("SVR")) {
                    pty_.send(std::string(1, starts("SIR") ? '\x21' : '\x04'));
                    in.erase(0, 3);
                } else if (starts("SCR")) {
                    pty_.send(std::string(1, static_cast<char>(entries.size())));
                    in.erase(0, 3);
                } else if (starts("SAR")) {
                    if (in.size() < 4) break;
                    std::string reply = entries.at(static_cast<std::uint8_t>(in[3]));
                    in.erase(0, 4);
                    if (reply.empty()) {
                        if (clock) clock->run();
                        continue;
                    }
                    pty_.send(reply.substr(0, firstPiece));
                    std::this_thread::sleep_for(pause);
                    if (reply.size() > firstPiece) pty_.send(reply.substr(firstPiece));
                } else {
                    in.erase(0, 1);
                }
            }
        }
    }
    PtyPair& pty_;
    std::thread worker_;
    std::atomic<bool> done_{false};
};

// The program's end of the pty, set up as a connection leaves it. Its time
// of day stands still until the device lets it run.
struct Link {
    PtyPair pty;
    StoppableClock clock;
    rivo::device::COMPort port{clock};
    rivo::device::PortHandle handle;
    Link() {
        clock.stopAt(StoppableClock::kNoon);
        handle = port.OpenComPort(pty.path());
        port.SetupComPort(handle);
        pty.take(4);
    }
    DeviceLink link() { return {port, handle, 18, 33}; }
};

std::string bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(ActionsStorage, CommandForms) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {pinDirectionsCommand(0x21, 16), std::string("SIS\x21\x00", 5)},
        {pinDirectionsCommand(0x21, 32), std::string("SISQJV\x21\x00", 8)},
        {pinInversionCommand(0x04), std::string("SVSQJV\x04\x00", 8)},
        {entryCountCommand(3, 16), std::string("SCS\x03\x00", 5)},
        {entryCountCommand(3, 17), std::string("SCSQJV\x03\x00", 8)},
        {writeEntryCommand(2, {0x47, 0x94, 0, 0}, 16), std::string("SAS\x02\x47\x94\x00\x00", 8)},
        {writeEntryCommand(2, {0x47, 0x94, 0, 0}, 33), std::string("SASQJV\x02\x47\x94\x00\x00", 11)},
        {readEntryCommand(7), std::string("SAR\x07", 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ActionsStorage, EntryLengthFromItsFirstBytes) {
    struct Case {
        std::vector<std::uint8_t> prefix;
        std::size_t length;
    } cases[] = {
        {{}, 1},
        {{0xC7}, 8},              // power entry, six code bytes
        {{0x8B}, 4},              // input event, three code bytes
        {{0x54}, 2},              // output action: the flag byte decides
        {{0x54, 0xCE}, 6},
        {{0x54, 0xFE}, 8},        // both delay bytes
        {{0x54, 0xEE, 5}, 7},     // on-delay only
    };
    for (const auto& c : cases) EXPECT_EQ(expectedEntryLength(c.prefix.data(), c.prefix.size()), c.length);
}

TEST(ActionsStorage, SlowRepliesAreReadWhole) {
    Link l;
    auto& pty = l.pty;
    TAction output{{1, 2, 3, 4, 5, 6}, 0, 2, 1, 2, 2, 1, 5, 130};
    TOnOff power{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, 3, 0x05};
    SlowTable device(pty);
    device.entries = {bytes(encodeEntry(power)), bytes(encodeEntry(output))};
    device.start();
    rivo::test::ScriptedPrompter prompter;
    ActionTable t;
    auto outcome = readActionsFromDevice(l.link(), t, prompter);
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(prompter.entries().empty());
    EXPECT_EQ(t.PinDirections, 0x21);
    EXPECT_EQ(t.PinInvert, 0x04);
    ASSERT_EQ(t.OnOffActions.size(), 1u);
    EXPECT_EQ(t.OnOffActions[0], power);
    ASSERT_EQ(t.OutputActions.size(), 1u);
    EXPECT_EQ(t.OutputActions[0], output);
}

TEST(ActionsStorage, UnansweredEntryEndsTheReadWithOneMessage) {
    Link l;
    auto& pty = l.pty;
    SlowTable device(pty);
    device.pause = std::chrono::milliseconds(0);
    device.clock = &l.clock;
    TOnOff power{{1, 2, 3, 0, 0, 0}, 1, 0};
    // Slot 1 stays silent; slots 2 and 3 are never asked for.
    device.entries = {bytes(encodeEntry(power)), "", bytes(encodeEntry(power)), bytes(encodeEntry(power))};
    device.start();
    rivo::test::ScriptedPrompter prompter;
    ActionTable t;
    auto outcome = readActionsFromDevice(l.link(), t, prompter);
    EXPECT_FALSE(outcome.complete);
    EXPECT_FALSE(t.ReadComplete);
    EXPECT_EQ(outcome.entryCount, 4);
    EXPECT_EQ(t.OnOffActions.size(), 1u);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{texts::kReadError});
    // Such a table is never written back.
    device.stop();  // so that what is sent stays in the pty for the check
    prompter.clear();
    EXPECT_EQ(saveActionsToDevice(l.link(), t, prompter), SaveResult::Incomplete);
    EXPECT_EQ(pty.drain(), "");
}
