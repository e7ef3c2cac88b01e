/*
 * Builds the lircd.conf text for one document and saves it. formatLircConf appends, in this order:
 * the lines kept from before this remote, a fixed header with model, receiver and the optional
 * remarks and auto-configuration strings, fixed instruction blocks, the remote section for the
 * chosen variant, the codes block, then the lines kept from after it. Every line passes through
 * toFileText and gets the document's line end, except key lines, which are built in file text
 * already so their padding counts the file's characters. saveFileTo writes that text and clears
 * the modified flag only when the write succeeded.
 */
#include <cstdio>

#include "lirc/LircFile.h"
#include "util/AtomicFile.h"
#include "lirc/FileText.h"
#include "util/Text.h"

namespace rivo::lirc {
namespace {

// A "#" followed by 76 dashes, 77 characters in all.
const std::string kRule = "#" + std::string(76, '-');

// "0102FF": the block's bytes as two upper-case digits each, nothing between.
std::string blockHex(const std::string& bytes) {
    std::string hex = util::hexBytes(bytes);
    // The reader recognises the configuration-string line only while it splits into exactly two
    // tokens, so no blank may stay inside the hex.
    std::erase(hex, ' ');
    return hex;
}
// Four blanks of indent plus the name, padded so the code starts at this column for names of up to
// 24 characters.
constexpr std::size_t kKeyPartWidth = 29;

}  // namespace

std::string lircRemoteName(const std::string& profileName) {
    // An empty name still yields a value, so the name line is never left bare.
    if (profileName.empty()) return "unknown";
    std::string name = profileName;
    for (char& c : name)
        // Blanks and control characters would end or split the name for lircd.
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '#' || c == '\x7F') c = '_';
    return name;
}

std::string remoteNameToWrite(const LircDocument& doc, const std::string& profileName) {
    // Either name goes through lircRemoteName, so the written name is never empty and holds no
    // blank or "#".
    if (!doc.RemoteName.empty() && doc.RemoteName != "unknown") return lircRemoteName(doc.RemoteName);
    return lircRemoteName(profileName);
}

