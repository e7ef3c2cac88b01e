// The key-code capture machine against a pty whose other end the test
// plays: what it sends on every transition, how it assembles reports, and
// that no way out leaves the device reporting.
#include <gtest/gtest.h>

#include <atomic>

#include "FakeReceiver.h"
#include "PtyPair.h"
#include "actions/KeyCapture.h"

using namespace rivo::actions;
using rivo::test::PtyPair;
using Event = KeyCodeCapture::Event;

namespace {

struct Rig {
    PtyPair pty;
    rivo::device::COMPort port;
    rivo::device::PortHandle handle;
    explicit Rig() {
        handle = port.OpenComPort(pty.path());
        port.SetupComPort(handle);
        pty.drain();  // what setting up the port sends
    }
    DeviceLink link(int firmware = 33) { return {port, handle, 18, firmware}; }
    void press(const std::string& bytes) { pty.send(bytes); }
    std::string sent() { return pty.drain(); }
};

const std::string kCode("\x12\x34\x56\x78\x9A\xBC", 6);
const T6ByteArray kCodeBytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
Millis ms(int v) { return Millis(v); }

}  // namespace

TEST(ActionsCapture, StartAndStopCommandPerFirmware) {
    struct Case {
        int firmware;
        const char* start;
    } cases[] = {{16, "C"}, {17, "G"}, {18, "GQJV"}, {32, "GQJV"}, {33, "GQJV"}};
    for (const auto& c : cases) {
        Rig rig;
        KeyCodeCapture cap(rig.link(c.firmware), CaptureConfig::onOffEditor());
        ASSERT_TRUE(cap.start());
        EXPECT_EQ(rig.sent(), c.start) << c.firmware;
        EXPECT_EQ(cap.state(), CaptureState::Capturing);
        EXPECT_FALSE(cap.start());  // a second start sends nothing
        // The button pressed again cancels: the stop command, whatever the firmware.
        ASSERT_TRUE(cap.cancel());
        EXPECT_EQ(rig.sent(), "LQJV") << c.firmware;
        EXPECT_EQ(cap.state(), CaptureState::Idle);
        EXPECT_FALSE(cap.polling());
    }
}

TEST(ActionsCapture, WholeReportEndsCapture) {
    Rig rig;
    KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
    cap.start();
    rig.sent();
    auto idle = cap.tick(ms(0));
    EXPECT_EQ(idle.event, Event::None);
    EXPECT_EQ(idle.next, KeyCodeCapture::kPollInterval);
    rig.press(kCode);
    auto r = cap.tick(ms(200));
    EXPECT_EQ(r.event, Event::Code);
    EXPECT_EQ(r.code, kCodeBytes);
    EXPECT_FALSE(r.next.has_value());
    EXPECT_EQ(rig.sent(), "LQJV");
    EXPECT_EQ(cap.state(), CaptureState::Idle);
    EXPECT_FALSE(cap.deviceReporting());
    // The any-code value is a code like any other here.
    cap.start();
    rig.press(std::string(6, '\xFF'));
    EXPECT_EQ(cap.tick(ms(400)).code, kAnyCode);
}

TEST(ActionsCapture, StaleInputBeforeTheStartIsNotTakenForACode) {
    // The tail of a reply nobody read (a late "OK", the end of an entry)
    // is waiting when capture starts; the key pressed afterwards is the code.
    for (bool resume : {false, true}) {
        Rig rig;
        KeyCodeCapture cap(rig.link(), CaptureConfig::lircLearning());
        if (resume) {
            cap.start();
            rig.press(kCode);
            ASSERT_EQ(cap.tick(ms(0)).event, Event::Code);
        }
        rig.sent();
        rig.press("OK\x01\x02");
        ASSERT_TRUE(resume ? cap.resume() : cap.start());
        rig.press(kCode);
        auto r = cap.tick(ms(200));
        ASSERT_EQ(r.event, Event::Code) << resume;
        EXPECT_EQ(r.code, kCodeBytes) << resume;
    }
}

