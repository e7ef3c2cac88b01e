#pragma once
// The state one remote session's analysis works on: the capture and its
// length tables, the decoded frames, the known codings, the tolerance and the
// teach-in flags the steps hand to each other. One object per session, passed
// by reference; nothing here is global.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/Protocol.h"

namespace rivo::analysis {

class AnalysisRecorder;

// One cluster of equal lengths: its representative length (rounded mean of
// the members, 0 for the empty placeholder) and every member in arrival order.
struct TDecode {
    std::uint8_t Laenge = 0;
    TByteArray Buffer;
    bool operator==(const TDecode&) const = default;
};
using ADecode = std::vector<TDecode>;

// Number of lengths the capture buffer stores; the device may announce more.
constexpr int kStoredLengths = 128;

// The capture and the four length tables built from it. Decoders that rewrite
// a capture (iTV expansion, RAW reduction) work on a copy of this part so the
// session's capture stays as received and can be decoded again.
struct CaptureTables {
    T128ByteArray IR_Buffer{};
    // Lengths announced by the device (up to 254); only the first 128 are
    // stored, positions at or beyond 128 read as 0.
    int IR_BufferLength = 0;
    ADecode HeaderPulseLengths{TDecode{}};
    ADecode HeaderSpaceLengths{TDecode{}};
    ADecode PulseLengths{TDecode{}};
    ADecode SpaceLengths{TDecode{}};
};

// Receives the teach-in log lines the analysis produces (without time stamp;
// the writer of the log file adds it).
class AnalysisLog {
public:
    virtual ~AnalysisLog() = default;
    virtual void line(const std::string& text) = 0;
};

struct AnalysisState : CaptureTables {
    // Decoded frames of the current teach-in phase; ProtocolIndex is the
    // newest entry.
    AProtocol Protocols;
    int ProtocolIndex = 0;

    // Definitions read from protocols.def, in file order.
    std::vector<TCoding> Codings;
    TProtocol CurrentProtocol;

    // Length tolerance in ticks for every comparison of the analysis.
    std::uint8_t Tolerance = 2;

    // Teach-in flags shared between the driver and the analysis.
    bool RawMode = false;
    std::uint8_t NRC17State = 0;
    bool SonavisMode = false;
    bool PulseDistanceSeen = false;
    int SerialFrameLength = 0;
    // The learned protocol reads frames of one pulse length bit-serially:
    // after protocol detection, frames of that shape are read so too,
    // whatever their length (set with PulseDistanceSeen for a learned
    // pulse-distance protocol when the toggle-bit and system-mask phases
    // start).
    bool SerialLearned = false;
    // A frame of this run was taken as pulse width and distance: later frames
    // whose pulses and spaces both vary are too, even those that would also
    // read as Manchester (an on/off code can, by chance).
    bool PulseWidthDistanceSeen = false;
    // The frame just analysed runs on past the lengths the capture stores:
    // what the analysis read of it is its beginning only.
    bool FrameBeyondCapture = false;
    // Positions of the capture before the frame just analysed (a glitch the
    // receiver caught before the first mark); the analysis reads the frame
    // moved down by as many.
    int FrameStart = 0;
    // Positions of the analysed frame (ascending) whose length the analysis
    // joined from three received ones: a glitch and the lengths beside it.
    std::vector<int> JoinedGlitches;

    // RAW-mode bit images: 0..4 the first five frames of a run, 5 the
    // working image of the current frame.
    std::array<T32ByteArray, 6> RawFrames{};

    // Firmware version of the connected device; decides the repeat defaults
    // of a cleared protocol record.
    std::uint8_t FirmwareVersion = 0;

    // Where log lines go; nullptr drops them.
    AnalysisLog* Log = nullptr;

    // Where the analysis writes down what it decides about the capture;
    // nullptr (the usual case) records nothing.
    AnalysisRecorder* Recorder = nullptr;

    // A fixed text.
    void log(const char* text) const {
        if (Log) Log->line(text);
    }
    // A text put together from the state: built only for an attached log,
    // since the analysis runs for every key press (and every fuzz input).
    template <class Build, class = std::enable_if_t<std::is_invocable_r_v<std::string, Build>>>
    void log(Build&& build) const {
        if (Log) Log->line(build());
    }
};

}  // namespace rivo::analysis
