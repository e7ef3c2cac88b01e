// Device link timing against the stand-in receiver at wire speed (9600 baud,
// every byte delayed as on the line), reported as a ratio to the protocol's
// own floor: bytes at 1.0417 ms each way plus the waits the protocol
// requires (the 10 ms quiet read that ends every flush, the search's 300 ms
// wait for a late byte). Also the terminal program's peak memory for "info".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "device/Device.h"
#include "maintenance/ConfigTransfer.h"
#include "util/Prompter.h"

namespace {

constexpr double kByteMs = 10.0 / 9600.0 * 1000.0;  // 8N1: ten bits per byte
constexpr double kFlushMs = 10.0;
constexpr double kLateByteWaitMs = 300.0;
const std::string kName = "Rivomatic Bench";

// The stand-in in wire-speed mode, for the life of the benchmark run. The
// floors count bytes on the line only, so the device's processing time is off.
class WireSpeedSim : public rivo::test::SimProcess {
public:
    WireSpeedSim()
        : SimProcess({"--wire-speed", "--reply-delay-ms", "0", "--reply-jitter-ms", "0", "--name", kName}) {}
};

class NoWait : public rivo::util::Waiter {
public:
    void waitMs(unsigned) override {}
};

// One status poll: flush, "TR" out, six bytes back.
double statusPollFloorMs() { return kFlushMs + (2 + 6) * kByteMs; }

// Search over one port plus the connection start of the start-up sequence.
double connectionFloorMs(std::size_t nameLength) {
    double flushes = 8 * kFlushMs;  // probe, "R", "VV", "VH", "EB" twice, "VN", "WR"
    double bytes = (1 + 1)                // 0xFE, answer
                   + (1 + 2)              // "R", "OK"
                   + (2 + 2) + (2 + 1)    // versions, edition
                   + 2 * (3 + 32)         // memory block 0, read twice (its tail is flushed)
                   + (2 + 1 + static_cast<double>(nameLength))  // name
                   + (2 + 5);             // wake-up time
    return flushes + kLateByteWaitMs + bytes * kByteMs;
}

void BM_StatusPolls(benchmark::State& state, const WireSpeedSim* sim) {
    NoWait waiter;
    rivo::device::Device device(rivo::util::systemTimeOfDay(), waiter);
    rivo::util::DefaultAnswerPrompter prompter;
    device.portCandidates = [sim] { return std::vector<std::string>{sim->link()}; };
    device.startDevice(prompter);
    if (!device.DeviceFound) {
        state.SkipWithError("no device");
        return;
    }
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < batch; ++i) device.CheckDeviceStatus();
    state.counters["floor_ms_per_batch"] = statusPollFloorMs() * batch;
    state.counters["polls"] = batch;
    state.SetLabel(device.panel().Lb_Zeit);
    device.closeByWindow();
}

