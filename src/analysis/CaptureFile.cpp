/*
 * Turns capture text into CaptureLine records. readCaptureFile reads a size-bounded file, and
 * parseCaptureText splits it into lines numbered from 1. parseCaptureLine trims each line, skips
 * blank and comment lines, and sends JSON objects to fromJson and everything else to fromNumbers.
 * Both helpers leave ticks empty whenever they set an error, and parseCaptureLine then also
 * rejects lines with no lengths or more than kMaxAnnouncedLengths.
 */
#include "analysis/CaptureFile.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

#include "util/FileRead.h"
#include "util/Text.h"

namespace rivo::analysis {
namespace {

std::string tooMany() {
    return "mehr als " + std::to_string(kMaxAnnouncedLengths) + " Längen";
}

// Parsing runs with exceptions off, so malformed text gives a discarded value instead of throwing.
// "key" is optional and is taken only when it is a string.
CaptureLine fromJson(const std::string& text, int lineNumber) {
    CaptureLine out{lineNumber, {}, {}, {}};
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.error = "kein gültiges JSON-Objekt";
        return out;
    }
    auto it = doc.find("ticks");
    if (it == doc.end() || !it->is_array()) {
        out.error = "kein Feld \"ticks\" mit einer Liste von Längen";
        return out;
    }
    if (auto key = doc.find("key"); key != doc.end() && key->is_string()) out.key = key->get<std::string>();
    for (const auto& v : *it) {
        // A non-integer such as 3.5, a negative value or anything above 255 fails the whole line
        // and drops the ticks already collected.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) {
            out.error = "Länge außerhalb 0..255 in \"ticks\"";
            out.ticks.clear();
            return out;
        }
        out.ticks.push_back(static_cast<std::uint8_t>(v.get<long long>()));
    }
    return out;
}

// Any run of comma, blank, tab, CR or semicolon separates tokens, so "12,,40" yields 12 and 40.
CaptureLine fromNumbers(const std::string& text, int lineNumber) {
    CaptureLine out{lineNumber, {}, {}, {}};
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == ';') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != '\t' &&
               text[end] != '\r' && text[end] != ';')
            ++end;
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
        // from_chars must consume the whole token, so "12x" and "-3" fail. The message quotes at
        // most 20 characters of the token.
        if (ec != std::errc() || ptr != text.data() + end || value > 255) {
            out.error = "ungültige Länge \"" + text.substr(i, std::min<std::size_t>(end - i, 20)) +
                        "\" (erlaubt: 0..255)";
            out.ticks.clear();
            return out;
        }
        out.ticks.push_back(static_cast<std::uint8_t>(value));
        i = end;
    }
    return out;
}

}  // namespace

std::optional<CaptureLine> parseCaptureLine(const std::string& line, int lineNumber) {
    std::string text = util::trim(line);
    if (text.empty() || text[0] == '#') return std::nullopt;
    CaptureLine out;
    if (text[0] == '{') {
        out = fromJson(text, lineNumber);
    } else {
        // Only number lines are cut at '#'; a JSON line keeps it, since it may appear inside a
        // string.
        if (auto hash = text.find('#'); hash != std::string::npos) text = util::trim(text.substr(0, hash));
        out = fromNumbers(text, lineNumber);
    }
    if (out.error.empty() && out.ticks.empty()) out.error = "keine Längen";
    // With 255 lengths the list is cleared and the line carries the too-many message.
    if (out.error.empty() && out.ticks.size() > kMaxAnnouncedLengths) {
        out.error = tooMany();
        out.ticks.clear();
    }
    return out;
}

std::vector<CaptureLine> parseCaptureText(const std::string& text) {
    std::vector<CaptureLine> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Skipped lines still advance the counter, so lineNumber keeps pointing at the file line.
        if (auto parsed = parseCaptureLine(line, number)) lines.push_back(std::move(*parsed));
    }
    return lines;
}

CaptureFileResult readCaptureFile(const std::string& path) {
    // A recording of a whole remote has some 40 KB; thousands of key
    // presses still fit.
    constexpr util::FileLimit kCaptureFileLimit{4u << 20, "eine Aufzeichnungsdatei"};
    auto read = util::readFileBounded(path, kCaptureFileLimit);
    // A failed read yields no lines, with the reader's message or a fallback naming the path.
    if (!read.ok()) return {{}, read.messageOr("Die Datei \"" + path + "\" kann nicht gelesen werden.")};
    return {parseCaptureText(read.bytes), {}};
}

}  // namespace rivo::analysis
