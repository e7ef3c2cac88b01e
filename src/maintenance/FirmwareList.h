#pragma once
// What the maker's server offers for a device: the firmware list, the image
// and change-log requests, and the replies that are errors, not images.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/IntelHex.h"
#include "util/Fetch.h"

namespace rivo::maintenance {

struct TFirmware {
    int id = 0;
    std::uint8_t FVersion = 0;
    std::uint8_t HVersion = 0;
    std::uint8_t SVersion = 0;
};

struct FirmwareListResult {
    std::vector<TFirmware> FirmwareList;
    // Empty when the reply was read; else the message to show (nothing of
    // the reply is then used).
    std::string error;
    bool requestFailed = false;  // no reply at all (as opposed to a bad one)
    bool ok() const { return error.empty(); }
};

// One entry per non-empty line (lines end in CR LF; a lone LF is taken as
// well), each line "ID=..&FVersion=..&HVersion=..&SVersion=..". Unknown keys
// and pairs without "=" are ignored; a known key whose value is not a
// decimal number in its field's range makes the whole reply unusable.
FirmwareListResult parseFirmwareList(const std::string& reply);

// Request paths (from the server root).
std::string firmwareListPath(int deviceVersion);
std::string firmwareImagePath(int id);
std::string changeLogPath(int id);

// "2.1" for 33 (the list shows "Version " before it).
std::string firmwareVersionText(std::uint8_t version);
// "Version 2.1": one line of the list box.
std::string firmwareListLine(const TFirmware& entry);
// The entry selected when the list is shown: the last one whose version is
// the installed one, or none.
std::optional<std::size_t> installedEntry(const std::vector<TFirmware>& list, int firmwareVersion);
// "v2.1", or "unbekannt" below 1.0.
std::string installedVersionText(int firmwareVersion);

// Asks the server for the list of the device's hardware version; a failed
// request gives the client's message as the error.
FirmwareListResult fetchFirmwareList(const util::Fetch& fetch, int deviceVersion);

struct ImageDownload {
    HexImage image;
    std::string error;  // the message to show; empty when the image is good
    bool damaged = false;        // the server sent an image, but it failed the check
    bool requestFailed = false;  // no reply at all
    bool ok() const { return error.empty(); }
};

// Downloads an image and checks it whole: a failed request, one of the
// server's error words or a damaged image each give their message.
ImageDownload downloadFirmwareImage(const util::Fetch& fetch, int id);

// The message for an image request whose reply is one of the server's error
// words; none for anything else.
std::optional<std::string> imageReplyError(const std::string& reply);

// "X.Y" from the command line as a version byte (major and minor 0 to 15).
std::optional<std::uint8_t> parseVersionText(const std::string& text);

}  // namespace rivo::maintenance
