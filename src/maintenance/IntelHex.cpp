/*
 * Turns Intel HEX text into address-tagged chunks, or refuses the whole image. splitLines cuts the
 * text at LF, withoutTrailingSpace drops CR and blanks, and decodeHexRecord checks each record's
 * characters, length, checksum and type. parseHexImage then carries the upper address from
 * extended linear records, demands one final end-of-file record and looks for a byte in the
 * application area. Every refusal clears the chunks, so a failed result never carries a partial
 * image.
 */
#include "maintenance/IntelHex.h"

#include <cstdio>

#include "util/Text.h"

namespace rivo::maintenance {

namespace {

enum RecordType : std::uint8_t { kData = 0x00, kEndOfFile = 0x01, kExtendedLinear = 0x04 };

// Only after every character was checked to be a digit.
std::uint8_t byteAt(const std::string& line, std::size_t pos) {
    // Precondition: pos + 1 is inside the line. decodeHexRecord guarantees this because it checks
    // every character and the length before any call.
    return static_cast<std::uint8_t>(util::hexDigitValue(line[pos]) << 4 | util::hexDigitValue(line[pos + 1]));
}

std::string lineError(int line, const std::string& why) {
    return "Die Firmware-Datei ist fehlerhaft und wird nicht installiert.\n\nZeile " + std::to_string(line) + ": " + why;
}

// Trailing blanks and the CR of a CR LF line end are no part of a record.
std::string withoutTrailingSpace(const std::string& s) {
    std::size_t end = s.size();
    while (end > 0 && (s[end - 1] == '\r' || s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(0, end);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            // Text that ends in LF yields a final empty string, and empty text yields one empty
            // line; lineCount counts both.
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

}  // namespace

bool decodeHexRecord(const std::string& line, HexRecord& out, std::string& why) {
    if (line.empty() || line[0] != ':') {
        why = "Die Zeile beginnt nicht mit \":\".";
        return false;
    }
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (!util::isHexDigit(line[i])) {
            why = "Die Zeile enthält ein Zeichen, das keine Hexadezimalziffer ist.";
            return false;
        }
    }
    // 11 characters are ':', two for the count, four for the address, two for the type and two for
    // the checksum.
    if (line.size() < 11) {
        why = "Die Zeile ist zu kurz.";
        return false;
    }
    std::size_t count = byteAt(line, 1);
    // For example, a count of 0x10 means 16 data bytes, which need 2·16 + 11 = 43 characters.
    if (line.size() != 2 * count + 11) {
        why = "Die Länge der Zeile passt nicht zur Anzahl der Datenbytes.";
        return false;
    }
    std::uint8_t sum = 0;
    // All bytes, the checksum included, must add to 0 modulo 256. For ":00000001FF" the sum is
    // 0x01 + 0xFF = 0x100, which truncates to 0.
    for (std::size_t pos = 1; pos < line.size(); pos += 2) sum = static_cast<std::uint8_t>(sum + byteAt(line, pos));
    if (sum != 0) {
        why = "Die Prüfsumme stimmt nicht.";
        return false;
    }
    // The address field is big-endian and sits in characters 3 to 6; the data begins at character
    // 9.
    out.offset = static_cast<std::uint16_t>(byteAt(line, 3) << 8 | byteAt(line, 5));
    out.type = byteAt(line, 7);
    out.data.clear();
    for (std::size_t i = 0; i < count; ++i) out.data.push_back(byteAt(line, 9 + 2 * i));
    switch (out.type) {
        case kData: return true;
        case kEndOfFile:
            if (count != 0) {
                why = "Der Dateiende-Satz enthält Daten.";
                return false;
            }
            return true;
        case kExtendedLinear:
            if (count != 2) {
                why = "Der Adress-Satz muss genau zwei Datenbytes haben.";
                return false;
            }
            return true;
        default: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "Unbekannter Satztyp %02X.", out.type);
            why = buf;
            return false;
        }
    }
}

HexParseResult parseHexImage(const std::string& text) {
    HexParseResult r;
    std::vector<std::string> lines = splitLines(text);
    r.image.lineCount = static_cast<int>(lines.size());
    // Returns a copy of r with the message, the 1-based line and no chunks.
    auto fail = [&r](int line, const std::string& why) {
        r.error = lineError(line, why);
        r.errorLine = line;
        r.image.chunks.clear();
        return r;
    };
    std::uint32_t upper = 0;  // from the last extended linear address record
    bool ended = false;
    bool applicationData = false;
    HexRecord rec;
    std::string why;
    std::size_t lastRecord = 0;  // past the last line that is not empty
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!withoutTrailingSpace(lines[i]).empty()) lastRecord = i + 1;
    for (std::size_t i = 0; i < lastRecord; ++i) {
        int lineNo = static_cast<int>(i) + 1;
        std::string line = withoutTrailingSpace(lines[i]);
        if (line.empty()) {
            // Only the empty line(s) after the last line end are harmless
            // (never reached here); one inside the image would end it early.
            return fail(lineNo, "Leere Zeile mitten in der Datei.");
        }
        if (ended) return fail(lineNo, "Nach dem Dateiende-Satz folgen weitere Zeilen.");
        if (!decodeHexRecord(line, rec, why)) return fail(lineNo, why);
        switch (rec.type) {
            case kEndOfFile: ended = true; break;
            // The two data bytes become the upper 16 address bits: 00 01 gives 0x00010000.
            case kExtendedLinear: upper = static_cast<std::uint32_t>(rec.data[0] << 8 | rec.data[1]) << 16; break;
            default: {
                // Data records with no bytes add no chunk.
                if (rec.data.empty()) break;
                HexChunk chunk;
                // For example, upper 0x00010000 and offset 0x0800 give 0x00010800.
                chunk.address = upper | rec.offset;
                chunk.data = std::move(rec.data);
                chunk.line = static_cast<int>(i);
                // Each byte is tested, not just the first, so a chunk that starts below 0x0800 and
                // reaches into the area counts. The scan stops after the first hit.
                for (std::size_t k = 0; k < chunk.data.size() && !applicationData; ++k)
                    applicationData = inApplicationArea(chunk.address + static_cast<std::uint32_t>(k));
                r.image.chunks.push_back(std::move(chunk));
                // Puts the moved-from vector back into a known empty state before the next decode.
                rec.data.clear();
            }
        }
    }
    if (!ended) {
        // Faults that belong to no single line leave errorLine at 0.
        r.error = "Die Firmware-Datei ist unvollständig und wird nicht installiert:\nder Dateiende-Satz fehlt.";
        r.image.chunks.clear();
        return r;
    }
    if (!applicationData) {
        r.error = "Die Firmware-Datei enthält keine Daten für den Programmspeicher des Geräts\n"
                  "(0x0800 bis 0x7FFF) und wird nicht installiert.";
        r.image.chunks.clear();
    }
    return r;
}

}  // namespace rivo::maintenance
