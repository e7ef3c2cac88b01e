#pragma once
// The lircd.conf being edited: its keys with their codes and remarks, the
// file's remark lines, and the variant it is written in. One document is
// shared by the editor window, its dialogs and the terminal commands.
#include <optional>
#include <string>
#include <vector>

#include "analysis/Protocol.h"

namespace rivo::lirc {

using analysis::T6ByteArray;

struct T_LircEntry {
    std::string KeyName;  // case kept, e.g. KEY_POWER
    std::string KeyHint;  // remark, may be empty
    std::vector<T6ByteArray> Code;  // first code first; may be empty
    std::string Info;     // carried along, never written
    bool operator==(const T_LircEntry&) const = default;
};

// The name a configuration has before it was saved anywhere.
inline constexpr const char* kUnnamed = "unbenannt";

enum class LircDriverVariant : int { IRMan = 0, UIRT2 = 1 };

// How the opened file's remote lays out its codes in LIRC's 64 bits: shown
// to the user; the writer always writes the receiver's own layout.
struct LircLayout {
    int bits = 0, preDataBits = 0, postDataBits = 0;
    bool operator==(const LircLayout&) const = default;
};

struct LircDocument {
    std::vector<T_LircEntry> LircEntries;
    std::vector<std::string> Remarks;  // the lines of the remarks box
    std::string LircFileName;          // empty: no configuration; kUnnamed: new, never saved
    bool LircModified = false;
    bool LinuxLineEnds = false;
    LircDriverVariant LircDriver = LircDriverVariant::IRMan;
    bool WriteConfigStrings = false;
    // The remote's name in LIRC as the opened file has it; empty for a new
    // configuration, which takes the device's profile name.
    std::string RemoteName;
    // Of a file with several remotes, every line outside this one and its
    // header (the other remotes, comments between and around them), as the
    // lines stood: written back unchanged before and after this one.
    std::vector<std::string> RemotesBefore, RemotesAfter;
    LircLayout Layout;  // as read; zero for a new configuration

    bool hasConfiguration() const { return !LircFileName.empty(); }
    // True when saving must first ask for a file name.
    bool needsFileName() const { return LircFileName.empty() || LircFileName == kUnnamed; }

    // Inserts a copy at index; an index at or past the end (or negative) appends.
    void insertIntoLircArray(int index, const T_LircEntry& entry);
    void deleteFromLircArray(int index);
    void clearLircArray() { LircEntries.clear(); }
    // Index of the last entry with exactly this name, -1 if none.
    int indexOfKey(const std::string& name) const;
};

// 12 upper-case hexadecimal digits, byte 0 first.
std::string T6ByteArrayToString(const T6ByteArray& code);
// Byte i from the digits at 2i and 2i+1; only the first 12 characters count.
// Characters that are not hexadecimal digits, and missing ones, count as 0.
T6ByteArray StringToT6ByteArray(const std::string& text);

// Splits at runs of the separator; an empty text gives one empty token.
std::vector<std::string> parseLine(char separator, const std::string& text);

// Only A-Z, a-z, 0-9 and "_": anything else would not survive as one LIRC
// key name (an empty name passes; callers check emptiness first).
bool check_Keyname(const std::string& name);
// Exactly 12 hexadecimal digits.
bool Validate_FBCode(const std::string& text);

bool isZeroCode(const T6ByteArray& code);

}  // namespace rivo::lirc
