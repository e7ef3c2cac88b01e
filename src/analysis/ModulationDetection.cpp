#include "analysis/ModulationDetection.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "analysis/AnalysisRecorder.h"
#include "analysis/Capture.h"
#include "analysis/CodingMatch.h"
#include "analysis/Decoders.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "analysis/ModulationChecks.h"
#include "analysis/ProtocolList.h"

namespace rivo::analysis {
namespace {

constexpr int kSeparatorMinLength = 50;

// A frame whose bits are all equal shows only one pulse and one space
// length; the previous frame's symbol lengths complete the picture.
void enrichFromPreviousFrame(AnalysisState& s) {
    if (s.PulseLengths.size() != 1 || s.SpaceLengths.size() != 1 || s.Protocols.empty()) return;
    int prev = std::clamp(s.ProtocolIndex, 0, static_cast<int>(s.Protocols.size()) - 1);
    const TProtocol previous = s.Protocols[prev];
    for (int k = 0; k < 8; ++k) InsertLengthToTable(s, s.PulseLengths, previous.symbol(k).Pulse);
    for (int k = 0; k < 8; ++k) InsertLengthToTable(s, s.SpaceLengths, previous.symbol(k).Space);
}

// Clusters of lengths the capture holds (not those the previous frame added).
int measuredLengths(const ADecode& table) {
    return static_cast<int>(
        std::count_if(table.begin(), table.end(), [](const TDecode& e) { return !e.Buffer.empty(); }));
}

// Some length of the table occurs more than once: a code repeats its
// symbols; a frame whose every length is another is noise.
bool recurs(const ADecode& table) {
    return std::any_of(table.begin(), table.end(), [](const TDecode& e) { return e.Buffer.size() > 1; });
}

// Lengths that stand alone in a capture: one or two members.
constexpr std::size_t kLoneMembers = 2;

ADecode withoutLoneLengths(const ADecode& table) {
    ADecode kept;
    for (const TDecode& e : table)
        if (e.Buffer.size() > kLoneMembers) kept.push_back(e);
    return kept;
}

// Without the lengths that stand alone, the frame is one of pulse distance
// or pulse width that a listed definition knows, give or take the bit a
// glitch added or a dropout took.
bool damagedListedFrame(AnalysisState& s) {
    ADecode pulses = withoutLoneLengths(s.PulseLengths), spaces = withoutLoneLengths(s.SpaceLengths);
    std::uint8_t modulation = UNKNOWN;
    if (pulses.size() == 1 && spaces.size() > 1) modulation = PDM;
    if (spaces.size() == 1 && pulses.size() > 1) modulation = PWM;
    if (modulation == UNKNOWN) return false;
    // The length a protocol keeps the same (the pulse of pulse distance, the
    // space of pulse width) was damaged once here and once there, not twice
    // alike: a second length that recurs is part of another code.
    const ADecode& constant = modulation == PDM ? s.PulseLengths : s.SpaceLengths;
    if (std::any_of(constant.begin(), constant.end(),
                    [](const TDecode& e) { return e.Buffer.size() > 1 && e.Buffer.size() <= kLoneMembers; }))
        return false;
    AnalysisRecorder* recorder = std::exchange(s.Recorder, nullptr);
    std::swap(s.PulseLengths, pulses);
    std::swap(s.SpaceLengths, spaces);
    TProtocol trial;
    if (modulation == PDM)
        decodePDMShape(s, trial);
    else
        decodePWM(s, trial);
    std::swap(s.PulseLengths, pulses);
    std::swap(s.SpaceLengths, spaces);
    // A blip (a length under half the kept one) splits a symbol in two, a
    // length too long keeps the count: only with a blip may the frame hold
    // one symbol more or less than the definition.
    const int kept = getSortedBitLength(modulation == PDM ? pulses : spaces, 0);
    const bool blip = std::any_of(constant.begin(), constant.end(),
                                  [&](const TDecode& e) { return 2 * e.Laenge < kept; });
    bool listed = false;
    for (const TCoding& c : s.Codings) {
        if (c.Protocol.Modulation != modulation || isCatchAll(c.Protocol)) continue;
        if (c.Protocol.Bits != 0 && std::abs(c.Protocol.Bits - trial.Bits) > (blip ? 1 : 0)) continue;
        TProtocol tmpl = c.Protocol;
        tmpl.Bits = 0;
        if (compareCodingWithTemplate(s, trial, tmpl) > 0) {
            listed = true;
            break;
        }
    }
    s.Recorder = recorder;
    return listed;
}

std::uint8_t signalTolerance(const AnalysisState& s) {
    int spread = std::max(calcEPS(s.PulseLengths), calcEPS(s.SpaceLengths));
    return static_cast<std::uint8_t>((spread + 1) / 2 + 1);
}

void adoptSignalTolerance(AnalysisState& s, TProtocol& p) {
    p.EPS = signalTolerance(s);
    if (p.EPS > s.Tolerance) s.Tolerance = p.EPS;
    s.log([&] { return "Fehler-Toleranzwert wurde berechnet: " + std::to_string(s.Tolerance); });
}

int scoreOf(const AnalysisState& s, const TProtocol& p) {
    if (isUnlistedCoding(s, p.Coding)) return 0;
    return compareCodingWithTemplate(s, p, s.Codings[static_cast<std::size_t>(getCodingIndex(s, p.Coding))].Protocol);
}

// The bit-serial reading names a protocol whose pulse-distance block (of
// the same name) does not fit the pulse-distance reading of the frame: the
// bit count merely happened to match, and the frame is another protocol.
bool pulseDistanceTwinMisses(const AnalysisState& s, const TProtocol& serial, const TProtocol& pulseDistance) {
    const std::string name = codingName(s, serial.Coding);
    bool twin = false;
    for (const TCoding& c : s.Codings) {
        if (c.Protocol.Modulation != PDM || c.Protocolname != name) continue;
        twin = true;
        if (compareCodingWithTemplate(s, pulseDistance, c.Protocol) > 0) return false;
    }
    return twin;
}

// A pulse-distance frame whose long space is the short one plus a bit time
// also reads as a bit-serial frame. It is taken as pulse distance (and so
// are the later frames of the remote) when a definition knows it that way
// and no bit-serial one does, or one with a separator (which a bit-serial
// definition cannot tell), or the pulse-distance definition fits clearly
// better (by two points or more: it checks more of the frame), or the
// protocol the bit-serial reading names does not fit it as pulse distance.
void preferKnownPulseDistance(AnalysisState& s, TProtocol& entry) {
    TProtocol alt = entry;
    decodePDMShape(s, alt);
    // Only a trial: the recorder keeps the bit-serial frame's matching.
    AnalysisRecorder* recorder = std::exchange(s.Recorder, nullptr);
    alt.Coding = calcCoding(s, alt);
    const bool keep = isUnlistedCoding(s, alt.Coding) ||
                      (!isUnlistedCoding(s, entry.Coding) && entry.Separator == 0 &&
                       !pulseDistanceTwinMisses(s, entry, alt) && scoreOf(s, alt) < scoreOf(s, entry) + 2);
    s.Recorder = recorder;
    if (keep) return;
    if (recorder) recorder->beginDecode(storedLength(s));
    decodePDM(s, alt);
    s.log("Als Pulse Distance Modulation dekodiert: passendes Coding gefunden");
    entry = alt;
    s.PulseDistanceSeen = true;
}

}  // namespace

namespace {

// The previous frame read this length as a data space (and had no separator
// of its length): a long space that occurs once is then a symbol of a frame
// with few of them, such as a pulse-distance code whose one bit lasts 3 ms
// in a key with a single one bit.
bool dataSpaceOfPreviousFrame(const AnalysisState& s, int length) {
    if (s.Protocols.empty()) return false;
    const int prev = std::clamp(s.ProtocolIndex, 0, static_cast<int>(s.Protocols.size()) - 1);
    const TProtocol& previous = s.Protocols[static_cast<std::size_t>(prev)];
    if (previous.Separator != 0 && compareBitLength(s, length, previous.Separator)) return false;
    for (int k = 0; k < 8; ++k) {
        const int space = previous.symbol(k).Space;
        if (space > kSeparatorMinLength && compareBitLength(s, length, space)) return true;
    }
    return false;
}

}  // namespace

std::uint8_t removeSeparator(AnalysisState& s) {
    std::uint8_t separator = 0;
    auto& spaces = s.SpaceLengths;
    for (auto it = spaces.begin(); it != spaces.end();) {
        if (it->Buffer.size() == 1 && it->Laenge > kSeparatorMinLength && !dataSpaceOfPreviousFrame(s, it->Laenge)) {
            separator = it->Laenge;
            it = spaces.erase(it);
        } else {
            ++it;
        }
    }
    return separator;
}

std::uint8_t classifyModulation(AnalysisState& s) {
    const std::size_t pulses = s.PulseLengths.size(), spaces = s.SpaceLengths.size();
    if (s.RawMode) return RAW;
    if (checkITV(s)) return ITV;
    if (pulses == 1 && spaces > 1) {
        if (s.SerialLearned) return SERIAL;
        // Once a frame was taken as pulse distance, later frames of this
        // shape are too, even when they would pass as bit-serial. A frame
        // the capture does not hold to its end cannot show that it lasts as
        // long as the others; read bit-serially, its code would keep bits
        // the keys share.
        if (!s.PulseDistanceSeen && !s.FrameBeyondCapture && checkSerial(s)) return SERIAL;
        s.PulseDistanceSeen = true;
        return PDM;
    }
    if (pulses > 1 && spaces == 1) return PWM;
    const bool bothVary = measuredLengths(s.PulseLengths) > 1 && measuredLengths(s.SpaceLengths) > 1 &&
                          recurs(s.PulseLengths) && recurs(s.SpaceLengths);
    if (s.PulseWidthDistanceSeen && bothVary) return PWDM;
    if (checkRC6(s)) return RC6;
    if (checkRC5(s)) return RC5;
    if (checkSonavis(s)) {
        s.SonavisMode = true;
        return SONAVIS;
    }
    if (checkBiPhase(s)) return BIPHASE;
    // Pulse width whose spaces fill each bit up to a constant period.
    if (checkConstantPeriod(s)) return PWM;
    if (checkIMON(s)) return IMON;
    // Pulses and spaces both carry data in lengths of their own (an on/off
    // signal with a unit of some ticks, for instance): every pulse and every
    // space is a symbol. Not so a frame of a listed protocol that a damaged
    // length or two gave a second pulse or space length.
    // A frame that reads as Manchester but missed the bi-phase test by its
    // lengths is a damaged bi-phase frame, not an on/off code.
    const bool manchester = pulses == 2 && spaces == 2 && readsAsManchester(s);
    if (bothVary && !manchester && !damagedListedFrame(s)) {
        s.PulseWidthDistanceSeen = true;
        return PWDM;
    }
    return UNKNOWN;
}

void searchCodingWithTolerance(AnalysisState& s, TProtocol& p) {
    const std::uint8_t saved = s.Tolerance;
    while (isUnlistedCoding(s, p.Coding)) {
        s.log("Es konnte kein passendes Coding gefunden werden.");
        int d = std::min(p.One.Pulse - p.Zero.Pulse, p.One.Space - p.Zero.Space);
        int limit = d / 2 - 2;
        if (limit <= s.Tolerance) {
            s.log("max. Wert für die Fehler-Toleranz erreicht. Suche nach passendem Coding wird abgebrochen.");
            s.Tolerance = saved;
            return;
        }
        s.Tolerance = static_cast<std::uint8_t>(s.Tolerance + 1);
        s.log([&] { return "Error-Toleranz wird auf " + std::to_string(s.Tolerance) +
              " erhöht und erneut nach passendem Coding gesucht."; });
        p.Coding = calcCoding(s, p);
    }
}

bool decodeProtocol(AnalysisState& s) {
    s.log("Starte Erkennung der verwendeten Modulation...");
    std::uint8_t separator = 0;
    if (!s.RawMode) {
        separator = removeSeparator(s);
        if (separator != 0) s.log([&] { return "Separator-Bit gefunden, Länge: " + std::to_string(separator); });
    }
    enrichFromPreviousFrame(s);

    // The frame's shape is judged with the tolerance its own jitter needs
    // (a frame that is not recognised leaves the tolerance as it was).
    const std::uint8_t before = s.Tolerance;
    const int indexBefore = s.ProtocolIndex;
    const bool pulseDistanceBefore = s.PulseDistanceSeen;
    s.Tolerance = std::max(s.Tolerance, signalTolerance(s));
    std::uint8_t modulation = classifyModulation(s);
    if (modulation == UNKNOWN) {
        if (s.Recorder) s.Recorder->modulationUnknown(s);
        s.Tolerance = before;
        s.log("!!!--- Modulation konte nicht erkannt werden! ---!!!");
        return false;
    }
    s.ProtocolIndex = ProtocolsAddItem(s);
    TProtocol& p = s.Protocols[s.ProtocolIndex];
    p.Modulation = modulation;
    if (modulation == PDM || modulation == SERIAL) p.Separator = separator;
    s.log([&] { return std::string("Modulation wurde erkannt: ") + modulationName(modulation); });

    adoptSignalTolerance(s, p);
    decodeCode(s);
    // decodeCode works on the entry in place; the list is not resized there.
    TProtocol& entry = s.Protocols[s.ProtocolIndex];
    if (s.NRC17State > 1) entry.NRC17 = 1;
    if (s.SonavisMode) entry.NRC17 = 2;
    if (checkRC6_Mode7(s, entry)) {
        entry.Modulation = RC6;
        entry.Mode = 7;
    }
    entry.Coding = calcCoding(s, entry);
    searchCodingWithTolerance(s, entry);
    if (entry.Modulation == SERIAL && !s.SerialLearned) preferKnownPulseDistance(s, entry);
    if (s.Recorder) s.Recorder->codingResult(s, entry, !isUnlistedCoding(s, entry.Coding));
    if (isUnlistedCoding(s, entry.Coding) && strayLengthOfListedProtocol(s, entry)) {
        // A known protocol with a length the receiver got wrong: its code
        // would be wrong, so the frame is not taken at all.
        ProtocolsDelItem(s, s.ProtocolIndex);
        s.ProtocolIndex = indexBefore;
        s.PulseDistanceSeen = pulseDistanceBefore;
        s.Tolerance = before;
        s.log("!!!--- Eine Länge passt zu keiner Symbollänge des Protokolls ---!!!");
        if (s.Recorder) s.Recorder->frameRefused();
        return false;
    }
    entry.EPS = s.Tolerance;
    if (s.RawMode && s.ProtocolIndex < 5) s.RawFrames[s.ProtocolIndex] = s.RawFrames[5];
    return true;
}

bool decodeCode(AnalysisState& s) {
    if (s.Protocols.empty()) return true;
    s.ProtocolIndex = std::clamp(s.ProtocolIndex, 0, static_cast<int>(s.Protocols.size()) - 1);
    TProtocol& p = s.Protocols[s.ProtocolIndex];
    s.log([&] { return std::string("Starte Dekodierung des Codes unter Verwendung der Modulation ") +
          modulationName(p.Modulation); });
    if (s.Recorder) s.Recorder->beginDecode(storedLength(s));
    switch (p.Modulation) {
        case PDM: decodePDM(s, p); break;
        case PWM: decodePWM(s, p); break;
        case BIPHASE: decodeBiPhase(s, p); break;
        case PWDM: decodePWDM(s, p); break;
        case RC5: decodeRC5(s, p); break;
        case RC6: decodeRC6(s, p); break;
        case SERIAL: decodeSerial(s, p); break;
        case IMON: decodeIMON(s, p); break;
        case ITV: decodeITV(s, p); break;
        case RAW: decodeRAW(s, p); break;
        case SONAVIS: decodeSonavis(s, p); break;
        default: break;
    }
    return true;
}

}  // namespace rivo::analysis
