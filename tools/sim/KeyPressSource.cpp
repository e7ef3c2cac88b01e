/*
 * Turns text into infrared input. parseCapture and parseKeyCode read single entries, and the file
 * loaders read one per line, stopping at the first bad line with its path and line number.
 * ReplayQueue hands out queued captures and key codes in first-in, first-out order.
 */
#include "KeyPressSource.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "util/Text.h"

namespace rivo::sim {

std::optional<Capture> ReplayQueue::nextCapture() {
    // An empty queue gives nullopt, so the receiver can fall back to its further source.
    if (captures_.empty()) return std::nullopt;
    Capture c = std::move(captures_.front());
    captures_.pop_front();
    return c;
}

std::optional<KeyCode> ReplayQueue::nextKeyCode() {
    if (codes_.empty()) return std::nullopt;
    // Only the code is returned; its whenListening mark goes with the popped entry.
    KeyCode k = codes_.front().code;
    codes_.pop_front();
    return k;
}

Expected<Capture> parseCapture(const std::string& text) {
    Capture out;
    std::string number;
    // Ends the number collected so far, if any, so consecutive separators are allowed.
    auto flush = [&]() -> Expected<void> {
        if (number.empty()) return {};
        // More than three digits is refused before stoi can overflow; this refuses a zero-padded
        // "0255" too.
        if (number.size() > 3) return Unexpected("tick value " + number + " is above 255");
        int v = std::stoi(number);
        if (v > 255) return Unexpected("tick value " + number + " is above 255");
        out.push_back(static_cast<std::uint8_t>(v));
        number.clear();
        return {};
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            if (auto r = flush(); !r) return Unexpected(r.error());
        } else {
            return Unexpected(std::string("unexpected character '") + c + "' in capture");
        }
    }
    // The last number has no separator after it.
    if (auto r = flush(); !r) return Unexpected(r.error());
    if (out.empty()) return Unexpected("capture holds no tick values");
    return out;
}

Expected<KeyCode> parseKeyCode(const std::string& text) {
    std::string t = util::trim(text);
    // Trimmed first, so blanks around the code are allowed but none inside it. "0A1B2C3D4E5F"
    // gives bytes 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F.
    if (t.size() != 12) return Unexpected("a key code is 12 hexadecimal digits");
    KeyCode code{};
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            int d = util::hexDigitValue(t[2 * i + k]);
            if (d < 0) return Unexpected("a key code is 12 hexadecimal digits");
            v = v * 16 + static_cast<unsigned>(d);
        }
        code[i] = static_cast<std::uint8_t>(v);
    }
    return code;
}

namespace {

// Strips a '#' comment and surrounding blanks.
std::string contentOf(const std::string& line) {
    auto hash = line.find('#');
    return util::trim(hash == std::string::npos ? line : line.substr(0, hash));
}

Expected<Capture> captureFromJson(const std::string& line) {
    // Parsing without exceptions: malformed JSON comes back as a discarded value instead of
    // throwing.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("ticks") || !j.at("ticks").is_array())
        return Unexpected("a JSON line needs a \"ticks\" array");
    Capture out;
    for (const auto& v : j.at("ticks")) {
        // The integer check comes first, so 1.5, true or a string never reach get. The range is
        // checked as long long, so large values are caught before the narrowing to int.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
            return Unexpected("tick values must be 0 to 255");
        out.push_back(static_cast<std::uint8_t>(v.get<int>()));
    }
    if (out.empty()) return Unexpected("capture holds no tick values");
    return out;
}

}  // namespace

Expected<std::vector<Capture>> loadCaptureFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Unexpected("cannot read " + path);
    std::vector<Capture> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string t = util::trim(line);
        // A recorded key press is one JSON object per line; its text may hold '#'.
        bool recorded = !t.empty() && t[0] == '{';
        // A plain line is judged after its comment is stripped, so a line holding only a comment
        // is skipped like a blank one.
        if (!recorded && contentOf(line).empty()) continue;
        auto capture = recorded ? captureFromJson(t) : parseCapture(contentOf(line));
        // Line numbers count from 1 and include skipped lines, so they match the file as an editor
        // shows it.
        if (!capture) return Unexpected(path + ":" + std::to_string(number) + ": " + capture.error());
        out.push_back(std::move(*capture));
    }
    return out;
}

Expected<std::vector<KeyCode>> loadKeyCodeFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Unexpected("cannot read " + path);
    std::vector<KeyCode> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string t = contentOf(line);
        if (t.empty()) continue;
        auto code = parseKeyCode(t);
        if (!code) return Unexpected(path + ":" + std::to_string(number) + ": " + code.error());
        out.push_back(*code);
    }
    return out;
}

}  // namespace rivo::sim
