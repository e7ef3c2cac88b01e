#pragma once
// Decoders that turn the session's current capture into the fields and the
// code of one protocol entry (usually the newest entry of Protocols). Each
// logs through the session's log sink. The capture and its tables are only
// read: the iTV expansion and the RAW reduction work on a private copy, so
// the same capture can be decoded again with the same result.
#include <cstdint>
#include <string>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Pulse-distance: data in the spaces; honours p.Separator.
void decodePDM(AnalysisState& s, TProtocol& p);
// What decodePDM sets except the code: enough to match the frame against
// the definitions.
void decodePDMShape(const AnalysisState& s, TProtocol& p);
// Pulse-width: data in the pulses.
void decodePWM(AnalysisState& s, TProtocol& p);
// Pulse-width-and-distance: data in pulses and spaces.
void decodePWDM(AnalysisState& s, TProtocol& p);
// iTV: long pulses read as short pulse / space 49 / short pulse, then PDM
// over seven fixed space classes. Never grows the capture beyond 128.
void decodeITV(AnalysisState& s, TProtocol& p);
// RAW: the informative lengths as 3-bit symbols into s.RawFrames[5].
void decodeRAW(AnalysisState& s, TProtocol& p);

// Manchester walk over the session's capture: bitCount bits starting at
// position start, first bit most significant; code is replaced.
void decodeBiPhase1(const AnalysisState& s, int start, int bitCount, std::uint8_t shortPulse,
                    std::uint8_t shortSpace, int firstBit, T6ByteArray& code);
void decodeBiPhase(AnalysisState& s, TProtocol& p);
// RC5, re-packed into the extended RC5 code (7-bit command, 5-bit address)
// with the toggle bit at bit 12.
void decodeRC5(AnalysisState& s, TProtocol& p);
// RC6: Mode from the three mode bits, 16 or 32 data bits.
void decodeRC6(AnalysisState& s, TProtocol& p);
// Sonavis bi-phase; a 19-bit frame is stored as a 27-bit code.
void decodeSonavis(AnalysisState& s, TProtocol& p);
// Bit-serial: bit time = shortest pulse + shortest space.
void decodeSerial(AnalysisState& s, TProtocol& p);
// IMON: bit-serial with 20-tick bit time, at most 32 bits.
void decodeIMON(AnalysisState& s, TProtocol& p);

// "%0.2x.%0.2x..." of the six code bytes, byte 5 first (log form).
std::string codeLogText(const T6ByteArray& code);

}  // namespace rivo::analysis
