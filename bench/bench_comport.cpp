// How soon the serial link's reads come back once what they wait for has
// happened, on a pseudo-terminal the benchmark plays the device on:
//   ByteWhileWaiting   a read that is waiting for its byte, from the write of
//                      the byte to the read's return;
//   WholeReplyThere    a 42-byte reply that is there before the read starts,
//                      the whole read (no deadline waited for);
//   HangUpMidReply     a reply cut off after ten bytes, from the hang-up to
//                      the read's return (not the reply's 333 ms deadline).
// Each is a latency in microseconds, the minimum and median of the
// repetitions; the tests show only that the event, not a time-out, ended
// the read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HangGuard.h"
#include "PtyPair.h"
#include "device/COMPort.h"

namespace {

using Steady = std::chrono::steady_clock;
using rivo::device::COMPort;
using rivo::device::PortHandle;
using rivo::test::PtyPair;
using rivo::test::StoppableClock;

double microsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Link {
    PtyPair pty;
    StoppableClock clock;
    COMPort port{clock};
    PortHandle h = port.OpenComPort(pty.path());
    Link() {
        port.SetupComPort(h);
        pty.take(4);  // the stop command every setup sends
    }
};

void BM_ByteWhileWaiting(benchmark::State& state) {
    Link link;
    for (auto _ : state) {
        int before = link.clock.reads();
        Steady::time_point sent{};
        std::thread device([&] {
            // The read has started and one read call has passed empty.
            rivo::test::waitFor([&] { return link.clock.reads() >= before + 2; });
            sent = Steady::now();
            link.pty.send("\xFE");
        });
        std::uint8_t b = link.port.ReadComByte(link.h);
        auto back = Steady::now();
        device.join();
        if (b != 0xFE) state.SkipWithError("byte lost");
        state.SetIterationTime(microsBetween(sent, back) / 1e6);
    }
}

void BM_WholeReplyThere(benchmark::State& state) {
    Link link;
    std::string reply(42, 'r');
    std::uint8_t out[42];
    for (auto _ : state) {
        link.pty.sendDelivered(reply);
        auto t0 = Steady::now();
        int got = link.port.ReadComReply(link.h, out, 42);
        auto back = Steady::now();
        if (got != 42) state.SkipWithError("reply short");
        state.SetIterationTime(microsBetween(t0, back) / 1e6);
    }
}

void BM_HangUpMidReply(benchmark::State& state) {
    for (auto _ : state) {
        Link link;
        link.pty.sendDelivered(std::string(10, 'r'));
        Steady::time_point pulled{};
        std::thread unplug([&] {
            rivo::test::waitFor([&] { return link.pty.waitingForTheLink() == 0; });
            // A moment for the read to go back to waiting for the rest.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pulled = Steady::now();
            link.pty.closeMaster();
        });
        std::uint8_t out[32];
        int got = link.port.ReadComReply(link.h, out, 32);
        auto back = Steady::now();
        unplug.join();
        if (got != 10 || !link.port.hungUp(link.h)) state.SkipWithError("hang-up not seen");
        state.SetIterationTime(microsBetween(pulled, back) / 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Scheduling delays on a busy machine only ever add time: the minimum is
    // what the link itself costs, the median what it costs as a rule.
    auto minimum = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {
        {"ByteWhileWaiting", BM_ByteWhileWaiting},
        {"WholeReplyThere", BM_WholeReplyThere},
        {"HangUpMidReply", BM_HangUpMidReply},
    };
    for (const auto& [name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(30)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
