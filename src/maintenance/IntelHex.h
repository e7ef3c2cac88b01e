#pragma once
// Firmware images in Intel HEX text. An image is checked whole before any of
// it goes near the device: a damaged download must be refused, never flashed
// as a shorter program.
#include <cstdint>
#include <string>
#include <vector>

namespace rivo::maintenance {

// The part of the program memory a firmware update rewrites; below it lies
// the update mode itself, above it nothing the update may touch.
constexpr std::uint32_t kApplicationStart = 0x000800;
constexpr std::uint32_t kApplicationEnd = 0x008000;  // first address past it

inline bool inApplicationArea(std::uint32_t address) {
    return address >= kApplicationStart && address < kApplicationEnd;
}

// The data bytes of one data record, at the address of their first byte.
struct HexChunk {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
    int line = 0;  // index of the record's line, from 0
};

struct HexImage {
    std::vector<HexChunk> chunks;
    // Lines of the text as split at the line ends (an empty last line
    // included); progress during the write is counted in lines.
    int lineCount = 0;
};

struct HexParseResult {
    HexImage image;
    // Empty when the image is good; else the message to show.
    std::string error;
    // 1-based line of the fault, 0 when the fault is no single line's.
    int errorLine = 0;
    bool ok() const { return error.empty(); }
};

// Splits at CR LF (a lone LF is taken as well, so a file edited elsewhere
// still reads) and checks every record: syntax, byte count, checksum, type
// (data, end of file, extended linear address), one end-of-file record with
// nothing but empty lines after it, and at least one data byte inside the
// application area. Records outside that area are accepted: the update
// skips them.
HexParseResult parseHexImage(const std::string& text);

// One record, as the decoder of a single line sees it.
struct HexRecord {
    std::uint8_t type = 0;
    std::uint16_t offset = 0;  // the record's 16-bit address field
    std::vector<std::uint8_t> data;
};

// Decodes one line (without its line end); the reason when it is no valid
// record.
bool decodeHexRecord(const std::string& line, HexRecord& out, std::string& why);

}  // namespace rivo::maintenance