TEST(ActionsCapture, ReportSplitAcrossTicksIsJoined) {
    for (std::size_t first = 1; first < 6; ++first) {
        Rig rig;
        KeyCodeCapture cap(rig.link(), CaptureConfig::onOffEditor());
        cap.start();
        rig.sent();
        rig.press(kCode.substr(0, first));
        auto r1 = cap.tick(ms(1000));
        EXPECT_EQ(r1.event, Event::None) << first;
        EXPECT_EQ(rig.sent(), "") << "no stop while a report is incomplete";
        rig.press(kCode.substr(first));
        auto r2 = cap.tick(ms(1200));
        ASSERT_EQ(r2.event, Event::Code) << first;
        EXPECT_EQ(r2.code, kCodeBytes) << first;
        EXPECT_EQ(rig.sent(), "LQJV");
    }
}

TEST(ActionsCapture, IncompleteReportIsDroppedAndCaptureGoesOn) {
    Rig rig;
    KeyCodeCapture cap(rig.link(), CaptureConfig::lircLearning());
    cap.start();
    rig.sent();
    rig.press(kCode.substr(0, 4));
    EXPECT_EQ(cap.tick(ms(0)).event, Event::None);
    EXPECT_EQ(cap.tick(ms(200)).event, Event::None);
    EXPECT_EQ(cap.tick(ms(400)).event, Event::None);
    // A stray byte after the window closes goes with the incomplete report.
    rig.press("\x77");
    auto dropped = cap.tick(ms(600));
    EXPECT_EQ(dropped.event, Event::Dropped);
    EXPECT_EQ(dropped.next, KeyCodeCapture::kPollInterval);
    EXPECT_EQ(cap.state(), CaptureState::Capturing);
    EXPECT_EQ(rig.sent(), "");  // still capturing: no stop
    rig.press(kCode);
    auto r = cap.tick(ms(800));
    ASSERT_EQ(r.event, Event::Code);
    EXPECT_EQ(r.code, kCodeBytes);
}

