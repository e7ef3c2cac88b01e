/*
 * Builds the requests for sharing profiles with the profile server, checks its replies, and runs
 * the three dialog operations on top of them. Free texts are first escaped with
 * escapeExchangeText, then joined into a query with "&" and "=", and only then percent-encoded, so
 * an "&" inside a text never splits a parameter. A downloaded profile is parsed into a copy of a
 * caller-supplied base protocol, field by field in the server's fixed order. byteAt and fieldName
 * give each field position its member and its name. Every failure is shown through the Prompter,
 * and the operation then returns false or nothing.
 */
#include "remote/ProfileExchange.h"

#include <cctype>
#include <cstdio>

#include "remote/ExchangeTexts.h"
#include "remote/ProfileName.h"
#include "remote/ProtocolBlock.h"
#include "util/Text.h"

namespace rivo::remote {

using analysis::TProtocol;

namespace {

// Each search resumes after the inserted text, so a replacement that contains `from` is not
// matched again. For "%" to "%37", the new "%" would otherwise be found over and over.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

// Two lowercase hex digits per byte make 12 characters; the buffer holds them plus the terminating
// zero. Example: bytes 0A 00 FF 01 02 03 give "0a00ff010203", which codeValue reads back.
std::string lowerHex(const analysis::T6ByteArray& code) {
    char buf[13];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x%02x%02x", code[0], code[1], code[2], code[3], code[4],
                  code[5]);
    return buf;
}

std::string conversionError(const std::string& text) {
    return "'" + text + "' ist kein gültiger Integerwert";
}

// Takes an optional sign, then digits only. At most 18 characters are accepted, which keeps the
// value well inside long long. "+" or "-" alone, blanks or any other character give nothing; "-42"
// gives -42.
std::optional<long long> decimalId(const std::string& s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    long long v = 0;
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return s[0] == '-' ? -v : v;
}

// Accepts an unsigned decimal of one to three digits, no greater than 255. Leading zeros are
// allowed ("007" gives 7); a sign or "256" gives nothing.
std::optional<std::uint8_t> byteValue(const std::string& s) {
    if (s.empty() || s.size() > 3) return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// Needs exactly 12 hex digits, read in pairs as high then low nibble. A negative hexDigitValue
// marks a non-hex character and refuses the whole text.
std::optional<analysis::T6ByteArray> codeValue(const std::string& s) {
    if (s.size() != 12) return std::nullopt;
    analysis::T6ByteArray out{};
    for (int i = 0; i < 6; ++i) {
        int hi = util::hexDigitValue(s[2 * i]), lo = util::hexDigitValue(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

// Member pointers to the eight symbols in order, so loops and the field numbering reach
// Zero..Seven by index. kSymbolNames and kSymbolKeys share that order.
analysis::TBit TProtocol::*const kSymbols[8] = {&TProtocol::Zero, &TProtocol::One, &TProtocol::Two,
                                                      &TProtocol::Three, &TProtocol::Four, &TProtocol::Five,
                                                      &TProtocol::Six, &TProtocol::Seven};
const char* const kSymbolNames[8] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"};
const char* const kSymbolKeys[8] = {"zero", "one", "two", "three", "four", "five", "six", "seven"};

// Maps a profile-reply field position to the protocol byte it fills. Positions 11..26 are symbol
// pairs, Pulse on odd positions and Space on even ones: field 18 gives k 7, symbol 3 (Three),
// Space. Positions 27 and 31 hold the six-byte Mask and System, which parseProfileReply sets
// itself and never passes here.
std::uint8_t& byteAt(TProtocol& p, int field) {
    switch (field) {
        case 1: return p.Coding;
        case 2: return p.Modulation;
        case 3: return p.Bits;
        case 4: return p.Header.Pulse;
        case 5: return p.Header.Space;
        case 6: return p.Separator;
        case 7: return p.ToggleBit;
        case 8: return p.preDataBits;
        case 9: return p.CodeCount;
        case 10: return p.EPS;
        case 28: return p.NRC17;
        case 29: return p.Mode;
        case 30: return p.Pause;
        default: break;
    }
    int k = field - 11;  // 11..26: symbols
    auto& bit = p.*kSymbols[k / 2];
    return k % 2 == 0 ? bit.Pulse : bit.Space;
}

// Gives the name of a field position for refusal messages, in byteAt's numbering: 0 is the name
// text, 27 is Mask, and 31 or any other unlisted position is "System".
std::string fieldName(int field) {
    static const char* names[] = {"Name", "Coding", "Modulation", "Bits", "Header.Pulse", "Header.Space",
                                  "Separator", "ToggleBit", "preDataBits", "CodeCount", "EPS"};
    if (field <= 10) return names[field];
    if (field <= 26) {
        int k = field - 11;
        return std::string(kSymbolNames[k / 2]) + (k % 2 == 0 ? ".Pulse" : ".Space");
    }
    switch (field) {
        case 27: return "Mask";
        case 28: return "NRC17";
        case 29: return "Mode";
        case 30: return "Pause";
        default: return "System";
    }
}

}  // namespace

// The percent sign is escaped first; the other way round, the "%" of each "%38" would itself
// become "%37". Example: "a&b%" becomes "a%38b%37".
std::string escapeExchangeText(const std::string& text) {
    std::string s = text;
    replaceAll(s, "%", "%37");
    replaceAll(s, "&", "%38");
    return s;
}

// Runs in the reverse order of escapeExchangeText. An escaped literal "%38" arrives as "%3738",
// which contains no "%38", so it comes back as "%38" and not as "&".
std::string unescapeExchangeText(const std::string& text) {
    std::string s = text;
    replaceAll(s, "%38", "&");
    replaceAll(s, "%37", "%");
    return s;
}

// Only the part after the first "?" is encoded; the path and the "?" stay as they are. "&" and "="
// are not in the special set, so the separators survive, while the "%" from escaping is encoded:
// "%38" goes out as "%2538". A blank becomes "%20", and the UTF-8 bytes C3 A9 of "é" become
// "%C3%A9". Without a "?" the text comes back unchanged.
std::string percentEncodeQuery(const std::string& url) {
    auto q = url.find('?');
    if (q == std::string::npos) return url;
    std::string out = url.substr(0, q + 1);
    static const std::string special = " *#%<>[]+";
    for (std::size_t i = q + 1; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 33 || c > 126 || special.find(static_cast<char>(c)) != std::string::npos) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string uploadQuery(const UploadDescription& d, const std::string& profileName, const TProtocol& p,
                        std::uint8_t firmwareVersion) {
    std::string q = std::string(kUploadPath) + "?";
    // Puts "&" before every pair except the first, which follows the "?" directly.
    auto add = [&](const std::string& key, const std::string& value) {
        if (q.back() != '?') q += '&';
        q += key + "=" + value;
    };
    auto num = [&](const std::string& key, unsigned v) { add(key, std::to_string(v)); };
    add("rc_name", escapeExchangeText(d.rcName));
    add("rc_device", escapeExchangeText(d.rcDevice));
    add("rc_code", escapeExchangeText(d.rcCode));
    add("name", escapeExchangeText(profileName));
    num("coding", p.Coding);
    num("modulation", p.Modulation);
    num("bits", p.Bits);
    num("header_pulse", p.Header.Pulse);
    num("header_space", p.Header.Space);
    num("separator", p.Separator);
    num("togglebit", p.ToggleBit);
    num("predatabits", p.preDataBits);
    num("codecount", p.CodeCount);
    num("eps", p.EPS);
    // Adds sixteen keys, zero_pulse, zero_space through seven_space, in symbol order.
    for (int i = 0; i < 8; ++i) {
        num(std::string(kSymbolKeys[i]) + "_pulse", (p.*kSymbols[i]).Pulse);
        num(std::string(kSymbolKeys[i]) + "_space", (p.*kSymbols[i]).Space);
    }
    add("mask", lowerHex(p.Mask));
    add("system", lowerHex(p.System));
    num("nrc17", p.NRC17);
    num("mode", p.Mode);
    // Firmware from 2.1 on times the pause itself; the server keeps the
    // value older firmware needs.
    num("pause", firmwareVersion > 32 ? 36 : p.Pause);
    return q;
}

std::string uploadUrl(const UploadDescription& d, const std::string& profileName, const TProtocol& p,
                      std::uint8_t firmwareVersion) {
    return percentEncodeQuery(uploadQuery(d, profileName, p, firmwareVersion));
}

std::string listUrl(const std::string& search) {
    // An empty search asks for the whole list, with no query at all.
    if (search.empty()) return kDownloadPath;
    return percentEncodeQuery(std::string(kDownloadPath) + "?search=" + escapeExchangeText(search));
}

// The id has only digits and an optional minus, so it needs no encoding.
std::string profileUrl(long long id) { return std::string(kDownloadPath) + "?id=" + std::to_string(id); }

// The body must match one of the three words exactly. Any other text, even one with a trailing
// line end, counts as Unexpected.
UploadAnswer uploadAnswerOf(const std::string& body) {
    if (body == "OK") return UploadAnswer::Ok;
    if (body == "SAME") return UploadAnswer::Same;
    if (body == "ERROR") return UploadAnswer::Error;
    return UploadAnswer::Unexpected;
}

// Reads one row per CRLF-separated line, with fields split on "&&". "NOT FOUND" is the only body
// that sets notFound, and it comes with no rows.
ListReply parseListReply(const std::string& body) {
    ListReply r;
    if (body == "NOT FOUND") {
        r.notFound = true;
        return r;
    }
    for (const auto& line : util::Explode(body, "\r\n")) {
        auto fields = util::Explode(line, "&&");
        // If a row's first field is not a decimal id, the whole reply is unusable: rows already
        // read are dropped and only the error is kept.
        auto id = decimalId(fields[0]);
        if (!id) {
            r.rows.clear();
            r.error = conversionError(fields[0]);
            return r;
        }
        ListRow row;
        row.id = *id;
        // Takes at most three columns after the id. resize pads missing ones with empty strings,
        // so "7&&TV" gives "TV", "", "" and every row has exactly three columns.
        for (std::size_t f = 1; f < fields.size() && f <= 3; ++f) row.columns.push_back(unescapeExchangeText(fields[f]));
        row.columns.resize(3);
        r.rows.push_back(std::move(row));
    }
    return r;
}

// The result starts from `base`, so members the server does not send keep their values. Field 0 is
// the name, and 1..31 follow byteAt's numbering. The first bad field ends the parse with its name
// and text, and nothing partly parsed is returned.
ProfileParse parseProfileReply(const std::string& body, const TProtocol& base) {
    ProfileParse out;
    std::string text = body;
    // A line end after the record is not part of it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    auto fields = util::Explode(text, "&&");
    // A server that appends a field must not break every download: the
    // first 32 are the profile, whatever follows them.
    if (fields.size() < kProfileFields) {
        out.error = std::string(texts::kProfileRefused) + "\n(" + std::to_string(fields.size()) +
                    " Felder statt " + std::to_string(kProfileFields) + ")";
        return out;
    }
    ProfileReply reply;
    reply.name = unescapeExchangeText(fields[0]);
    reply.protocol = base;
    for (int f = 1; f <= 31; ++f) {
        // Positions 27 and 31 carry six-byte codes as 12 hex digits, not as a decimal byte.
        if (f == 27 || f == 31) {
            auto code = codeValue(fields[f]);
            if (!code) {
                out.error = std::string(texts::kProfileRefused) + "\n(" + fieldName(f) + ": '" + fields[f] +
                            "' sind nicht 12 Hexadezimalziffern)";
                return out;
            }
            (f == 27 ? reply.protocol.Mask : reply.protocol.System) = *code;
            continue;
        }
        auto v = byteValue(fields[f]);
        if (!v) {
            out.error = std::string(texts::kProfileRefused) + "\n(" + fieldName(f) + ": '" + fields[f] +
                        "' ist keine Zahl von 0 bis 255)";
            return out;
        }
        byteAt(reply.protocol, f) = *v;
    }
    // The finished protocol is encoded as a device block for the repeat-capable firmware value. It
    // is refused when noDeviceStoresThis judges that block all 0xFF.
    if (noDeviceStoresThis(encodeProtocolBlock(reply.protocol, kFirmwareWithRepeat))) {
        out.error = std::string(texts::kProfileRefused) + "\n(das Protokoll besteht nur aus 0xFF-Bytes)";
        return out;
    }
    out.profile = std::move(reply);
    return out;
}

bool uploadProfile(const util::ServerAccess& server, util::Prompter& prompter, const UploadDescription& d,
                   const std::string& profileName, const TProtocol& p, std::uint8_t firmwareVersion) {
    // The checks run in this order: the description, its length in characters (not bytes), the
    // connection, then the server. The request is sent only after all of them pass.
    if (d.rcName.empty()) {
        prompter.message(texts::kUploadNameEmpty, util::Icon::Warning);
        return false;
    }
    // A name needs seven characters or more: "Remote1" passes, "Remote" is refused.
    if (characterCount(d.rcName) <= 6) {
        prompter.message(texts::kUploadNameShort, util::Icon::Warning);
        return false;
    }
    if (!server.connected()) {
        prompter.message(texts::kNoInternet, util::Icon::Error);
        return false;
    }
    if (!server.reachable()) {
        prompter.message(texts::kServerUnreachable, util::Icon::Error);
        return false;
    }
    util::FetchResult r = server.fetch(uploadUrl(d, profileName, p, firmwareVersion));
    if (!r.ok) {
        prompter.message(r.error, util::Icon::Error);
        return false;
    }
    // Ok and Same both return true so the dialog may close; Error shows a message and returns
    // false. Unexpected leaves the switch for the shared message below.
    switch (uploadAnswerOf(r.body)) {
        case UploadAnswer::Error:
            prompter.message(texts::kUploadError, util::Icon::Error);
            return false;
        case UploadAnswer::Same:
            prompter.message(texts::kUploadSame);
            return true;
        case UploadAnswer::Ok:
            prompter.message(texts::kUploadOk);
            return true;
        case UploadAnswer::Unexpected:
            break;
    }
    prompter.message(texts::kUnexpectedAnswer, util::Icon::Error);
    return false;
}

std::optional<ListReply> fetchProfileList(const util::ServerAccess& server, util::Prompter& prompter,
                                          const std::string& search) {
    util::FetchResult r = server.fetch(listUrl(search));
    if (!r.ok) {
        prompter.message(r.error, util::Icon::Error);
        return std::nullopt;
    }
    ListReply list = parseListReply(r.body);
    // A "NOT FOUND" reply carries no error and is returned for the caller to handle; only unusable
    // replies are shown here.
    if (!list.error.empty()) {
        prompter.message(list.error, util::Icon::Error);
        return std::nullopt;
    }
    return list;
}

std::optional<ProfileReply> fetchProfile(const util::ServerAccess& server, util::Prompter& prompter, long long id,
                                         const TProtocol& base) {
    util::FetchResult r = server.fetch(profileUrl(id));
    if (!r.ok) {
        prompter.message(r.error, util::Icon::Error);
        return std::nullopt;
    }
    // parseProfileReply sets profile only on success, so when it is missing, error holds the
    // message.
    ProfileParse parsed = parseProfileReply(r.body, base);
    if (!parsed.profile) {
        prompter.message(parsed.error, util::Icon::Error);
        return std::nullopt;
    }
    return parsed.profile;
}

}  // namespace rivo::remote
