#pragma once
// The stand-in's firmware catalogue: a folder with "firmware.lst" (one entry
// per line in the list reply's own form, "ID=3&FVersion=33&HVersion=16&
// SVersion=21"), the HEX image "<ID>.hex" and the change log "<ID>.txt" of
// each entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rivo::maker {

struct CatalogueEntry {
    int id = 0;
    int fVersion = 0;
    int hVersion = 0;
    int sVersion = 0;
    std::string line;  // as it stands in firmware.lst
};

struct Catalogue {
    bool readable = false;  // firmware.lst could be read
    std::vector<CatalogueEntry> entries;
};

Catalogue readCatalogue(const std::string& folder);

// Writes the built-in catalogue into the folder (which is created): 1.2,
// 2.0, 2.1 for hardware 1.0 and 1.2, and a 2.2 that needs program 22.
bool writeDefaultCatalogue(const std::string& folder);

// A small valid Intel HEX image for a firmware version: an extended address
// record, a few bytes in the boot area (to be skipped), 2 KiB of code from
// 0x0800, a tag at 0x7FF0 ending in the firmware version at 0x7FFF (where
// the device reads it), configuration words at 0x300000, the end-of-file
// record. Lines end with CR LF.
std::string makeTestImage(std::uint8_t fVersion, std::uint8_t hVersion);

// One Intel HEX record with its checksum (upper-case digits, no line end).
std::string hexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data);

}  // namespace rivo::maker
