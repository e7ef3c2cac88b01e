// rivomatic-sim: a stand-in Rivomatic USB receiver on a pseudo-terminal.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "KeyPressSource.h"
#include "Receiver.h"
#include "SimLoop.h"
#include "SimState.h"
#include "Synth.h"
#include "SynthKeyPressSource.h"
#include "app/ProgramVersion.h"
#include "util/Codec1252.h"

using namespace rivo::sim;

namespace {

constexpr const char* kDescription =
    "A stand-in Rivomatic USB receiver on a pseudo-terminal. Prints \"ready PATH\" once PATH leads to it.\n"
    "\n"
    "Identity: --hardware, --firmware, --edition, --name and --blank set up a new device when the state file\n"
    "does not exist yet. With an existing state file the stored device is used as it is, except that\n"
    "--hardware, --firmware, --edition and --name, when given, replace the stored values (and are saved);\n"
    "--blank never erases an existing memory.\n"
    "\n"
    "Control socket: one line per connection, one reply line (\"ok\", a value or \"error <why>\"):\n"
    "  unplug | replug | silent on|off | foreign on|off|ok|vc | drop-ok | drop-block-ok on|off | corrupt | bootloader | normal\n"
    "  fault-at N unplug|silent|drop-reply|corrupt [NAME] | fault-at off | history\n"
    "  state | eeprom | capture T1,T2,... | keycode HEX12 | input BITS | hardware N | firmware N | edition N";

// Prints the reason to standard error with the program name in front and returns 1, so that `main`
// can return the call directly as its exit status.
int fail(const std::string& why) {
    std::fprintf(stderr, "rivomatic-sim: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kDescription, "rivomatic-sim");
    LoopOptions loop;
    Identity identity;
    // These locals start from the values of a default `Identity`, so options left out keep those
    // defaults when the identity is assembled after parsing.
    std::string name = identity.name;
    bool blank = false;
    std::string capturesFile, codesFile;
    // Plain ints rather than bytes, so that `CLI::Range(0, 255)` can reject values such as 300
    // before they are narrowed to `std::uint8_t` below.
    int hardware = identity.hardware, firmware = identity.firmware, edition = identity.edition;

    app.set_version_flag("--version", rivo::app::versionLine("rivomatic-sim"), "print the version and exit");
    app.add_option("--link", loop.linkPath, "path of the link to the port (replaces a stale link)")->required();
    app.add_option("--state", loop.statePath, "state file (JSON); without it nothing is kept");
    // The option pointers are kept so that `count()` can later tell an option the user gave from a
    // default, which decides what overrides a loaded state file.
    auto* hwOpt = app.add_option("--hardware", hardware, "hardware version byte (default 18 = 1.2)")
                      ->check(CLI::Range(0, 255));
    auto* fwOpt = app.add_option("--firmware", firmware, "firmware version byte (default 33 = 2.1)")
                      ->check(CLI::Range(0, 255));
    auto* edOpt = app.add_option("--edition", edition, "edition byte (default 1 = Expert)")->check(CLI::Range(0, 255));
    auto* nameOpt = app.add_option("--name", name, "device name (default \"Rivomatic USB\")");
    app.add_flag("--blank", blank, "start with a configuration memory of all 0xFF");
    app.add_option("--control", loop.controlPath, "Unix socket for control commands");
    app.add_flag("--wire-speed", loop.wireSpeed, "every byte takes as long as at 9600 baud");
    // With TakeLast, a repeated option keeps its last value instead of failing the parse.
    app.add_option("--reply-delay-ms", loop.replyDelayMs,
                   "processing time before each reply or acknowledgement, fixed part in ms (default 0)")
        ->check(CLI::Range(0.0, 200.0))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--reply-jitter-ms", loop.replyJitterMs,
                   "processing time, random part: evenly 0 to this many ms, drawn with --seed (default 0)")
        ->check(CLI::Range(0.0, 200.0))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The flag is applied only after parsing, so it overrides `--wire-speed` and both delay
    // options wherever they appear on the command line.
    bool fullSpeed = false;
    app.add_flag("--full-speed", fullSpeed,
                 "no line speed and no processing time, whatever --wire-speed and the reply delays say");
    app.add_option("--captures", capturesFile, "key presses to replay: one per line, tick values")
        ->check(CLI::ExistingFile);
    app.add_option("--codes", codesFile, "key codes to replay: one per line, 12 hex digits")->check(CLI::ExistingFile);
    SynthSourceOptions synth;
    std::string script = "6d,6s,25d";
    std::string protocolList;
    // One comma-separated list serves both the `--protocol` help text and the error shown when an
    // unknown protocol is named.
    for (const auto& n : synthProtocols()) protocolList += (protocolList.empty() ? "" : ", ") + n;
    app.add_option("--protocol", synth.protocol,
                   "synthesize key presses of this remote protocol after the replayed ones (" + protocolList + ")");
    app.add_option("--address", synth.address, "device address of the synthesized remote (default 0)");
    app.add_option("--jitter", synth.jitter, "receiver jitter of synthesized presses, +-ticks (default 0)")
        ->check(CLI::Range(0, 5));
    app.add_option("--seed", synth.seed, "seed of the random parts: receiver jitter, reply delays (default 1)")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--script", script,
                   "presses of the synthesized remote: count + d (different keys) or s (one key), "
                   "comma-separated (default 6d,6s,25d)");
    // On a parse error, `--help` or `--version`, this macro returns from `main` with CLI11's exit
    // code, so nothing below runs.
    CLI11_PARSE(app, argc, argv);
    // A single seed drives both the synthesized receiver jitter and the reply delays, so one
    // `--seed` reproduces both.
    loop.seed = static_cast<unsigned>(synth.seed);
    if (fullSpeed) {
        loop.wireSpeed = false;
        loop.replyDelayMs = loop.replyJitterMs = 0;
    }

