#include <algorithm>
#include <cctype>
#include <charconv>

#include "lirc/FileText.h"
#include "lirc/LircFile.h"
#include "util/AtomicFile.h"
#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::lirc {
namespace {

// A malformed number or code ends the load; nothing of the file is taken.
struct ConversionError {
    std::string message;
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int parseDecimal(const std::string& token) {
    int value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last)
        throw ConversionError{"\"" + token + "\" ist kein gültiger ganzzahliger Wert."};
    return value;
}

// The text between the first and the second "#", trimmed; empty without "#".
std::string betweenHashes(const std::string& line) {
    std::size_t first = line.find('#');
    if (first == std::string::npos) return {};
    std::size_t second = line.find('#', first + 1);
    return trimLine(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

// No key code has more digits than this; a longer one cannot be a number.
constexpr std::size_t kMaxCodeDigits = 16;

// Digits after "0x" of a data text, position `index`, or "0" past its end.
char digitAt(const std::string& hexText, std::size_t index) {
    std::size_t at = 2 + index;
    return at < hexText.size() ? hexText[at] : '0';
}

struct Section {
    int bits = 0, preDataBits = 0, postDataBits = 0;
    std::string preData = "0x0", postData = "0x0";
};

std::string codeDigits(const Section& s, const std::string& token) {
    std::string digits;
    auto add = [&](char c) {
        if (digits.size() >= kMaxCodeDigits)
            throw ConversionError{"\"" + token + "\" ist kein gültiger Tastencode (mehr als 64 Bit)."};
        digits += c;
    };
    // The receiver's 48 bits are the low end of LIRC's 64: the first 16 bits
    // of pre-data are never part of its codes.
    for (long b = 16; b < s.preDataBits; b += 4) add(digitAt(s.preData, static_cast<std::size_t>(b / 4)));
    for (long b = 0; b < s.bits; b += 4) add(digitAt(token, static_cast<std::size_t>(b / 4)));
    for (long b = 0; b < s.postDataBits; b += 4) add(digitAt(s.postData, static_cast<std::size_t>(b / 4)));
    while (digits.size() < 12) digits += '0';
    for (char c : digits)
        if (!util::isHexDigit(c))
            throw ConversionError{"\"" + token + "\" ist kein gültiger Tastencode."};
    return digits;
}

void readLines(const std::string& text, LircReadResult& r) {
    Section section;
    std::string receiver;
    bool inRemarks = false, inSection = false, inCodes = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trimLine(text.substr(pos, end - pos));
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (line.empty()) {
            if (end >= text.size()) break;
            continue;
        }

        if (startsWith(line, "# remark:")) {
            inRemarks = true;
            std::string remark = trimLine(line.substr(9));
            if (!remark.empty()) r.remarks.push_back(remark);
            continue;
        }
        if (inRemarks) {
            std::string remark = betweenHashes(line);
            if (!remark.empty()) {
                r.remarks.push_back(remark);
                continue;
            }
            // The block ends here; the line itself may still say something.
            inRemarks = false;
        }

        std::string low = lower(line);
        auto tokens = parseLine(' ', low);
        if (tokens.size() >= 3 && tokens[0] == "#") {
            if (tokens[1] == "receiver:") receiver = tokens[2];
        } else if (tokens.size() == 2 && tokens[0] == "#" && startsWith(tokens[1], "brovi_fb_conf_str")) {
            r.writeConfigStrings = true;
        } else if (startsWith(low, "begin remote")) {
            inSection = true;
            inCodes = false;
        } else if (startsWith(low, "begin codes")) {
            inCodes = true;
            inSection = false;
        } else if (startsWith(low, "end codes")) {
            inCodes = false;
        } else if (startsWith(low, "end remote")) {
            inSection = false;
        } else if (inSection) {
            if (tokens.size() >= 2 && tokens[0] != "#") {
                const auto& key = tokens[0];
                if (key == "bits") section.bits = parseDecimal(tokens[1]);
                else if (key == "pre_data_bits") section.preDataBits = parseDecimal(tokens[1]);
                else if (key == "post_data_bits") section.postDataBits = parseDecimal(tokens[1]);
                else if (key == "pre_data") section.preData = tokens[1];
                else if (key == "post_data") section.postData = tokens[1];
                else if (key == "driver" && tokens[1] == "uirt2") r.driver = LircDriverVariant::UIRT2;
            }
        } else if (inCodes) {
            std::size_t hash = line.find('#');
            std::string remark = betweenHashes(line);
            auto parts = parseLine(' ', trimLine(line.substr(0, hash)));
            if (parts.size() >= 2 && startsWith(parts[1], "0x")) {
                std::string digits = codeDigits(section, parts[1]);
                int index = -1;
                for (std::size_t i = 0; i < r.entries.size(); ++i)
                    if (r.entries[i].KeyName == parts[0]) index = static_cast<int>(i);
                if (index < 0) {
                    r.entries.push_back(T_LircEntry{parts[0], remark, {}, {}});
                    index = static_cast<int>(r.entries.size()) - 1;
                }
                if (digits.find_first_not_of('0') != std::string::npos)
                    r.entries[static_cast<std::size_t>(index)].Code.push_back(StringToT6ByteArray(digits.substr(0, 12)));
            }
        }
        if (end >= text.size()) break;
    }

    if (r.entries.empty() && section.bits == 0) {
        r.outcome = LircReadResult::Outcome::Rejected;
        r.message = texts::kRejected;
        return;
    }
    r.outcome = LircReadResult::Outcome::Loaded;
    if (r.entries.empty())
        r.message = texts::kNoCodes;
    else if (static_cast<long>(section.bits) + section.preDataBits + section.postDataBits != 64)
        r.message = texts::kLengthMismatch;
    else if (receiver != "rivomaticusb")
        r.message = texts::kForeignFile;
}

}  // namespace

LircReadResult parseLircConf(const std::string& bytes) {
    LircReadResult r;
    std::size_t firstEnd = bytes.find_first_of("\r\n");
    r.linuxLineEnds = firstEnd != std::string::npos && bytes[firstEnd] == '\n';
    try {
        readLines(util::fromCp1252(bytes), r);
    } catch (const ConversionError& e) {
        LircReadResult failed;
        failed.outcome = LircReadResult::Outcome::Failed;
        failed.message = "Die Datei kann nicht geladen werden:\n" + e.message;
        return failed;
    }
    return r;
}

bool readFromFile(LircDocument& doc, const std::string& path, util::Prompter& prompter) {
    auto bytes = util::readWholeFile(path);
    if (!bytes) {
        prompter.message("Die Datei \"" + path + "\" konnte nicht gelesen werden.", util::Icon::Error);
        return false;
    }
    auto r = parseLircConf(*bytes);
    using Outcome = LircReadResult::Outcome;
    if (r.outcome != Outcome::Failed) doc.Remarks = r.remarks;
    if (r.outcome == Outcome::Loaded) {
        doc.LircEntries = std::move(r.entries);
        doc.LinuxLineEnds = r.linuxLineEnds;
        doc.LircDriver = r.driver;
        doc.WriteConfigStrings = r.writeConfigStrings;
    }
    if (!r.message.empty())
        prompter.message(r.message, r.outcome == Outcome::Loaded ? util::Icon::Warning : util::Icon::Error);
    return r.outcome == Outcome::Loaded;
}

}  // namespace rivo::lirc
