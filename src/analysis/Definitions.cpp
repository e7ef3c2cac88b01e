/*
 * Fills s.Codings from the text of a definitions file, one entry per block between "[Protocol
 * Begin]" and "[Protocol End]". A begin line clears the entry at the running index n, and an end
 * line stores the block's mask and advances n, so n counts closed blocks. The key=value lines in
 * between set the name, the modulation, the mask or one byte field. A malformed number stops the
 * reading at once. The file variant first checks that the file exists and reads it within a size
 * limit.
 */
#include "analysis/Definitions.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "analysis/ProtocolList.h"
#include "util/FileRead.h"
#include "util/Text.h"

namespace rivo::analysis {

namespace {

// The definitions shipped have some 20 KB.
constexpr util::FileLimit kDefinitionsFileLimit{4u << 20, "eine Protokoll-Definitionsdatei"};

// A 32-bit signed decimal as the definitions write it; blanks around it are allowed.
std::optional<std::int32_t> parseDecimal(const std::string& text) {
    // from_chars accepts no '+', so one is skipped here. The whole trimmed text must be used up: "
    // +12 " gives 12, while "12x", "" or a value beyond 32 bits give nothing.
    const std::string t = util::trim(text);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(b, e, v, 10);
    if (ec != std::errc{} || end != e || b == e) return std::nullopt;
    return v;
}

// A 32-bit hexadecimal without prefix (the mask).
std::optional<std::uint32_t> parseHex(const std::string& text) {
    // No prefix is accepted, so "0x1F" stops at the 'x' and is rejected, while "FF00" gives
    // 0xFF00.
    const std::string t = util::trim(text);
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc{} || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::optional<std::uint8_t> modulationByKeyword(const std::string& value) {
    // The keyword's position in ModulationKeywords is the stored value. The match is exact, so an
    // unknown keyword leaves Modulation unchanged.
    for (std::size_t i = 0; i < ModulationKeywords.size(); ++i)
        if (value == ModulationKeywords[i]) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// Byte field of the template addressed by a numeric key; nullptr for other keys.
std::uint8_t* numericField(TProtocol& p, const std::string& key) {
    if (key == "Bits") return &p.Bits;
    if (key == "Header_Pulse") return &p.Header.Pulse;
    if (key == "Header_Space") return &p.Header.Space;
    if (key == "NRC17") return &p.NRC17;
    if (key == "Togglebit") return &p.ToggleBit;
    if (key == "Template") return &p.Template;
    if (key == "Mode") return &p.Mode;
    if (key == "Pause") return &p.Pause;
    // Symbol keys are five letters and one digit from 0 to 7: "Pulse3" addresses symbol 3, while
    // "Pulse8" or "Space10" give nullptr.
    if (key.size() == 6 && key.back() >= '0' && key.back() <= '7') {
        const int k = key.back() - '0';
        if (key.starts_with("Pulse")) return &p.symbol(k).Pulse;
        if (key.starts_with("Space")) return &p.symbol(k).Space;
    }
    return nullptr;
}

std::string badNumberMessage(int line, const std::string& text) {
    return "Ungültiger Zahlenwert in Zeile " + std::to_string(line) +
           " der Protokoll-Definitionen: \"" + text + "\"";
}

}  // namespace

DefinitionsResult readProtocolDefinitionsText(AnalysisState& s, std::string_view text) {
    DefinitionsResult result;
    // An editor may have saved the file with a UTF-8 byte order mark; it
    // must not hide the first block.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int n = 0;
    bool inBlock = false;
    std::uint32_t mask = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string raw(text.substr(pos, eol - pos));
        pos = eol + 1;
        ++lineNo;
        const std::string line = util::trim(raw);

        if (line == "[Protocol Begin]") {
            inBlock = true;
            // The first block shrinks Codings to one entry. A begin line inside an open block
            // clears the same index again, because n only advances on an end line. Text without
            // any block leaves Codings as it was.
            s.Codings.resize(static_cast<std::size_t>(n) + 1);
            TProtocol& t = s.Codings[static_cast<std::size_t>(n)].Protocol;
            ProtocolsClearItem(s, t);
            t.Mode = 255;
            mask = 0;
            continue;
        }
        // An end line outside a block has nothing to close.
        if (line == "[Protocol End]" && inBlock) {
            // A mask of 0 leaves Mask as the clear left it. Otherwise the low byte comes first:
            // 0x0000FFFF gives FF, FF, 00, 00, 00, 00.
            if (mask != 0) {
                T6ByteArray& m = s.Codings[static_cast<std::size_t>(n)].Protocol.Mask;
                for (int b = 0; b < 6; ++b)
                    m[static_cast<std::size_t>(b)] = b < 4 ? static_cast<std::uint8_t>(mask >> (8 * b)) : 0;
            }
            inBlock = false;
            ++n;
            continue;
        }
        if (!inBlock) continue;
        const std::size_t eq = line.find('=');
        // The key is not trimmed, so "Bits = 12" gives the key "Bits ", which no field matches,
        // and the line is skipped. Name and Modulation take the value as written.
        if (eq == std::string::npos || eq == 0) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        TCoding& coding = s.Codings[static_cast<std::size_t>(n)];

        if (key == "Name") {
            coding.Protocolname = value;
        } else if (key == "Modulation") {
            if (auto m = modulationByKeyword(value)) coding.Protocol.Modulation = *m;
        } else if (key == "Mask") {
            const auto v = parseHex(value);
            if (!v) {
                result.status = DefinitionsStatus::BadNumber;
                result.line = lineNo;
                result.message = badNumberMessage(lineNo, line);
                // Blocks already closed are kept. The open block keeps the fields set so far, and
                // complete counts only the closed blocks.
                break;
            }
            mask = *v;
        } else {
            std::uint8_t* field = key == "Nummer" ? &coding.Nummer : numericField(coding.Protocol, key);
            if (!field) continue;
            // Unknown keys were skipped above. Only the low eight bits are stored, so 300 becomes
            // 44 and -1 becomes 255.
            const auto v = parseDecimal(value);
            if (!v) {
                result.status = DefinitionsStatus::BadNumber;
                result.line = lineNo;
                result.message = badNumberMessage(lineNo, line);
                break;
            }
            *field = static_cast<std::uint8_t>(*v);
        }
    }
    result.complete = n;
    // A reading stopped by a bad number keeps BadNumber, however few blocks it closed.
    if (result.status == DefinitionsStatus::Ok && n <= 1) result.status = DefinitionsStatus::TooFew;
    return result;
}

DefinitionsResult readProtocolDefinitions(AnalysisState& s, const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be queried
    // is also reported as Missing.
    if (!std::filesystem::exists(file, ec)) {
        return {DefinitionsStatus::Missing, 0, 0, kDefinitionsMissingQuestion};
    }
    auto read = util::readFileBounded(file, kDefinitionsFileLimit);
    if (!read.ok())
        return {DefinitionsStatus::Unreadable, 0, 0,
                read.messageOr("Die Datei mit den Protokoll-Definitionen konnte nicht gelesen werden: " +
                               file.string())};
    return readProtocolDefinitionsText(s, read.bytes);
}

int getCodingIndex(const AnalysisState& s, int nummer) {
    // With duplicate numbers the last index wins. The result is 0 both for no match and for a
    // match at index 0. Nummer is a byte, so numbers above 255 never match.
    int index = 0;
    for (std::size_t i = 0; i < s.Codings.size(); ++i)
        if (s.Codings[i].Nummer == nummer) index = static_cast<int>(i);
    return index;
}

}  // namespace rivo::analysis
