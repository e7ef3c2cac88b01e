#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "HangGuard.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "device/COMPort.h"

using namespace rivo::device;
using rivo::test::endsBeforeTheGuard;
using rivo::test::PtyPair;
using rivo::test::StoppableClock;
using rivo::test::timedMs;
using rivo::test::waitFor;

namespace {

// A clock that moves on by a fixed step each time it is read and wraps at
// midnight, counting how often it was asked.
class SteppingClock : public rivo::util::TimeOfDay {
public:
    SteppingClock(std::uint32_t start, std::uint32_t step) : now_(start), step_(step) {}
    std::uint32_t msSinceMidnight() override {
        ++reads;
        std::uint32_t t = now_;
        now_ = (now_ + step_) % 86'400'000u;
        return t;
    }
    void set(std::uint32_t t) { now_ = t; }
    int reads = 0;

private:
    std::uint32_t now_, step_;
};

// One 9600-baud byte, and the time-out of a byte that never comes.
constexpr double kByteMs = 10.0 / 9600.0 * 1000.0;

struct OpenLink : ::testing::Test {
    PtyPair pty;
    StoppableClock clock;  // the system's time of day until a test stops it
    COMPort port{clock};
    PortHandle h = kInvalidHandle;
    void SetUp() override {
        h = port.OpenComPort(pty.path());
        ASSERT_NE(h, kInvalidHandle);
        port.SetupComPort(h);
        ASSERT_EQ(pty.take(4), "LQJV");
    }
    // Stops the time of day and runs the read: true when it returned by
    // itself, which with the clock stopped only the line can bring about.
    template <class F>
    bool endsByTheLine(F&& read) {
        clock.stopAt(StoppableClock::kNoon);
        bool ended = endsBeforeTheGuard(clock, read);
        clock.run();
        return ended;
    }
    // True once a read has started and one of its 10 ms read calls has
    // passed without a byte: it is waiting.
    bool readWaiting(int clockReadsBefore) const { return clock.reads() >= clockReadsBefore + 2; }
};

}  // namespace

TEST_F(OpenLink, SetupAlwaysSendsStopCapture) {
    PtyPair other;
    COMPort p;
    PortHandle h2 = p.OpenComPort(other.path());
    ASSERT_NE(h2, kInvalidHandle);
    EXPECT_TRUE(p.SetupComPort(h2));
    EXPECT_EQ(other.take(4), "LQJV");
    EXPECT_EQ(other.drain(), "");
}

TEST_F(OpenLink, SingleBytesAndStringsGoOutUnchanged) {
    port.WriteComChar(h, 254);
    EXPECT_EQ(pty.take(1), "\xFE");
    port.WriteComChar(h, 0x1249);  // only the low byte of the character code
    EXPECT_EQ(pty.take(1), "I");
    port.WriteComString(h, std::string("EB\0", 3));
    EXPECT_EQ(pty.take(3), std::string("\x45\x42\x00", 3));
    const std::uint8_t block[] = {0x05, 0x01, 0xFE, 0x00, 0x0A, 0x0D};
    port.WriteComBlock(h, block, 6);
    EXPECT_EQ(pty.take(6), std::string("\x05\x01\xFE\x00\x0A\x0D", 6));
    EXPECT_EQ(pty.drain(), "");
}

// How soon the read returns after the byte is a figure of bench_comport;
// here it is shown that the byte, and nothing else, ended the wait.
TEST_F(OpenLink, ReadComByteReturnsTheMomentAByteArrives) {
    int before = clock.reads();
    std::thread device([&] {
        waitFor([&] { return readWaiting(before); });
        pty.send("\xFE");
    });
    std::uint8_t b = 0;
    EXPECT_TRUE(endsByTheLine([&] { b = port.ReadComByte(h); }));
    device.join();
    EXPECT_EQ(b, 0xFE);
}

