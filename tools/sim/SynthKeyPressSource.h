#pragma once
// Key presses of a synthesized remote for the stand-in receiver: a scripted
// sequence of presses of one protocol, each turned into the capture the
// receiver would measure.
#include <cstdint>
#include "Expected.h"
#include <string>
#include <vector>

#include "KeyPressScript.h"
#include "KeyPressSource.h"
#include "Synth.h"

namespace rivo::sim {

struct SynthSourceOptions {
    std::string protocol;
    std::uint32_t address = 0;
    std::vector<ScriptPart> script = teachInScript();
    int jitter = 0;
    std::uint32_t seed = 1;
};

class SynthKeyPressSource : public KeyPressSource {
public:
    // Fails for an unknown protocol or an empty script.
    static Expected<SynthKeyPressSource> create(const SynthSourceOptions& options);

    // The next press of the script; after the script the person goes on
    // pressing new keys for a while, then stops (no further capture).
    std::optional<Capture> nextCapture() override;

    // Capture the second packet of each press instead of the first, as the
    // receiver does when armed for an NRC17 remote.
    void setSecondPacket(bool on) override { options_.skipPackets = on ? 1 : 0; }

    std::size_t pressesMade() const { return next_; }
    std::size_t pressesPlanned() const { return presses_.size(); }

private:
    SynthKeyPressSource(std::vector<KeyPress> presses, const SynthSourceOptions& o)
        : presses_(std::move(presses)), synth_(o.seed), options_{o.jitter, JitterShape::Stepped, 0} {}

    std::vector<KeyPress> presses_;
    std::size_t next_ = 0;
    FrameSynthesizer synth_;
    CaptureOptions options_;
};

}  // namespace rivo::sim
