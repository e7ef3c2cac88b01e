#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "lirc/FileText.h"
#include "lirc/LircFile.h"
#include "util/FileRead.h"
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

// A number as lircd reads code and data tokens: C's rules for base 0
// (0x hexadecimal, a leading 0 octal, else decimal), the whole token.
std::uint64_t parseCodeNumber(const std::string& token) {
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(token.c_str(), &end, 0);
    if (token.empty() || *end != '\0' || errno == ERANGE)
        throw ConversionError{"\"" + token + "\" ist kein gültiger Tastencode."};
    return v;
}

// The text between the first and the second "#", trimmed; empty without "#".
std::string betweenHashes(const std::string& line) {
    std::size_t first = line.find('#');
    if (first == std::string::npos) return {};
    std::size_t second = line.find('#', first + 1);
    return trimLine(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

// The writer's empty remark line: "#" and blanks, unlike the bare "#"
// that ends the remark block.
bool isEmptyRemarkLine(const std::string& raw) {
    std::size_t hash = raw.find_first_not_of(" \t");
    return hash != std::string::npos && raw[hash] == '#' && hash + 1 < raw.size() &&
           raw.find_first_not_of(" \t", hash + 1) == std::string::npos;
}

using Wide = unsigned __int128;
Wide mask(int bits) { return bits >= 128 ? ~Wide(0) : (Wide(1) << bits) - 1; }

constexpr int kReceiverBits = 48;
// The largest real lircd.conf files have some 120 KB; one of several
// remotes stays far below this.
constexpr util::FileLimit kLircFileLimit{4u << 20, "eine lircd.conf"};
constexpr int kMaxLircBits = 64;

struct Section {
    int bits = 0, preDataBits = 0, postDataBits = 0;
    std::string preData = "0x0", postData = "0x0";
    bool reverse = false;  // lircd reads pre-data, codes and post-data bit-reversed

    long width() const { return static_cast<long>(bits) + preDataBits + postDataBits; }
};

// The two layouts this program writes: 64 bits (the IRMan variant's 16 bits
// of pre-data before the 48), or the UIRT2 variant's plain 48.
bool fitsReceiver(const Section& s, LircDriverVariant driver) {
    return s.width() == kMaxLircBits ||
           (driver == LircDriverVariant::UIRT2 && s.bits == kReceiverBits && s.width() == kReceiverBits);
}

struct Code {
    T6ByteArray code{};
    bool cut = false;  // bits above the receiver's 48 were dropped
};

// The low `bits` bits of a number, as lircd keeps it: in the file's bit
// order, or reversed for a remote with the REVERSE flag.
Wide field(std::uint64_t value, int bits, bool reverse) {
    Wide v = Wide(value) & mask(bits);
    if (!reverse) return v;
    Wide r = 0;
    for (int i = 0; i < bits; ++i, v >>= 1) r = (r << 1) | (v & 1);
    return r;
}

Code receiverCode(const Section& s, const std::string& token) {
    if (s.bits < 0 || s.preDataBits < 0 || s.postDataBits < 0 || s.width() > kMaxLircBits)
        throw ConversionError{"\"" + token + "\" ist kein gültiger Tastencode (mehr als 64 Bit)."};
    Wide pre = field(parseCodeNumber(s.preData), s.preDataBits, s.reverse);
    Wide code = field(parseCodeNumber(token), s.bits, s.reverse);
    Wide post = field(parseCodeNumber(s.postData), s.postDataBits, s.reverse);
    Wide full = (pre << (s.bits + s.postDataBits)) | (code << s.postDataBits) | post;
    Code c;
    std::uint64_t low = static_cast<std::uint64_t>(full & mask(kReceiverBits));
    for (int i = 5; i >= 0; --i, low >>= 8) c.code[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(low & 0xFF);
    // Where LIRC wants 64 bits the receiver puts 0xFFFF before its 48 (the
    // pre-data of the IRMan variant); those bits never belong to a code.
    Wide top = full >> kReceiverBits;
    c.cut = top != 0 && !(s.width() == kMaxLircBits && top == 0xFFFF);
    return c;
}

struct Line {
    std::string raw;   // as in the file, without its line end
    std::string text;  // trimmed, tabs as blanks
    std::vector<std::string> tokens;  // of the lower-cased text
};

std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        Line l;
        l.raw = text.substr(pos, end - pos);
        l.text = trimLine(l.raw);
        std::replace(l.text.begin(), l.text.end(), '\t', ' ');
        l.tokens = parseLine(' ', lower(l.text));
        lines.push_back(std::move(l));
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

bool isKeyword(const Line& l, const char* first, const char* second) {
    return l.tokens.size() >= 2 && l.tokens[0] == first && l.tokens[1] == second;
}

// One "begin remote" of the file: its lines up to its "end remote" (without
// one, up to the next "begin remote").
struct RemoteSpan {
    std::size_t begin = 0, end = 0;  // [begin, end)
    std::string name;
};

std::vector<RemoteSpan> findRemotes(const std::vector<Line>& lines) {
    std::vector<RemoteSpan> spans;
    bool inSection = false, open = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (isKeyword(l, "begin", "remote")) {
            if (open) spans.back().end = i;
            spans.push_back({i, lines.size(), {}});
            inSection = open = true;
        } else if (isKeyword(l, "end", "remote")) {
            if (open) spans.back().end = i + 1;
            inSection = open = false;
        } else if (isKeyword(l, "begin", "codes")) {
            inSection = false;
        } else if (inSection && l.tokens.size() >= 2 && l.tokens[0] == "name" && spans.back().name.empty()) {
            spans.back().name = parseLine(' ', l.text)[1];
        }
    }
    return spans;
}

// Of a file with several remotes, the lines that belong to the one read:
// the remote itself and the header this program writes before it. Every
// other line (the other remotes, comments between and around them) is
// written back as it stood.
struct OwnLines {
    std::size_t begin = 0, end = 0;  // [begin, end)
};

OwnLines ownLines(const std::vector<Line>& lines, const std::vector<RemoteSpan>& spans, std::size_t remote) {
    if (spans.size() < 2) return {0, lines.size()};
    const RemoteSpan& own = spans[remote];
    std::size_t earliest = remote > 0 ? spans[remote - 1].end : 0;
    OwnLines out{own.begin, own.end};
    for (std::size_t i = own.begin; i-- > earliest;)
        if (lines[i].text == kFileHeaderLine) {
            out.begin = i;
            break;
        }
    return out;
}

struct Reading {
    Section section;
    std::string receiver;
    std::vector<std::string> cut, dropped, includes;
};

bool isNumber(const std::string& token) {
    try {
        parseCodeNumber(token);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// A key line as lircd splits it: the key, its codes, and from a token that
// starts with "#" on a comment (the remark between its "#" and the next).
void readCodeLine(const Line& l, Reading& rd, LircReadResult& r) {
    std::vector<std::string> parts;
    std::string remark;
    for (std::size_t pos = 0; pos < l.text.size();) {
        std::size_t start = l.text.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        if (!parts.empty() && l.text[start] == '#') {
            remark = betweenHashes(l.text.substr(start));
            break;
        }
        std::size_t end = l.text.find(' ', start);
        parts.push_back(l.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end;
    }
    if (parts.size() < 2) return;
    // An indented "# ..." is a key for lircd only when a code follows; other
    // such lines are taken as the comments they were meant to be.
    if (parts[0][0] == '#' && !isNumber(parts[1])) return;
    Code c = receiverCode(rd.section, parts[1]);
    // lircd sends further codes of one line as a sequence after the first;
    // the receiver reports a single code per press, so only the first counts.
    if (parts.size() > 2) {
        std::string extra;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            parseCodeNumber(parts[i]);
            extra += (i > 2 ? " " : "") + parts[i];
        }
        rd.dropped.push_back(parts[0] + ": " + extra);
    }
    int index = -1;
    for (std::size_t i = 0; i < r.entries.size(); ++i)
        if (r.entries[i].KeyName == parts[0]) index = static_cast<int>(i);
    if (index < 0) {
        r.entries.push_back(T_LircEntry{parts[0], remark, {}, {}});
        index = static_cast<int>(r.entries.size()) - 1;
    }
    if (c.cut && std::find(rd.cut.begin(), rd.cut.end(), parts[0]) == rd.cut.end()) rd.cut.push_back(parts[0]);
    if (!isZeroCode(c.code)) r.entries[static_cast<std::size_t>(index)].Code.push_back(c.code);
}

void readSetting(const Line& l, Reading& rd, LircReadResult& r) {
    const auto& t = l.tokens;
    if (t.size() < 2 || t[0] == "#") return;
    auto& s = rd.section;
    if (t[0] == "bits") s.bits = parseDecimal(t[1]);
    else if (t[0] == "pre_data_bits") s.preDataBits = parseDecimal(t[1]);
    else if (t[0] == "post_data_bits") s.postDataBits = parseDecimal(t[1]);
    else if (t[0] == "pre_data") s.preData = t[1];
    else if (t[0] == "post_data") s.postData = t[1];
    else if (t[0] == "driver" && t[1] == "uirt2") r.driver = LircDriverVariant::UIRT2;
    else if (t[0] == "flags") s.reverse = lower(l.text).find("reverse") != std::string::npos;
    else if (t[0] == "name" && r.remoteName.empty()) r.remoteName = parseLine(' ', l.text)[1];
}

void readLines(const std::string& text, std::size_t remote, LircReadResult& r) {
    auto lines = splitLines(text);
    auto spans = findRemotes(lines);
    for (const auto& s : spans) r.remoteNames.push_back(s.name);
    if (!spans.empty()) remote = std::min(remote, spans.size() - 1);
    r.remoteIndex = spans.empty() ? 0 : remote;
    const OwnLines own = ownLines(lines, spans, remote);
    for (std::size_t i = 0; i < own.begin; ++i) r.remotesBefore.push_back(lines[i].raw);
    for (std::size_t i = own.end; i < lines.size(); ++i) r.remotesAfter.push_back(lines[i].raw);

    Reading rd;
    bool inRemarks = false, inSection = false, inCodes = false;
    for (std::size_t i = own.begin; i < own.end; ++i) {
        const Line& l = lines[i];
        if (l.text.empty()) continue;
        if (startsWith(l.text, "# remark:")) {
            inRemarks = true;
            // Kept even when empty: the writer writes an empty first line so.
            r.remarks.push_back(trimLine(l.text.substr(9)));
            continue;
        }
        if (inRemarks) {
            std::string remark = betweenHashes(l.text);
            if (!remark.empty() || isEmptyRemarkLine(l.raw)) {
                r.remarks.push_back(remark);
                continue;
            }
            // The block ends here; the line itself may still say something.
            inRemarks = false;
        }

        const auto& tokens = l.tokens;
        if (tokens.size() >= 3 && tokens[0] == "#") {
            if (tokens[1] == "receiver:") rd.receiver = tokens[2];
        } else if (tokens.size() == 2 && tokens[0] == "#" && startsWith(tokens[1], "brovi_fb_conf_str")) {
            r.writeConfigStrings = true;
        } else if (!tokens.empty() && tokens[0] == "include") {
            rd.includes.push_back(l.text);
        } else if (isKeyword(l, "begin", "remote")) {
            inSection = true;
            inCodes = false;
        } else if (isKeyword(l, "begin", "codes")) {
            inCodes = true;
            inSection = false;
        } else if (isKeyword(l, "end", "codes")) {
            inCodes = false;
        } else if (isKeyword(l, "end", "remote")) {
            inSection = false;
        } else if (inSection) {
            readSetting(l, rd, r);
        } else if (inCodes && !startsWith(l.raw, "#")) {
            // lircd takes only a line that starts with "#" as a comment.
            readCodeLine(l, rd, r);
        }
    }

    r.layout = {rd.section.bits, rd.section.preDataBits, rd.section.postDataBits};
    std::vector<std::string> notes;
    if (!rd.cut.empty()) notes.push_back(texts::codesCut(rd.cut));
    if (!rd.dropped.empty()) notes.push_back(texts::codesDropped(rd.dropped));
    if (!rd.includes.empty()) notes.push_back(texts::includesIgnored(rd.includes));
    std::string main;
    if (r.entries.empty() && rd.section.bits == 0) {
        r.outcome = LircReadResult::Outcome::Rejected;
        main = texts::kRejected;
    } else {
        r.outcome = LircReadResult::Outcome::Loaded;
        if (r.entries.empty())
            main = texts::kNoCodes;
        else if (!fitsReceiver(rd.section, r.driver))
            main = texts::kLengthMismatch;
        else if (rd.receiver != "rivomaticusb")
            main = texts::kForeignFile;
    }
    r.message = main;
    for (const auto& n : notes) r.message += (r.message.empty() ? "" : "\n\n") + n;
}

std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += "\n  " + i;
    return out;
}

}  // namespace

namespace texts {
std::string codesCut(const std::vector<std::string>& keys) {
    return "Die Codes dieser Tasten sind länger als die 48 Bit des RivomaticUSB;\nübernommen wurden nur die "
           "letzten 48 Bit:" + listed(keys);
}
std::string codesDropped(const std::vector<std::string>& lines) {
    return "Diese Tastenzeilen enthalten mehrere Codes. LIRC sendet sie als Folge;\nübernommen wurde jeweils nur der "
           "erste, diese wurden verworfen:" + listed(lines);
}
std::string includesIgnored(const std::vector<std::string>& lines) {
    return "Die Datei bindet weitere Dateien ein. Diese werden nicht gelesen\nund beim Speichern nicht übernommen:" +
           listed(lines);
}
}  // namespace texts

LircReadResult parseLircConf(const std::string& bytes, std::size_t remote) {
    LircReadResult r;
    std::size_t firstEnd = bytes.find_first_of("\r\n");
    r.linuxLineEnds = firstEnd != std::string::npos && bytes[firstEnd] == '\n';
    try {
        readLines(util::fromCp1252(bytes), remote, r);
    } catch (const ConversionError& e) {
        LircReadResult failed;
        failed.outcome = LircReadResult::Outcome::Failed;
        failed.message = "Die Datei kann nicht geladen werden:\n" + e.message;
        return failed;
    }
    return r;
}

std::vector<std::string> listLircRemotes(const std::string& bytes) {
    std::vector<std::string> names;
    for (const auto& s : findRemotes(splitLines(util::fromCp1252(bytes)))) names.push_back(s.name);
    return names;
}

util::FileRead readLircFileBytes(const std::string& path) {
    auto read = util::readFileBounded(path, kLircFileLimit);
    if (read.failure == util::FileRead::Failure::Unreadable)
        read.message = "Die Datei \"" + path + "\" konnte nicht gelesen werden.";
    return read;
}

bool readFromFile(LircDocument& doc, const std::string& path, util::Prompter& prompter, const ChooseRemote& choose) {
    auto read = readLircFileBytes(path);
    if (!read.ok()) {
        prompter.message(read.message, util::Icon::Error);
        return false;
    }
    return loadLircBytes(doc, read.bytes, prompter, choose);
}

bool loadLircBytes(LircDocument& doc, const std::string& bytes, util::Prompter& prompter, const ChooseRemote& choose) {
    std::size_t remote = 0;
    if (auto names = listLircRemotes(bytes); names.size() > 1 && choose) {
        auto chosen = choose(names);
        if (!chosen || *chosen >= names.size()) return false;
        remote = *chosen;
    }
    auto r = parseLircConf(bytes, remote);
    using Outcome = LircReadResult::Outcome;
    if (r.outcome != Outcome::Failed) doc.Remarks = r.remarks;
    if (r.outcome == Outcome::Loaded) {
        doc.LircEntries = std::move(r.entries);
        doc.LinuxLineEnds = r.linuxLineEnds;
        doc.LircDriver = r.driver;
        doc.WriteConfigStrings = r.writeConfigStrings;
        doc.RemoteName = r.remoteName;
        doc.Layout = r.layout;
        doc.RemotesBefore = std::move(r.remotesBefore);
        doc.RemotesAfter = std::move(r.remotesAfter);
    }
    if (!r.message.empty())
        prompter.message(r.message, r.outcome == Outcome::Loaded ? util::Icon::Warning : util::Icon::Error);
    return r.outcome == Outcome::Loaded;
}

}  // namespace rivo::lirc
