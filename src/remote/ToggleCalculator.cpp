/*
 * Takes several codes of one key and works out the bits in which they differ, the toggle bit and
 * system mask teach-in would derive from them, and, when a stored profile is given, the system
 * code and the code the receiver reports for each. parseToggleCodes turns typed lines into codes
 * first, and toggleReportLines renders a ToggleCalculation as German text lines. The report
 * functions only read the struct, and the fields from profileKnown on are filled only when a
 * profile was passed.
 */
#include "remote/ToggleCalculator.h"

#include <algorithm>

#include "actions/KeyCode.h"
#include "analysis/CodeBits.h"
#include "remote/ReportedCode.h"
#include "util/Text.h"

namespace rivo::remote {

using namespace analysis;

namespace {

// Teach-in's toggle-bit phase over the codes in the order given.
std::uint8_t toggleOfRun(const std::vector<T6ByteArray>& codes) {
    // Empty until the first pair has been checked. Each pair gets the phase reached so far, so a
    // bit found on one pair must still hold on the next.
    std::optional<std::uint8_t> run;
    // Fewer than two codes give no pair at all, and the result is then 0.
    for (std::size_t i = 1; i < codes.size(); ++i) {
        const std::uint8_t t = continueToggleBit(codes[i - 1], codes[i], run);
        // A single pair that breaks the pattern decides for the whole run.
        if (t == 255) return 255;
        run = t;
    }
    return run.value_or(0);
}

}  // namespace

ToggleCalculation calculateToggle(const std::vector<T6ByteArray>& codes, const std::optional<TProtocol>& stored) {
    ToggleCalculation c;
    c.codes = codes;
    // With no codes, every field keeps its default, profileKnown included.
    if (codes.empty()) return c;
    // A bit counts as differing as soon as one code disagrees with the first. The break keeps it
    // from being added twice, and the outer loop keeps the list ascending. Example: three codes
    // that are equal except bit 5 in the second give {5}.
    for (int p = 0; p < kCodeBits; ++p)
        for (const auto& code : codes)
            if (codeBit(code, p) != codeBit(codes.front(), p)) {
                c.differingBits.push_back(p);
                break;
            }

    c.toggleBit = toggleOfRun(codes);
    AProtocol frames(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) frames[i].Code = codes[i];
    TProtocol found;
    // 255 is not a bit position, so the mask is then computed as for no toggle bit.
    found.ToggleBit = c.toggleBit == 255 ? 0 : c.toggleBit;
    c.systemMask = calcSystemMask(frames, found);

    if (!stored) return c;
    c.profileKnown = true;
    c.storedToggleBit = stored->ToggleBit;
    c.storedMask = stored->Mask;
    TProtocol current = *stored;
    // The system code is taken from the first code only, with the stored mask and toggle bit, and
    // is read back from current.System after the call.
    current.Code = codes.front();
    calcSystemCode(current);
    c.systemCode = current.System;
    // reported gets one entry per code, in the same order, which the report pairs by index.
    for (const auto& code : codes) c.reported.push_back(reportedCode(code, c.storedToggleBit));
    // This is also true for a single code.
    c.oneReportedCode = std::all_of(c.reported.begin(), c.reported.end(),
                                    [&](const auto& r) { return r == c.reported.front(); });
    return c;
}

ParsedCodes parseToggleCodes(const std::vector<std::string>& texts) {
    ParsedCodes out;
    for (const auto& raw : texts) {
        const std::string text = util::trim(raw);
        // Blank lines are skipped, not refused.
        if (text.empty()) continue;
        // Each line is validated before codeFromText, so the dereference below always sees a
        // value. The first bad line ends parsing, and the codes read so far stay in out.codes.
        if (!actions::validateFullCodeText(text)) {
            out.error = "\"" + text + "\" ist kein gültiger Code: ein Code besteht aus 12 Hex-Zeichen (0-9, A-F).";
            return out;
        }
        out.codes.push_back(*actions::codeFromText(text));
    }
    // The error is set even when one code was read, because a single code cannot show a differing
    // bit.
    if (out.codes.size() < 2)
        out.error = "Geben Sie mindestens zwei Codes derselben Taste ein, je einen pro Zeile.";
    return out;
}

std::string bitListText(const std::vector<int>& bits) {
    if (bits.empty()) return "keine";
    // Trace for {3, 12, 15}: "Bits 3"; at i=1, i+1 is 2 and not 3, so ", 12" follows; at i=2, i+1
    // equals the size, so " und 15" follows.
    std::string out = bits.size() == 1 ? "Bit " : "Bits ";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0) out += i + 1 == bits.size() ? " und " : ", ";
        out += std::to_string(bits[i]);
    }
    return out;
}