std::string formatLircConf(const LircDocument& doc, const WriterDeviceData& device) {
    // Follows the read file's first line end; a new document has false here and gets CRLF.
    const std::string eol = doc.LinuxLineEnds ? "\n" : "\r\n";
    std::string out;
    auto line = [&](const std::string& utf8) { out += toFileText(utf8) + eol; };

    // A file's other remotes and the lines around them stay as they were, in
    // their places; this remote's header and lines take theirs.
    for (const auto& l : doc.RemotesBefore) line(l);
    // One blank line separates the kept lines from this header, unless the last kept line is
    // already blank after trimming.
    if (!doc.RemotesBefore.empty() && !util::trim(doc.RemotesBefore.back()).empty()) line("");
    line(kFileHeaderLine);
    line("#");
    line("# brand:      unknown");
    line("# model:      " + device.profileName);
    // Read back with tabs as blanks and lower-cased, this gives the token "rivomaticusb" that
    // spares the reader's foreign-file warning.
    line("# receiver:\t  RivomaticUSB");
    if (!doc.Remarks.empty()) {
        line("#");
        // An empty first remark is still written with its tag, and the reader keeps it, so the
        // remark lines survive a round trip unchanged.
        line("# remark:   " + doc.Remarks.front());
        for (std::size_t i = 1; i < doc.Remarks.size(); ++i) line("#           " + doc.Remarks[i]);
    }
    if (doc.WriteConfigStrings && device.autoConfig) {
        const auto& ac = *device.autoConfig;
        line("#");
        line("#--- Konfigurations-Strings zur Auto-Konfiguration für Easy-VDR (und andere Programme) ---");
        line("#");
        line("# Brovi_FB_Name_Str=\"" + ac.name + "\"");
        // Reading this line back sets WriteConfigStrings, so the flag survives saving and
        // reopening.
        line("# Brovi_FB_Conf_Str=\"" + blockHex(ac.protocolBlock) + "\"");
        for (std::size_t i = 0; i < ac.powerOnCodes.size(); ++i)
            line("# Brovi_FB_Pwr_On_" + std::to_string(i) + "=\"" + T6ByteArrayToString(ac.powerOnCodes[i]) + "\"");
    }
    line("#");
    line(kRule);
    line("# ATTENTION! Do NOT use \"irrecord\" to automaticly learn key-codes");
    line("# This will generate wrong remote settings with the RivomaticUSB!");
    line("#");
    line("# Manually fill in key-names and key-codes in the \"codes section\" or");
    line("# use the \"lircd.conf\"-tool of the RivomaticUSB configuration software");
    line("#");
    line(kRule);
    line("# Do NOT change the following remote settings");
    line("# These settings depends on the RivomaticUSB and are independent from");
    line("# the used remote control.");
    line("#");
    line("# You can change the name of the remote control to assign the file to the");
    line("# remote control.");
    line("# You can also add your own remarks (use the remark tag \"#\").");
    line(kRule);
    line("");
    line("begin remote");
    line("");
    // UIRT2 gives a plain 48-bit layout; IRMan adds 16 bits of 0xFFFF pre-data below, making the
    // 64 bits the reader also accepts.
    if (doc.LircDriver == LircDriverVariant::UIRT2) line("  driver          uirt2");
    line("  name            " + remoteNameToWrite(doc, device.profileName));
    line("  bits            48");
    line("  flags           SPACE_ENC");
    line("  eps             30");
    line("  aeps            100");
    line("  one             0  0");
    line("  zero            0  0");
    if (doc.LircDriver == LircDriverVariant::IRMan) {
        line("  pre_data_bits   16");
        line("  pre_data        0xFFFF");
    }
    line("  post_data_bits  0");
    line("  post_data       0x0");
    line("  gap             65536");
    line("  repeat_bit      0");
    line("  toggle_bit_mask 0x0");
    line("");
    line("");
    line(kRule);
    line("# Here (after the \"begin codes\" tag) fill in the keycodes (one key per row)");
    line("# Use the following syntax:");
    line("#");
    line("# KEY_1    0x03B800000000\t# remark (optional)");
    line("#");
    line("# Description:\tKEY_1:  the name of the remote button");
    line("#\t\t\tfor a full list of available key names use the");
    line("#\t\t\tfollowing command: \"irrecord --list-namespace\"");
    line("#");
    line("#       0x3B800000000:  IR-code of the remote button (48-bit hexcode)");
    line("#");
    line("#\t     # remark:  optional remark for the named key");
    line("#\t\t\tthis remark will be showed in the \"lircd.conf\"-tool");
    line("#\t\t\tof the configuration software");
    line(kRule);
    line("");
    line("");
    line("  begin codes");
    line("");
    // Key lines are laid out in the file's code page, so that the columns
    // count characters as the file holds them.
    auto raw = [&](const std::string& bytes) { out += bytes + eol; };
    for (const auto& e : doc.LircEntries) {
        std::string keyPart = "    " + toFileText(e.KeyName);
        // A long name must not run into its code, or LIRC reads one token.
        if (keyPart.size() < kKeyPartWidth)
            keyPart.resize(kKeyPartWidth, ' ');
        else
            keyPart += ' ';
        // A key without codes gets twelve zeros; the reader skips zero codes, so it comes back
        // with an empty Code list.
        std::string first = keyPart + "0x" + (e.Code.empty() ? "000000000000" : T6ByteArrayToString(e.Code.front()));
        if (!e.KeyHint.empty()) first += "      # " + toFileText(e.KeyHint);
        raw(first);
        // Each further code goes on its own line under the same name, because the reader keeps
        // only the first code of a line but appends codes of a repeated name to that entry.
        for (std::size_t i = 1; i < e.Code.size(); ++i) raw(keyPart + "0x" + T6ByteArrayToString(e.Code[i]));
    }
    line("");
    line("  end codes");
    line("");
    line("end remote");
    // Mirrors the blank line before the header, now between "end remote" and the lines kept after
    // it.
    if (!doc.RemotesAfter.empty() && !util::trim(doc.RemotesAfter.front()).empty()) line("");
    for (const auto& l : doc.RemotesAfter) line(l);
    return out;
}

std::optional<std::string> saveFileTo(LircDocument& doc, const std::string& path, const WriterDeviceData& device) {
    // On failure the returned message is passed on and LircModified stays set.
    if (auto error = util::writeFileAtomically(path, formatLircConf(doc, device))) return error;
    doc.LircModified = false;
    return std::nullopt;
}

}  // namespace rivo::lirc