void BM_ConnectionStart(benchmark::State& state, const WireSpeedSim* sim) {
    NoWait waiter;
    rivo::device::Device device(rivo::util::systemTimeOfDay(), waiter);
    rivo::util::DefaultAnswerPrompter prompter;
    device.portCandidates = [sim] { return std::vector<std::string>{sim->link()}; };
    for (auto _ : state) {
        device.startDevice(prompter);
        state.PauseTiming();
        if (!device.DeviceFound || device.panel().Lb_Devicename != kName) state.SkipWithError("connection failed");
        device.port().CloseComPort(device.ComHandle);  // no closing byte: not part of the connection
        device.ComHandle = rivo::device::kInvalidHandle;
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = connectionFloorMs(kName.size());
}

// Backup: every block is read twice (a file must not keep a garbled byte);
// per read the flush before "EB", then the 250 ms the device is given before
// its reply is read. The request and the 32-byte reply travel during that
// pause, so their bytes add nothing to the floor.
double backupFloorMs() {
    constexpr int kReadsPerBlock = 2;
    return rivo::maintenance::kConfigBlocks * kReadsPerBlock * (kFlushMs + rivo::maintenance::kBlockReadPauseMs);
}

// Restore: per block 38 bytes out ("EC", number, token, data), "OK" back,
// then the 200 ms pause; no flush.
double restoreFloorMs() {
    return rivo::maintenance::kConfigBlocks * ((38 + 2) * kByteMs + rivo::maintenance::kBlockWritePauseMs);
}

// A connected device whose pauses really wait, as they are part of the task.
struct TimedDevice {
    explicit TimedDevice(const WireSpeedSim* sim) : device(rivo::util::systemTimeOfDay(), rivo::util::sleepWaiter()) {
        device.portCandidates = [sim] { return std::vector<std::string>{sim->link()}; };
        device.startDevice(prompter);
    }
    ~TimedDevice() {
        if (device.connected()) device.closeByWindow();
    }
    rivo::device::Device device;
    rivo::util::DefaultAnswerPrompter prompter;
};

void BM_Backup(benchmark::State& state, const WireSpeedSim* sim) {
    TimedDevice d(sim);
    if (!d.device.DeviceFound) return state.SkipWithError("no device");
    std::string file = sim->dir() + "/bench.cfg";
    for (auto _ : state) {
        auto t = rivo::maintenance::ConfigTransfer::backup(d.device, file);
        if (!rivo::maintenance::runToEnd(t, d.device.waiter(), d.prompter)) state.SkipWithError("backup failed");
    }
    state.counters["floor_ms"] = backupFloorMs();
}

void BM_Restore(benchmark::State& state, const WireSpeedSim* sim) {
    TimedDevice d(sim);
    if (!d.device.DeviceFound) return state.SkipWithError("no device");
    auto image = rivo::device::Device::freshConfiguration(d.device.DeviceVersion, d.device.FirmwareVersion);
    for (auto _ : state) {
        auto t = rivo::maintenance::ConfigTransfer::restore(d.device, image);
        if (!rivo::maintenance::runToEnd(t, d.device.waiter(), d.prompter)) state.SkipWithError("restore failed");
    }
    state.counters["floor_ms"] = restoreFloorMs();
}

// Adds the ratio to the floor to every result.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> copy = runs;
        for (auto& r : copy) {
            double realMs = r.GetAdjustedRealTime();  // in the unit set below (ms)
            double floor = 0;
            if (r.aggregate_name == "stddev" || r.aggregate_name == "cv") continue;
            if (auto it = r.counters.find("floor_ms"); it != r.counters.end()) floor = it->second;
            if (auto it = r.counters.find("floor_ms_per_batch"); it != r.counters.end()) floor = it->second;
            if (floor > 0) r.counters["ratio_to_floor"] = realMs / floor;
        }
        ConsoleReporter::ReportRuns(copy);
    }
};

// Peak resident memory of "rivomatic-cli --port LINK info", in kB.
long cliInfoPeakKb(const std::string& link) {
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execl(RIVO_CLI_PATH, RIVO_CLI_PATH, "--port", link.c_str(), "info", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    WireSpeedSim sim;
    // Scheduling delays on a busy machine only ever add time, so the minimum
    // of the repetitions is the figure to hold against the floor.
    auto minimum = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    benchmark::RegisterBenchmark("StatusPolls", BM_StatusPolls, &sim)
        ->Arg(20)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min", minimum)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ConnectionStart", BM_ConnectionStart, &sim)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2)
        ->Repetitions(5)
        ->ComputeStatistics("min", minimum)
        ->ReportAggregatesOnly(true);
    for (auto* task : {&BM_Backup, &BM_Restore})
        benchmark::RegisterBenchmark(task == &BM_Backup ? "Backup" : "Restore", task, &sim)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    long kb = cliInfoPeakKb(sim.link());
    std::printf("rivomatic-cli info peak memory: %ld kB (%.2f MB)\n", kb, kb / 1024.0);
    return 0;
}