namespace {

// Used for the stored bit, where 0 means no toggle bit.
std::string toggleText(std::uint8_t bit) { return bit == 0 ? std::string("keines") : "Bit " + std::to_string(bit); }

std::string foundToggleText(std::uint8_t bit) {
    // 255 and 0 are the markers from ToggleCalculation::toggleBit, not bit positions.
    if (bit == 255) return "nicht eindeutig (die Codes unterscheiden sich nicht immer im selben einen Bit)";
    if (bit == 0) return "keines (die Codes unterscheiden sich in keinem Bit, das als ToggleBit dienen kann)";
    return "Bit " + std::to_string(bit);
}

}  // namespace

std::vector<std::string> toggleReportLines(const ToggleCalculation& c) {
    std::vector<std::string> lines;
    // The first three lines are shown in every case; the rest needs the stored profile.
    lines.push_back("Unterschiedliche Bits: " + bitListText(c.differingBits));
    lines.push_back("ToggleBit aus den Codes: " + foundToggleText(c.toggleBit));
    lines.push_back("System-Maske aus den Codes: " + util::codeText(c.systemMask));
    if (!c.profileKnown) {
        lines.push_back("Ohne Gerät und ohne Profildatei ist nicht bekannt, mit welchem ToggleBit und welcher "
                        "System-Maske das Gerät arbeitet: ob es für diese Taste einen oder mehrere Codes meldet, "
                        "lässt sich nicht sagen.");
        return lines;
    }
    lines.push_back("Gespeichertes Profil: ToggleBit " + toggleText(c.storedToggleBit) + ", System-Maske " +
                    util::codeText(c.storedMask));
    std::string uses = "Das Gerät verwendet das gespeicherte ToggleBit (" + toggleText(c.storedToggleBit) + ")";
    // The bit found in the codes is named only when it is a single bit that differs from the
    // stored one.
    if (c.toggleBit != 0 && c.toggleBit != 255 && c.toggleBit != c.storedToggleBit)
        uses += ", nicht das aus den Codes (Bit " + std::to_string(c.toggleBit) + ")";
    lines.push_back(uses + ".");
    lines.push_back("System-Code: " + util::codeText(c.systemCode));
    lines.push_back("Codes, wie das Gerät sie meldet:");
    // reported has the same size as codes whenever profileKnown is set.
    for (std::size_t i = 0; i < c.codes.size(); ++i)
        lines.push_back("  " + util::codeText(c.codes[i]) + " -> " + util::codeText(c.reported[i]));
    lines.push_back(c.oneReportedCode ? "Das Gerät meldet für diese Taste immer denselben Code."
                                      : "Das Gerät meldet für diese Taste verschiedene Codes.");
    // The found bit is suggested only when the stored one leaves several reported codes.
    if (!c.oneReportedCode && c.toggleBit != 0 && c.toggleBit != 255 && c.toggleBit != c.storedToggleBit)
        lines.push_back("Mit Bit " + std::to_string(c.toggleBit) +
                        " als ToggleBit im Profil meldete das Gerät für diese Taste einen Code.");
    return lines;
}

}  // namespace rivo::remote