TEST_F(OpenLink, ReadComByteOnSilentLineGivesNoByteAfterTimeout) {
    std::uint8_t b = 0;
    double ms = timedMs([&] { b = port.ReadComByte(h); });
    EXPECT_EQ(b, kNoByte);
    EXPECT_GE(ms, 290);
    EXPECT_NO_HANG(ms, kByteTimeoutMs);
    EXPECT_FALSE(port.hungUp(h));
}

TEST(ComPortClock, ReadEndsWhenClockPassesMidnight) {
    PtyPair pty;
    SteppingClock clock(86'399'950, 10);
    COMPort port(clock);
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(port.ReadComByte(h), kNoByte);
    // 50 ms of day were left: a handful of 10 ms read calls, not 300 ms.
    EXPECT_LE(clock.reads, 8);
}

TEST(ComPortClock, ReadInFirst200msAfterMidnightGivesUpAtOnce) {
    PtyPair pty;
    SteppingClock clock(100, 10);
    COMPort port(clock);
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    port.SetupComPort(h);
    pty.sendDelivered("A");
    EXPECT_EQ(port.ReadComByte(h), kNoByte);
    EXPECT_FALSE(port.WaitForOK(h));
    // The waiting byte was not even read.
    clock.set(1'000'000);
    EXPECT_EQ(port.ReadComByte(h), 'A');
}

// The time of day jumps past the byte time-out at its second reading, as
// when the program is held up after a read call came back empty; the
// device's byte arrives while it is held up.
class HeldUpClock : public rivo::util::TimeOfDay {
public:
    explicit HeldUpClock(std::function<void()> duringHoldUp) : duringHoldUp_(std::move(duringHoldUp)) {}
    std::uint32_t msSinceMidnight() override {
        if (++reads_ == 2) duringHoldUp_();
        return StoppableClock::kNoon + (reads_ >= 2 ? 1000 : 0);
    }

private:
    std::function<void()> duringHoldUp_;
    int reads_ = 0;
};

TEST(ComPortClock, ByteThatCameWhileTheProgramWasHeldUpIsNotLost) {
    PtyPair pty;
    HeldUpClock clock([&] { pty.sendDelivered("\x02"); });
    COMPort port(clock);
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    port.SetupComPort(h);
    EXPECT_EQ(port.ReadComByte(h), 0x02);
}

TEST(ComPortClock, ClockSetBackwardsEndsTheWait) {
    PtyPair pty;
    StoppableClock clock;
    COMPort port(clock);
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    // Stopped, the clock would hold the read for ever; set back while the
    // read waits, it ends it.
    clock.stopAt(50'000'000);
    std::thread setBack([&] {
        waitFor([&] { return clock.reads() >= 2; });
        clock.stopAt(40'000'000);
    });
    EXPECT_TRUE(endsBeforeTheGuard(clock, [&] { EXPECT_EQ(port.ReadComByte(h), kNoByte); }));
    setBack.join();
}

namespace {

// What the device end sends: each piece after its pause.
struct Piece {
    int pauseMs;
    std::string bytes;
};

// Plays the pieces on the device end of the pair while the test reads.
// Each piece is due at its moment counted from the start, so that a late
// wake-up of this thread delays one piece, not every one after it.
class Peer {
public:
    Peer(const PtyPair& pty, std::vector<Piece> pieces)
        : thread_([&pty, pieces = std::move(pieces)] {
              rivo::test::runAsTheDevice();
              auto due = std::chrono::steady_clock::now();
              for (const auto& p : pieces) {
                  due += std::chrono::milliseconds(p.pauseMs);
                  std::this_thread::sleep_until(due);
                  pty.send(p.bytes);
              }
          }) {}
    ~Peer() { thread_.join(); }

private:
    std::thread thread_;
};

// A reply dribbled out the way a 9600-baud line and a USB bridge hand it
// over: pieces of `chunk` bytes, `gapMs` apart.
std::vector<Piece> dribbled(const std::string& reply, std::size_t chunk, int gapMs) {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < reply.size(); i += chunk) out.push_back({gapMs, reply.substr(i, chunk)});
    return out;
}

