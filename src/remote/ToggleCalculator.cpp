#include "remote/ToggleCalculator.h"

#include "actions/KeyCode.h"
#include "analysis/CodeBits.h"
#include "remote/ProblemKey.h"
#include "util/Text.h"

namespace rivo::remote {

using namespace analysis;

namespace {

// Teach-in's toggle-bit phase over the codes in the order given.
std::uint8_t toggleOfRun(const std::vector<T6ByteArray>& codes) {
    std::optional<std::uint8_t> run;
    for (std::size_t i = 1; i < codes.size(); ++i) {
        const std::uint8_t t = continueToggleBit(codes[i - 1], codes[i], run);
        if (t == 255) return 255;
        run = t;
    }
    return run.value_or(0);
}

}  // namespace

ToggleCalculation calculateToggle(const std::vector<T6ByteArray>& codes, const TProtocol& protocol) {
    ToggleCalculation c;
    c.codes = codes;
    if (codes.empty()) return c;
    for (int p = 0; p < kCodeBits; ++p)
        for (const auto& code : codes)
            if (codeBit(code, p) != codeBit(codes.front(), p)) {
                c.differingBits.push_back(p);
                break;
            }

    c.toggleBit = toggleOfRun(codes);
    c.usedToggleBit = (c.toggleBit != 0 && c.toggleBit != 255) ? c.toggleBit : protocol.ToggleBit;

    TProtocol current = protocol;
    current.ToggleBit = c.usedToggleBit;
    AProtocol frames(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) frames[i].Code = codes[i];
    c.systemMask = calcSystemMask(frames, current);

    current.Code = codes.front();
    current.Mask = c.systemMask;
    calcSystemCode(current);
    c.systemCode = current.System;

    for (const auto& code : codes) c.reported.push_back(reportedCode(code, c.usedToggleBit));
    c.oneReportedCode = true;
    for (const auto& r : c.reported) c.oneReportedCode = c.oneReportedCode && r == c.reported.front();
    return c;
}

ParsedCodes parseToggleCodes(const std::vector<std::string>& texts) {
    ParsedCodes out;
    for (const auto& raw : texts) {
        const std::string text = util::trim(raw);
        if (text.empty()) continue;
        if (!actions::validateFullCodeText(text)) {
            out.error = "\"" + text + "\" ist kein gültiger Code: ein Code besteht aus 12 Hex-Zeichen (0-9, A-F).";
            return out;
        }
        out.codes.push_back(*actions::codeFromText(text));
    }
    if (out.codes.size() < 2)
        out.error = "Geben Sie mindestens zwei Codes derselben Taste ein, je einen pro Zeile.";
    return out;
}

std::string bitListText(const std::vector<int>& bits) {
    if (bits.empty()) return "keine";
    std::string out = bits.size() == 1 ? "Bit " : "Bits ";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0) out += i + 1 == bits.size() ? " und " : ", ";
        out += std::to_string(bits[i]);
    }
    return out;
}

std::vector<std::string> toggleReportLines(const ToggleCalculation& c) {
    std::vector<std::string> lines;
    lines.push_back("Unterschiedliche Bits: " + bitListText(c.differingBits));
    if (c.toggleBit == 255)
        lines.push_back("ToggleBit: nicht eindeutig (die Codes unterscheiden sich nicht immer im selben einen Bit)");
    else if (c.toggleBit == 0)
        lines.push_back("ToggleBit: keines (die Codes unterscheiden sich in keinem Bit, das als ToggleBit dienen kann)");
    else
        lines.push_back("ToggleBit: Bit " + std::to_string(c.toggleBit));
    if (c.usedToggleBit != c.toggleBit)
        lines.push_back(c.usedToggleBit == 0 ? std::string("Das Profil verwendet kein ToggleBit.")
                                             : "Das Profil verwendet Bit " + std::to_string(c.usedToggleBit) +
                                                   " als ToggleBit.");
    lines.push_back("System-Maske: " + util::codeText(c.systemMask));
    lines.push_back("System-Code: " + util::codeText(c.systemCode));
    lines.push_back("Codes, wie das Gerät sie meldet:");
    for (std::size_t i = 0; i < c.codes.size(); ++i)
        lines.push_back("  " + util::codeText(c.codes[i]) + " -> " + util::codeText(c.reported[i]));
    lines.push_back(c.oneReportedCode ? "Das Gerät meldet für diese Taste immer denselben Code."
                                      : "Das Gerät meldet für diese Taste verschiedene Codes.");
    return lines;
}

}  // namespace rivo::remote
