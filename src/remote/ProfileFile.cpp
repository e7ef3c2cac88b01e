/*
 * Writes and reads profile files. A file holds a version header line, CR LF, a 16-byte
 * Windows-1252 name field padded with zero bytes, and the protocol block from encodeProtocolBlock.
 * Writing picks the header by whether the firmware keeps repeat values. Reading uses that header
 * and the body length (40, 41 or 42 bytes) to decide how bytes 34 and 35 are taken. Parsing
 * applies the file onto a copy of the caller's current protocol and reports every refusal through
 * LoadedProfile.error.
 */
#include "remote/ProfileFile.h"

#include <sstream>

#include "remote/ProfileName.h"
#include "remote/ProtocolBlock.h"
#include "util/AtomicFile.h"
#include "util/Codec1252.h"

namespace rivo::remote {

using analysis::TProtocol;

namespace {

constexpr std::uint8_t kDefaultPause = 36;
constexpr std::uint8_t kDefaultRepeatDelay = 48;
constexpr std::uint8_t kDefaultRepeatInterval = 24;
// A profile file has 89 bytes at most; bigger files are refused unread.
constexpr util::FileLimit kProfileFileLimit{4096, "eine Profildatei"};

enum class HeaderVersion { None, V10, V21 };

HeaderVersion headerVersion(const std::string& header) {
    if (header == kProfileHeaderV10) return HeaderVersion::V10;
    if (header == kProfileHeaderV21) return HeaderVersion::V21;
    return HeaderVersion::None;
}

LoadedProfile failed() {
    LoadedProfile r;
    r.error = kProfileLoadError;
    return r;
}

// Bytes 34 and 35 of a 42-byte body: what they mean depends on the header,
// what the device can keep on its firmware.
void applyFirmwareBytes(TProtocol& p, HeaderVersion header, std::uint8_t b34, std::uint8_t b35,
                        std::uint8_t firmwareVersion) {
    // Three cases. Firmware without repeat values takes b34 as the pause, unless the file is v2.1:
    // there b34 is a repeat delay, so the pause falls back to 36. Firmware with repeat values
    // takes both bytes from a v2.1 file, or defaults 48 and 24 for a v1.0 file. b35 is read only
    // in the v2.1 repeat case.
    bool fileHasRepeat = header == HeaderVersion::V21;
    if (!firmwareStoresRepeat(firmwareVersion)) {
        p.Pause = fileHasRepeat ? kDefaultPause : b34;
    } else if (fileHasRepeat) {
        p.RepeatDelay = b34;
        p.RepeatInterval = b35;
    } else {
        p.RepeatDelay = kDefaultRepeatDelay;
        p.RepeatInterval = kDefaultRepeatInterval;
    }
}

}  // namespace

std::string ReadStringFromFile(std::istream& in, std::size_t maxChars) {
    std::string result;
    while (result.size() < maxChars) {
        int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            // get at the end sets failbit, which would make the caller's following seekg and reads
            // fail.
            in.clear();  // the end of the stream is not an error for the caller
            break;
        }
        // The stopping byte is put back for the caller. Both the CR of the header line and the
        // zero padding of the name end a field here, so a short name reads back without its
        // padding.
        if (c < 31) {
            in.unget();
            break;
        }
        result += static_cast<char>(c);
    }
    return result;
}

std::string profileFileBytes(const std::string& utf8Name, const TProtocol& p, std::uint8_t firmwareVersion) {
    // 29 header bytes plus CR LF put the name at offset 31, and the 16-byte name field puts the
    // block at 47.
    std::string out = firmwareStoresRepeat(firmwareVersion) ? kProfileHeaderV21 : kProfileHeaderV10;
    out += "\r\n";
    std::string name = profileNameFileBytes(utf8Name);
    name.resize(kMaxProfileNameLength, '\0');
    out += name;
    auto block = encodeProtocolBlock(p, firmwareVersion);
    out.append(block.begin(), block.end());
    return out;
}

std::optional<std::string> saveProfileFile(const std::filesystem::path& path, const std::string& utf8Name,
                                           const TProtocol& p, std::uint8_t firmwareVersion) {
    return util::writeFileAtomically(path, profileFileBytes(utf8Name, p, firmwareVersion));
}

LoadedProfile parseProfile(const std::string& bytes, const TProtocol& current, std::uint8_t firmwareVersion) {
    std::istringstream in(bytes);
    // Reads at most 32 bytes; the header's CR stops the read after its 29 characters.
    HeaderVersion header = headerVersion(ReadStringFromFile(in, 32));
    if (header == HeaderVersion::None || bytes.size() < kProfileBodyOffset) return failed();

    // The two bytes after the header are skipped unchecked.
    in.seekg(kProfileNameOffset);
    std::string name = ReadStringFromFile(in, kMaxProfileNameLength);

    const auto* body = reinterpret_cast<const std::uint8_t*>(bytes.data()) + kProfileBodyOffset;
    std::size_t bodyLength = bytes.size() - kProfileBodyOffset;
    if (bodyLength < 40 || bodyLength > 42) return failed();
    // The last six body bytes are the system code and are left out of the blank test.
    if (noDeviceStoresThis(body, body + bodyLength - 6)) {
        LoadedProfile blank = failed();
        blank.error += kProfileBodyBlank;
        return blank;
    }

    LoadedProfile r;
    r.protocol = current;
    TProtocol& p = r.protocol;
    decodeCommonBlockBytes(body, p);
    decodeSystemBytes(body + bodyLength - 6, p);
    // A 40-byte body has no pause byte, so the default is used; a 41-byte body carries the pause
    // at index 34.
    if (bodyLength == 40) p.Pause = kDefaultPause;
    if (bodyLength == 41) p.Pause = body[34];
    if (bodyLength == 42) applyFirmwareBytes(p, header, body[34], body[35], firmwareVersion);
    r.name = util::fromCp1252(name);
    r.ok = true;
    return r;
}

LoadedProfile loadProfileFile(const std::filesystem::path& path, const TProtocol& current,
                              std::uint8_t firmwareVersion) {
    auto read = util::readFileBounded(path, kProfileFileLimit);
    if (!read.ok()) {
        LoadedProfile r;
        // readFileBounded's own message is preferred; the open-failure text is used only when it
        // has none.
        r.error = read.messageOr("Die Datei \"" + path.string() + "\" konnte nicht geöffnet werden!");
        return r;
    }
    return parseProfile(read.bytes, current, firmwareVersion);
}

}  // namespace rivo::remote