std::string replyOf(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(0x30 + i);
    return s;
}

}  // namespace

// An acknowledgement that comes is taken with the clock stopped, so that
// it counts however late this machine delivers its pieces; one that is
// refused or never completes ends with the clock running.
TEST_F(OpenLink, WaitForOkTakesTheAcknowledgementInAnyPieces) {
    struct Case {
        const char* what;
        std::vector<Piece> device;
        bool expected;
    } cases[] = {
        {"together", {{0, "OK"}}, true},
        // At 9600 baud the "K" often lands after the end of the read call
        // that brought the "O".
        {"O, 12 ms, K", {{0, "O"}, {12, "K"}}, true},
        {"O, 150 ms, K", {{0, "O"}, {150, "K"}}, true},
        {"late O, then K", {{100, "O"}, {15, "K"}}, true},
        {"O alone", {{0, "O"}}, false},
        {"X", {{0, "X"}}, false},
        {"KO", {{0, "KO"}}, false},
        {"O, then X", {{0, "O"}, {12, "X"}}, false},
        {"silent", {}, false},
    };
    for (auto& c : cases) {
        pty.drain(5);
        port.FlushComPort(h);
        bool ok = false;
        {
            Peer device(pty, c.device);
            if (c.expected)
                EXPECT_TRUE(endsByTheLine([&] { ok = port.WaitForOK(h); })) << c.what;
            else
                ok = port.WaitForOK(h);
        }
        EXPECT_EQ(ok, c.expected) << c.what;
    }
}

TEST_F(OpenLink, WaitForOkGivesUpAfterTheByteTimeOut) {
    // Refused at the first wrong byte, without waiting for a time-out.
    pty.send("X");
    EXPECT_TRUE(endsByTheLine([&] { EXPECT_FALSE(port.WaitForOK(h)); }));
    // An "O" whose "K" never comes ends after the "K"'s own time-out.
    pty.sendDelivered("O");
    double ms = timedMs([&] { EXPECT_FALSE(port.WaitForOK(h)); });
    EXPECT_GE(ms, 290);
    EXPECT_NO_HANG(ms, kByteTimeoutMs);
}

// The first byte may come whenever (the clock is stopped); the pieces after
// it follow within the reply's deadline of 333 ms, a few tens of ms apart.
TEST_F(OpenLink, ReplyArrivingInPiecesIsReadWhole) {
    const std::string reply = replyOf(32);
    struct Case {
        const char* what;
        std::vector<Piece> device;
    } cases[] = {
        {"at once", {{0, reply}}},
        {"byte by byte", dribbled(reply, 1, 1)},
        {"pieces across read-call ends", dribbled(reply, 5, 12)},
        {"late start, then two halves", {{120, reply.substr(0, 16)}, {40, reply.substr(16)}}},
    };
    for (auto& c : cases) {
        pty.drain(5);
        port.FlushComPort(h);
        std::uint8_t out[32];
        int got = 0;
        {
            Peer device(pty, c.device);
            EXPECT_TRUE(endsByTheLine([&] { got = port.ReadComReply(h, out, 32); })) << c.what;
        }
        EXPECT_EQ(got, 32) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 32), reply) << c.what;
    }
}

// That a whole reply ends the wait at once, without its deadline, is a
// figure of bench_comport; here: the reply whole, and nothing taken beyond it.
TEST_F(OpenLink, WholeReplyIsTakenAndBytesBeyondItStay) {
    pty.sendDelivered(replyOf(42));
    std::uint8_t out[42];
    EXPECT_EQ(port.ReadComReply(h, out, 42), 42);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 42), replyOf(42));
    pty.sendDelivered("abc");
    EXPECT_EQ(port.ReadComReply(h, out, 2), 2);
    EXPECT_EQ(port.ReadComByte(h), 'c');
}

