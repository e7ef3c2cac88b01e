// A full firmware install through the stand-in receiver at wire speed (9600
// baud, every byte delayed as on the line): from the device waiting in update
// mode to the moment the leave-update-mode packet goes out, as a ratio to the
// protocol's own floor, what the line and the required pauses force together:
//   480 erase packets: the flush's 10 ms quiet read, 5 bytes out and the "f"
//     back, then the 5 ms pause after the erase: 10 + 6 x 1.0417 + 5
//     = 21.25 ms each, 10.20 s;
//   960 write packets: the flush, 37 bytes out and the "f" back. The 2 ms
//     pause before the acknowledgement is read starts when the packet is
//     handed to the port and runs while its 38.5 ms cross the line, so it
//     adds nothing: 10 + 38 x 1.0417 = 49.58 ms each, 47.60 s;
//   the configuration check: the flush, 3 bytes out, 10 back: 23.54 ms.
// In all 57.82 s for the full image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HexImages.h"
#include "SimProcess.h"
#include "device/Device.h"
#include "maintenance/FirmwareTransfer.h"
#include "maintenance/IntelHex.h"
#include "util/Prompter.h"

namespace {

using namespace rivo;
namespace mt = rivo::maintenance;

constexpr double kByteMs = 10.0 / 9600.0 * 1000.0;  // 8N1: ten bits per byte
constexpr double kFlushMs = 10.0;
constexpr int kErasePackets = 480;

constexpr double kAfterEraseMs = 5.0;
constexpr double kBeforeWriteAckMs = 2.0;

double floorMs(int writePackets) {
    double erase = kFlushMs + (5 + 1) * kByteMs + kAfterEraseMs;
    // The pause overlaps the packet on the line: whichever is longer counts.
    double write = kFlushMs + std::max(kBeforeWriteAckMs, 37 * kByteMs) + 1 * kByteMs;
    double configCheck = kFlushMs + (3 + 10) * kByteMs;
    return kErasePackets * erase + writePackets * write + configCheck;
}

// The whole application area, as a full-size image fills it.
mt::HexImage fullImage() {
    test::Memory m;
    test::fill(m, 0x0800, 0x7800, [](std::uint32_t a) { return (a * 13 + 7) & 0xFF; });
    m[0x7FFF] = 33;
    auto r = mt::parseHexImage(test::hexImage(m));
    return r.image;
}

class NoWait : public util::Waiter {
public:
    void waitMs(unsigned) override {}
};

void BM_FirmwareInstall(benchmark::State& state) {
    // Line speed without processing time: the floor counts bytes on the line only.
    test::SimProcess sim({"--wire-speed", "--reply-delay-ms", "0", "--reply-jitter-ms", "0", "--firmware", "32"});
    NoWait noWait;
    device::Device device(util::systemTimeOfDay(), noWait);
    util::DefaultAnswerPrompter prompter;
    device.portCandidates = [&sim] { return std::vector<std::string>{sim.link()}; };
    mt::HexImage image = fullImage();
    int packets = 0;
    for (auto _ : state) {
        // Into update mode before the clock starts: entering it is the
        // device's reboot, not the transfer.
        state.PauseTiming();
        sim.control("bootloader");
        device.startDevice(prompter);
        if (!device.BootloaderFound) {
            state.SkipWithError("device not in update mode");
            return;
        }
        mt::FirmwareTransfer transfer(device, prompter);
        transfer.start(image, 33);
        packets = transfer.writePackets();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point leave{};
        for (;;) {
            if (transfer.phase() == mt::FirmwareTransfer::Phase::Leave && leave == decltype(leave){})
                leave = std::chrono::steady_clock::now();
            auto r = transfer.tick();
            if (!r.next) break;
            if (r.next->count() > 0) std::this_thread::sleep_for(*r.next);
        }
        state.SetIterationTime(std::chrono::duration<double>(leave - t0).count());
        if (!transfer.succeeded()) state.SkipWithError(("install failed: " + transfer.failure()).c_str());
        if (device.connected()) device.closeByWindow();
    }
    state.counters["write_packets"] = packets;
    state.counters["floor_ms"] = floorMs(packets);
}

// Adds the ratio to the floor to every result.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> copy = runs;
        for (auto& r : copy) {
            if (auto it = r.counters.find("floor_ms"); it != r.counters.end() && it->second > 0)
                r.counters["ratio_to_floor"] = r.GetAdjustedRealTime() / it->second;
        }
        ConsoleReporter::ReportRuns(copy);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // About a minute per install: one run is the measurement.
    benchmark::RegisterBenchmark("FirmwareInstall", BM_FirmwareInstall)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
