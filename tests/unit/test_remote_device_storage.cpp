// The profile commands over a real pseudo-terminal, with a small scripted
// receiver on the other end that records every command and answers the two
// read commands.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "HangGuard.h"
#include "remote/ProfileName.h"
#include "remote/ProfileStorage.h"
#include "remote/SaveSequence.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;

namespace {

class ScriptedReceiver {
public:
    ScriptedReceiver() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
        slave_ = ::ptsname(master_);
        thread_ = std::thread([this] {
            rivo::test::runAsTheDevice();
            run();
        });
    }
    ~ScriptedReceiver() {
        stop_ = true;
        thread_.join();
        ::close(master_);
    }
    const std::string& path() const { return slave_; }

    // Replies of the receiver; zero-padded name bytes and a 42-byte block.
    std::string nameReply = std::string(16, '\0');
    std::string blockReply = std::string(42, '\0');

    std::vector<std::string> commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    // Waits until `n` commands have come in (each ends with a quiet spell).
    bool waitFor(std::size_t n) {
        return rivo::test::waitFor([&] { return commands().size() >= n; });
    }

private:
    void run() {
        std::string pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            int r = ::poll(&p, 1, 30);
            if (r > 0 && (p.revents & POLLIN)) {
                char buf[256];
                ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) pending.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (pending.empty()) continue;
            // A quiet spell ends a command: the link has no framing. It is
            // recorded before it is answered, so that whoever got the answer
            // also finds the command in the record.
            {
                std::lock_guard lock(mutex_);
                commands_.push_back(pending);
            }
            if (pending == "FNR") reply(nameReply);
            if (pending == "FPR") reply(blockReply);
            pending.clear();
        }
    }
    void reply(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }

    int master_ = -1;
    std::string slave_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
};

// The time of day stands still: the receiver answers a read only after its
// quiet spell, which on a busy machine may come late, and no reply here is
// meant to be missing.
struct Link {
    ScriptedReceiver receiver;
    rivo::test::StoppableClock clock;
    rivo::device::COMPort port{clock};
    rivo::device::PortHandle handle = rivo::device::kInvalidHandle;
    Link() {
        clock.stopAt(rivo::test::StoppableClock::kNoon);
        handle = port.OpenComPort(receiver.path());
        port.SetupComPort(handle);
        receiver.waitFor(1);  // the stop command every setup sends
    }
    DeviceAccess access(std::uint8_t fw) { return {port, handle, fw}; }
    // Commands after the setup's "LQJV".
    std::vector<std::string> sent() {
        auto c = receiver.commands();
        return {c.begin() + 1, c.end()};
    }
};

// The save sequence's pauses are there so that the device tells two commands
// apart (the name has no length): this one lasts until the receiver has
// recorded every command sent so far, one more at each pause.
class RecordedPause : public rivo::util::Waiter {
public:
    explicit RecordedPause(ScriptedReceiver& receiver) : receiver_(receiver) {}
    void waitMs(unsigned) override { receiver_.waitFor(1 + pauses_++); }

private:
    ScriptedReceiver& receiver_;
    std::size_t pauses_ = 0;
};

}  // namespace

TEST(DeviceStorage, StoresProtocolPerFirmware) {
    TProtocol p;
    p.Coding = 4;
    p.Pause = 30;
    p.RepeatDelay = 54;
    p.RepeatInterval = 16;
    for (std::uint8_t fw : {16, 32, 33}) {
        Link link;
        ASSERT_NE(link.handle, rivo::device::kInvalidHandle);
        StoreProtocolToDevice(link.access(fw), p);
        ASSERT_TRUE(link.receiver.waitFor(2));
        auto sent = link.sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], storeProtocolCommand(p, fw));
        EXPECT_EQ(sent[0].size(), fw == 16 ? 45u : 48u);
    }
}

TEST(DeviceStorage, StoresNameAsWindows1252OrNotAtAll) {
    Link link;
    EXPECT_EQ(StoreConfigNameToDevice(link.access(33), "Küche"), std::nullopt);
    ASSERT_TRUE(link.receiver.waitFor(2));
    auto refused = StoreConfigNameToDevice(link.access(33), "Küche→Bad");
    EXPECT_TRUE(refused.has_value());
    EXPECT_EQ(renameProfile(link.access(16), "  Bad "), std::nullopt);
    ASSERT_TRUE(link.receiver.waitFor(3));
    EXPECT_TRUE(renameProfile(link.access(16), "   ").has_value());
    // Refused before anything is sent: after a quiet spell the receiver has
    // recorded nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto sent = link.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "FNSQJVK\xFC"
                       "che");
    EXPECT_EQ(sent[1], "FNS  Bad ");  // stored untrimmed
}