TEST_F(OpenLink, ShortOrMissingReplyEndsAtItsDeadlineWithTheNoByteValue) {
    // Twenty of 32 bytes, then nothing: the twenty, the rest 0xFF, after the
    // rest's line time plus the margin; not 300 ms for every missing byte.
    pty.sendDelivered(replyOf(20));
    std::uint8_t out[32];
    int got = -1;
    double ms = timedMs([&] { got = port.ReadComReply(h, out, 32); });
    EXPECT_EQ(got, 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 20), replyOf(20));
    for (int i = 20; i < 32; ++i) EXPECT_EQ(out[i], kNoByte) << i;
    EXPECT_GE(ms, 300);
    EXPECT_NO_HANG(ms, 12 * kByteMs + kByteTimeoutMs);
    // A silent device: nothing after the byte time-out.
    std::fill(std::begin(out), std::end(out), 0);
    ms = timedMs([&] { got = port.ReadComReply(h, out, 32); });
    EXPECT_EQ(got, 0);
    for (auto b : out) EXPECT_EQ(b, kNoByte);
    EXPECT_GE(ms, 290);
    EXPECT_NO_HANG(ms, kByteTimeoutMs);
    EXPECT_FALSE(port.hungUp(h));
}

// How soon the read is back after the hang-up is a figure of bench_comport.
TEST_F(OpenLink, HangUpMidReplyEndsTheReadWithWhatCame) {
    pty.sendDelivered(replyOf(10));
    // Pulled once the read has taken the first ten bytes and waits for more.
    std::thread unplug([&] {
        waitFor([&] { return pty.waitingForTheLink() == 0; });
        pty.closeMaster();
    });
    std::uint8_t out[32];
    int got = -1;
    got = port.ReadComReply(h, out, 32);
    unplug.join();
    EXPECT_EQ(got, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 10), replyOf(10));
    EXPECT_TRUE(port.hungUp(h));
    EXPECT_FALSE(port.isOpen(h));
}

TEST_F(OpenLink, FlushDiscardsPendingInputAndWaitsForQuiet) {
    pty.sendDelivered(std::string(40, 'x'));
    double ms = timedMs([&] { port.FlushComPort(h); });
    EXPECT_GE(ms, 9);
    EXPECT_EQ(port.ReadComBlock(h, 33), "");
}

TEST_F(OpenLink, ReadComBlockReturnsWhatHasArrived) {
    pty.sendDelivered("\xFF\xFF\x01\x02\x03");
    EXPECT_EQ(port.ReadComBlock(h, 33), "\xFF\xFF\x01\x02\x03");
    pty.sendDelivered("abcdef");
    EXPECT_EQ(port.ReadComBlock(h, 4), "abcd");  // never more than asked for
    EXPECT_EQ(port.ReadComBlock(h, 4), "ef");
}

TEST(ComPort, InvalidHandleFailsWithoutWaiting) {
    // With the time of day stopped any wait for a time-out would last for ever.
    StoppableClock clock;
    COMPort port(clock);
    clock.stopAt(StoppableClock::kNoon);
    EXPECT_TRUE(endsBeforeTheGuard(clock, [&] {
        EXPECT_EQ(port.ReadComByte(kInvalidHandle), kNoByte);
        EXPECT_EQ(port.ReadComBlock(kInvalidHandle, 10), "");
        std::uint8_t reply[6];
        EXPECT_EQ(port.ReadComReply(kInvalidHandle, reply, 6), 0);
        EXPECT_FALSE(port.WaitForOK(kInvalidHandle));
        port.FlushComPort(kInvalidHandle);
        port.WriteComString(kInvalidHandle, "TR");
        port.WriteComChar(kInvalidHandle, 'I');
        EXPECT_FALSE(port.SetupComPort(kInvalidHandle));
        EXPECT_EQ(port.ReadComByte(12345), kNoByte);
    }));
}

