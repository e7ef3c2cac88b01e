#include "SynthKeyPressSource.h"

namespace rivo::sim {

namespace {
// New keys pressed after the script, before the person stops.
constexpr int kPressesAfterScript = 200;
}  // namespace

Expected<SynthKeyPressSource> SynthKeyPressSource::create(const SynthSourceOptions& options) {
    if (options.script.empty()) return Unexpected("empty key-press script");
    std::vector<ScriptPart> parts = options.script;
    parts.push_back({kPressesAfterScript, false});
    auto presses = scriptKeyPresses(options.protocol, options.address, parts);
    if (!presses) return Unexpected(presses.error());
    return SynthKeyPressSource(std::move(*presses), options);
}

std::optional<Capture> SynthKeyPressSource::nextCapture() {
    while (next_ < presses_.size()) {
        auto frame = synth_.capture(presses_[next_++], options_);
        // A press without the packet asked for gives the receiver nothing.
        if (frame && !frame->ticks.empty()) return frame->ticks;
    }
    return std::nullopt;
}

}  // namespace rivo::sim