TEST(ActionsCapture, TrailingBytesOfAReportAreDiscarded) {
    Rig rig;
    KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
    cap.start();
    rig.press(kCode + std::string("\x01\x02\x03", 3));
    EXPECT_EQ(cap.tick(ms(0)).code, kCodeBytes);
    cap.start();
    rig.press(std::string("\xA1\xA2\xA3\xA4\xA5\xA6", 6));
    EXPECT_EQ(cap.tick(ms(200)).code, (T6ByteArray{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
}

TEST(ActionsCapture, LircLearningHoldsUntilResumed) {
    Rig rig;
    KeyCodeCapture cap(rig.link(17), CaptureConfig::lircLearning());
    cap.start();
    rig.press(kCode);
    EXPECT_EQ(cap.tick(ms(0)).event, Event::Code);
    EXPECT_EQ(cap.state(), CaptureState::Second);
    EXPECT_EQ(rig.sent(), "GLQJV");
    EXPECT_FALSE(cap.start());
    EXPECT_FALSE(cap.startPinReception());  // not this dialog's second use
    // Input that came during the evaluation is not taken for the next code.
    rig.press("\x55\x55");
    ASSERT_TRUE(cap.resume());
    EXPECT_EQ(rig.sent(), "G");
    rig.press(kCode);
    EXPECT_EQ(cap.tick(ms(200)).code, kCodeBytes);
    // Deactivating: state 0 and the stop command, also when nothing runs.
    cap.close();
    EXPECT_EQ(cap.state(), CaptureState::Idle);
    EXPECT_EQ(rig.sent(), "LQJVLQJV");
}

TEST(ActionsCapture, PinReceptionSelectsLowestPinAndStops) {
    struct Case {
        char byte;
        int pin;
    } cases[] = {{'\x24', 2}, {'\x01', 0}, {'\x80', 7}, {'\x00', -1}};
    for (const auto& c : cases) {
        Rig rig;
        KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
        ASSERT_TRUE(cap.startPinReception());
        EXPECT_EQ(rig.sent(), "SPA");
        EXPECT_FALSE(cap.start());  // capture buttons do nothing meanwhile
        EXPECT_EQ(cap.tick(ms(0)).event, Event::None);
        rig.press(std::string(1, c.byte));
        auto r = cap.tick(ms(200));
        ASSERT_EQ(r.event, Event::Pin);
        EXPECT_EQ(r.pin, c.pin);
        EXPECT_EQ(rig.sent(), "SPD");
        EXPECT_EQ(cap.state(), CaptureState::Idle);
    }
    Rig rig;
    KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
    cap.start();
    EXPECT_FALSE(cap.startPinReception());  // nothing while capturing a code
    EXPECT_FALSE(cap.cancelPinReception());
    cap.cancel();
    rig.sent();
    cap.startPinReception();
    ASSERT_TRUE(cap.cancelPinReception());
    EXPECT_EQ(rig.sent(), "SPASPD");
    EXPECT_FALSE(KeyCodeCapture(rig.link(), CaptureConfig::onOffEditor()).startPinReception());
}

TEST(ActionsCapture, EveryWayOutStopsTheDevice) {
    {
        // Closing during a pin reception stops the pin reports too.
        Rig rig;
        KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
        cap.startPinReception();
        rig.sent();
        cap.close();
        EXPECT_EQ(rig.sent(), "SPDLQJV");
        EXPECT_EQ(cap.state(), CaptureState::Idle);
        EXPECT_FALSE(cap.polling());
    }
    {
        // The power editor keeps its state over a close; the next click ends it.
        Rig rig;
        KeyCodeCapture cap(rig.link(), CaptureConfig::onOffEditor());
        cap.start();
        rig.sent();
        cap.close();
        EXPECT_EQ(rig.sent(), "LQJV");
        EXPECT_EQ(cap.state(), CaptureState::Capturing);
        EXPECT_FALSE(cap.polling());
        EXPECT_EQ(cap.tick(ms(0)).event, Event::None);
        EXPECT_TRUE(cap.cancel());
        EXPECT_EQ(rig.sent(), "LQJV");
    }
    {
        // Destroyed while capturing.
        Rig rig;
        {
            KeyCodeCapture cap(rig.link(), CaptureConfig::outputEditor());
            cap.start();
            rig.sent();
        }
        EXPECT_EQ(rig.sent(), "LQJV");
    }
}

TEST(ActionsCapture, TerminalCaptureEnds) {
    {
        // The key is pressed during the first pause between polls.
        struct PressingWaiter : rivo::util::Waiter {
            Rig* rig;
            void waitMs(unsigned) override {
                if (rig) rig->press(kCode);
                rig = nullptr;
            }
        };
        Rig rig;
        PressingWaiter waiter;
        waiter.rig = &rig;
        auto out = captureOneCode(rig.link(), Millis(0), nullptr, waiter);
        EXPECT_EQ(out.end, CaptureEnd::Code);
        EXPECT_EQ(out.code, kCodeBytes);
        EXPECT_EQ(rig.sent(), "GQJVLQJV");
    }
    {
        Rig rig;
        std::atomic<bool> stop{true};
        rivo::test::CountingWaiter waiter;
        auto out = captureOneCode(rig.link(16), Millis(0), &stop, waiter);
        EXPECT_EQ(out.end, CaptureEnd::Interrupted);
        EXPECT_EQ(rig.sent(), "CLQJV");
    }
    {
        Rig rig;
        rivo::test::CountingWaiter waiter;
        auto out = captureOneCode(rig.link(), Millis(1), nullptr, waiter);
        EXPECT_EQ(out.end, CaptureEnd::Timeout);
        EXPECT_EQ(rig.sent(), "GQJVLQJV");
    }
}
