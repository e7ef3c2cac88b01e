#pragma once
// Captures written as text: one key press per line, tick values separated by
// commas or blanks, "#" starts a comment; a line may also be a JSON object
// whose "ticks" array holds the lengths (the corpus format).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rivo::analysis {

// The device announces at most 254 lengths per capture.
constexpr std::size_t kMaxAnnouncedLengths = 254;

struct CaptureLine {
    int lineNumber = 0;                 // 1-based line of the file
    std::vector<std::uint8_t> ticks;    // empty when `error` is set
    std::string error;                  // message for a malformed line
    std::string key;                    // the key pressed, where a JSON line names it ("key")
};

// Parses one line; std::nullopt for a line without a capture (blank or
// comment only). A malformed line yields a CaptureLine with `error` set.
std::optional<CaptureLine> parseCaptureLine(const std::string& line, int lineNumber);

// Every capture line of a text.
std::vector<CaptureLine> parseCaptureText(const std::string& text);

struct CaptureFileResult {
    std::vector<CaptureLine> lines;
    std::string error;  // set when the file cannot be read
};

CaptureFileResult readCaptureFile(const std::string& path);

}  // namespace rivo::analysis