TEST(ComPort, ClosingTwiceNeverClosesAnUnrelatedDescriptor) {
    PtyPair pty;
    COMPort port;
    port.CloseComPort(kInvalidHandle);  // nothing recorded: nothing happens
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    port.CloseComPort(h);
    EXPECT_EQ(port.LastOpenedPort(), kInvalidHandle);
    // The descriptor number the port had is free again; something else gets it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    port.CloseComPort(h);
    port.CloseComPort(kInvalidHandle);
    port.WriteComString(h, "must not arrive");
    EXPECT_NE(fcntl(fds[0], F_GETFD), -1);
    EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
    char c;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(fds[0], &c, 1), -1);
    close(fds[0]);
    close(fds[1]);
}

TEST(ComPort, CloseWithInvalidHandleClosesTheLastOpenedPort) {
    PtyPair pty;
    COMPort port;
    PortHandle h = port.OpenComPort(pty.path());
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(port.LastOpenedPort(), h);
    port.CloseComPort(kInvalidHandle);
    EXPECT_FALSE(port.isOpen(h));
    // Closed properly: the port can be opened again at once.
    PortHandle h2 = port.OpenComPort(pty.path());
    EXPECT_NE(h2, kInvalidHandle);
    EXPECT_NE(h2, h);
}

TEST(ComPort, SecondOpenOfAnOpenPortIsBusy) {
    PtyPair pty;
    COMPort a, b;
    ASSERT_NE(a.OpenComPort(pty.path()), kInvalidHandle);
    OpenError why = OpenError::None;
    EXPECT_EQ(b.OpenComPort(pty.path(), &why), kInvalidHandle);
    EXPECT_EQ(why, OpenError::Busy);
}

TEST(ComPort, RefusesWhatIsNotASerialPort) {
    rivo::test::TempDir dir;
    std::string file = dir.file("plain");
    { FILE* f = fopen(file.c_str(), "w"); fputs("x", f); fclose(f); }
    struct Case {
        std::string path;
        OpenError expected;
    } cases[] = {
        {"/dev/null", OpenError::NotASerialPort},
        {"/dev/tty", OpenError::NotASerialPort},
        {"/dev/tty1", OpenError::NotASerialPort},
        {file, OpenError::NotASerialPort},
        {dir.path(), OpenError::NotASerialPort},
        {dir.file("missing"), OpenError::NotFound},
    };
    COMPort port;
    for (const auto& c : cases) {
        OpenError why = OpenError::None;
        EXPECT_EQ(port.OpenComPort(c.path, &why), kInvalidHandle) << c.path;
        if (c.path == "/dev/tty1" && why == OpenError::NotFound) continue;  // no consoles here
        EXPECT_EQ(why, c.expected) << c.path;
    }
    // The file was not written to.
    struct stat st {};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_size, 1);
}

TEST_F(OpenLink, HangUpClosesThePortAndLaterReadsFailAtOnce) {
    pty.closeMaster();
    std::uint8_t b = 0;
    EXPECT_TRUE(endsByTheLine([&] { b = port.ReadComByte(h); }));
    EXPECT_EQ(b, kNoByte);
    EXPECT_TRUE(port.hungUp(h));
    EXPECT_FALSE(port.isOpen(h));
    EXPECT_TRUE(endsByTheLine([&] {
        EXPECT_EQ(port.ReadComByte(h), kNoByte);
        EXPECT_FALSE(port.WaitForOK(h));
        port.WriteComString(h, "TR");
    }));
}