TEST(DeviceStorage, ReadsNameAndBlock) {
    Link link;
    link.receiver.nameReply = std::string("K\xE4s\0e&Co", 8) + std::string(8, '\0');
    for (int i = 0; i < 42; ++i) link.receiver.blockReply[i] = static_cast<char>(i + 1);
    EXPECT_EQ(getConfigNameFromDevice(link.access(33)), "Käse&Co");
    TProtocol p;
    p.Code = {9, 9, 9, 9, 9, 9};
    getProtocolFromDevice(link.access(33), p);
    EXPECT_EQ(p.Coding, 1);
    EXPECT_EQ(p.Modulation, 2);
    EXPECT_EQ(p.Seven.Space, 26);
    EXPECT_EQ(p.Mode, 34);
    EXPECT_EQ(p.Pause, 35);
    EXPECT_EQ(p.RepeatDelay, 35);
    EXPECT_EQ(p.RepeatInterval, 36);
    EXPECT_EQ(p.System[5], 42);
    EXPECT_EQ(p.Code[0], 9);
    auto sent = link.sent();
    EXPECT_EQ(sent, (std::vector<std::string>{"FNR", "FPR"}));
}

TEST(DeviceStorage, SaveSequenceSendsProtocolNameThenReadsBack) {
    Link link;
    link.receiver.nameReply = std::string("TV") + std::string(14, '\0');
    link.receiver.blockReply[0] = 7;
    TProtocol p;
    p.Coding = 4;
    SaveSequence seq(link.access(33), p);
    ASSERT_EQ(seq.start("Küche"), std::nullopt);
    RecordedPause wait(link.receiver);
    runSaveSequence(seq, wait);
    // The last two commands were answered, so they are recorded.
    auto sent = link.sent();
    ASSERT_EQ(sent.size(), 4u);
    TProtocol sentProtocol;
    sentProtocol.Coding = 4;
    EXPECT_EQ(sent[0], storeProtocolCommand(sentProtocol, 33));
    EXPECT_EQ(sent[1], "FNSQJVK\xFC"
                       "che");
    EXPECT_EQ(sent[2], "FNR");
    EXPECT_EQ(sent[3], "FPR");
    EXPECT_EQ(seq.readBackName(), "TV");
    // The read-back is the device's state; the protocol that was sent stays
    // as it was, for whoever must keep what the device did not take.
    EXPECT_EQ(seq.readBackProtocol().Coding, 7);
    EXPECT_EQ(p.Coding, 4);
    EXPECT_EQ(seq.sentProtocol().Coding, 4);
    EXPECT_EQ(seq.check(true), rivo::device::WriteCheck::NotTaken);
}

// Block and name are not acknowledged: the save counts as done only when the
// read-back shows both as sent. The name is compared as the device holds it
// (Windows-1252), so a name with an umlaut that came back whole is taken.
TEST(DeviceStorage, SaveSequenceJudgesItsReadBack) {
    TProtocol p;
    p.Coding = 4;
    p.RepeatDelay = 48;
    const std::string block = [&] {
        auto b = encodeProtocolBlock(p, 33);
        return std::string(b.begin(), b.end());
    }();
    const std::string name = std::string("K\xFC" "che") + std::string(11, '\0');
    struct Case {
        const char* what;
        std::string nameReply, blockReply;
        rivo::device::WriteCheck expected;
    } cases[] = {
        {"both as sent", name, block, rivo::device::WriteCheck::Ok},
        {"old name", std::string("Flur") + std::string(12, '\0'), block, rivo::device::WriteCheck::NotTaken},
        {"one block byte off", name, std::string(block).replace(20, 1, 1, '\x5A'),
         rivo::device::WriteCheck::NotTaken},
        {"block cut short", name, block.substr(0, 30), rivo::device::WriteCheck::NoAnswer},
    };
    for (const auto& c : cases) {
        Link link;
        link.receiver.nameReply = c.nameReply;
        link.receiver.blockReply = c.blockReply;
        TProtocol current = p;
        SaveSequence seq(link.access(33), current);
        ASSERT_EQ(seq.start("Küche"), std::nullopt);
        RecordedPause wait(link.receiver);
        runSaveSequence(seq, wait);
        EXPECT_EQ(seq.check(true), c.expected) << c.what;
        EXPECT_EQ(seq.check(false), rivo::device::WriteCheck::NoAnswer) << c.what;
    }
}

TEST(DeviceStorage, CaptionFromTheDefinitions) {
    rivo::analysis::AnalysisState definitions;
    auto& codings = definitions.Codings;
    codings.resize(3);
    codings[0].Nummer = 0;
    codings[0].Protocolname = "Erste";
    codings[0].Protocol.Modulation = 1;
    codings[1].Nummer = 4;
    codings[1].Protocolname = "NEC";
    codings[1].Protocol.Modulation = 1;
    codings[2].Nummer = 4;
    codings[2].Protocolname = "NEC (spät)";
    codings[2].Protocol.Modulation = 2;
    TProtocol p;
    p.Modulation = 6;  // the block's own modulation is not what is shown
    p.Coding = 0;
    EXPECT_EQ(describeProtocol(p, definitions).protocolName, "unbekannt");
    EXPECT_EQ(describeProtocol(p, definitions).modulationName, "unbekannt");
    p.Coding = 4;
    EXPECT_EQ(describeProtocol(p, definitions).protocolName, "NEC (spät)");
    EXPECT_EQ(describeProtocol(p, definitions).modulationName, "Pulse Width Modulation");
    p.Coding = 255;
    EXPECT_EQ(describeProtocol(p, definitions).protocolName, "Erste");
}