    // An empty result means the name has a character that Windows-1252 cannot hold; since that
    // encoding uses one byte per character, the 254 limit counts bytes.
    auto deviceName = rivo::util::toCp1252(name);
    if (!deviceName || deviceName->size() > 254) return fail("--name must be at most 254 Windows-1252 characters");
    identity = {static_cast<std::uint8_t>(hardware), static_cast<std::uint8_t>(firmware),
                static_cast<std::uint8_t>(edition), *deviceName};

    // The current time is used only when a new state is created.
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    SimState state;
    // A state file that exists is loaded, and only the identity options actually given replace its
    // stored values; `--blank` has no effect here, and without `--state` a new state is always
    // built.
    if (!loop.statePath.empty() && std::filesystem::exists(loop.statePath)) {
        auto loaded = loadState(loop.statePath);
        if (!loaded) return fail(loaded.error() + " (remove it to start afresh)");
        state = std::move(*loaded);
        if (hwOpt->count()) state.identity.hardware = identity.hardware;
        if (fwOpt->count()) state.identity.firmware = identity.firmware;
        if (edOpt->count()) state.identity.edition = identity.edition;
        if (nameOpt->count()) state.identity.name = identity.name;
    } else {
        state = SimState::fresh(identity, blank, now);
    }

    // Captures are pushed into the queue before key codes.
    ReplayQueue queue;
    if (!capturesFile.empty()) {
        auto captures = loadCaptureFile(capturesFile);
        if (!captures) return fail(captures.error());
        for (auto& c : *captures) queue.pushCapture(std::move(c));
    }
    if (!codesFile.empty()) {
        auto codes = loadKeyCodeFile(codesFile);
        if (!codes) return fail(codes.error());
        for (const auto& k : *codes) queue.pushKeyCode(k);
    }

    std::optional<SynthKeyPressSource> synthSource;
    // The script is parsed only when `--protocol` is given, so a malformed `--script` without
    // `--protocol` goes unnoticed.
    if (!synth.protocol.empty()) {
        auto parts = parseScript(script);
        if (!parts) return fail("--script: " + parts.error());
        synth.script = *parts;
        auto source = SynthKeyPressSource::create(synth);
        if (!source) return fail("--protocol: " + source.error() + " (known: " + protocolList + ")");
        synthSource = std::move(*source);
    }

    Receiver rx(state, queue);
    // `synthSource` is declared before `rx`, so it is destroyed after it and the raw pointer stays
    // valid for the receiver's lifetime.
    if (synthSource) rx.setExtraSource(&*synthSource);
    SimLoop simLoop(loop, rx);
    // "ready PATH" is printed only after `start` succeeds. The flush matters because stdout is
    // fully buffered when it is a pipe, and a waiting reader would otherwise not see the line.
    if (auto started = simLoop.start(); !started) return fail(started.error());
    std::printf("ready %s\n", loop.linkPath.c_str());
    std::fflush(stdout);
    // The loop's return value becomes the process exit status.
    return simLoop.run();
}