TEST(ComPort, VanishedLinkPathCountsAsHangUp) {
    PtyPair pty;
    rivo::test::TempDir dir;
    std::string link = dir.file("ttyRIVO0");
    ASSERT_EQ(symlink(pty.path().c_str(), link.c_str()), 0);
    COMPort port;
    PortHandle h = port.OpenComPort(link);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(port.ReadComByte(h), kNoByte);
    EXPECT_FALSE(port.hungUp(h));  // silent, but still there
    unlink(link.c_str());
    EXPECT_EQ(port.ReadComByte(h), kNoByte);
    EXPECT_TRUE(port.hungUp(h));
}

TEST(GuardedCommand, TokenByFirmwareVersion) {
    struct Row {
        Guarded command;
        std::array<const char*, 5> expected;  // firmware 16, 17, 18, 32, 33
    } rows[] = {
        {Guarded::StopKeyCapture, {"LQJV", "LQJV", "LQJV", "LQJV", "LQJV"}},
        {Guarded::StartKeyCapture, {"C", "G", "GQJV", "GQJV", "GQJV"}},
        {Guarded::StoreProfileName, {"FNS", "FNSQJV", "FNSQJV", "FNSQJV", "FNSQJV"}},
        {Guarded::StoreProtocol, {"FPS", "FPSQJV", "FPSQJV", "FPSQJV", "FPSQJV"}},
        {Guarded::WritePinDirections, {"SIS", "SISQJV", "SISQJV", "SISQJV", "SISQJV"}},
        {Guarded::WriteEntryCount, {"SCS", "SCSQJV", "SCSQJV", "SCSQJV", "SCSQJV"}},
        {Guarded::WriteEntry, {"SAS", "SASQJV", "SASQJV", "SASQJV", "SASQJV"}},
        {Guarded::WritePinInversion, {"SVSQJV", "SVSQJV", "SVSQJV", "SVSQJV", "SVSQJV"}},
        {Guarded::WriteHardwareVersion, {"EH", "EHQJV", "EHQJV", "EHQJV", "EHQJV"}},
        {Guarded::WriteOtherSettings, {"ES1", "ES1QJV", "ES1QJV", "ES1QJV", "ES1QJV"}},
        {Guarded::EnterUpdateMode, {"EF", "EFQJV", "EFQJV", "EFQJV", "EFQJV"}},
        {Guarded::SetClock, {"TS", "TSQJV", "TSQJV", "TSQJV", "TSQJV"}},
        {Guarded::SetClockCorrection, {"TCS", "TCSQJV", "TCSQJV", "TCSQJV", "TCSQJV"}},
        {Guarded::SetDaylightSaving, {"TDS", "TDSQJV", "TDSQJV", "TDSQJV", "TDSQJV"}},
        {Guarded::SetWakeup, {"WS", "WSQJV", "WSQJV", "WSQJV", "WSQJV"}},
        {Guarded::WakeupOff,
         {"WS0000000000", "WSQJV0000000000", "WSQJV0000000000", "WSQJV0000000000", "WSQJV0000000000"}},
    };
    const std::uint8_t versions[] = {16, 17, 18, 32, 33};
    for (const auto& row : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(guardedCommand(row.command, versions[i]), row.expected[i])
                << "command " << static_cast<int>(row.command) << " firmware " << int(versions[i]);
}

TEST(GuardedCommand, ConfigBlockNumberSitsBeforeTheToken) {
    EXPECT_EQ(guardedCommand(Guarded::WriteConfigBlock, 16, 3), std::string("EC\x03", 3));
    EXPECT_EQ(guardedCommand(Guarded::WriteConfigBlock, 33, 0), std::string("EC\0QJV", 6));
    EXPECT_EQ(guardedCommand(Guarded::WriteConfigBlock, 17, 7), std::string("EC\x07QJV", 6));
    // The two forms of the old-firmware test differ below 16.
    EXPECT_EQ(guardedCommand(Guarded::WriteConfigBlock, 15, 1), std::string("EC\x01", 3));
    EXPECT_EQ(guardedCommand(Guarded::SetClock, 15), "TSQJV");
}
