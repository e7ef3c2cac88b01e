#pragma once
// lircd.conf as this receiver needs it: 48-bit codes, space encoding, no
// pulse lengths, whatever handset was learned. The writer produces the same
// text line for line every time; the reader also takes files written by
// hand or by other tools and says what it had to bend.
#include <optional>
#include <string>
#include <vector>

#include "lirc/LircDocument.h"
#include "util/Prompter.h"

namespace rivo::lirc {

// The auto-configuration comment lines that other programs read to set up
// the receiver: profile name, protocol block, power-on codes.
struct AutoConfigData {
    std::string name;                      // UTF-8
    std::string protocolBlock;             // the bytes "FPR" answered, as received
    std::vector<T6ByteArray> powerOnCodes; // every on/off entry's code, in table order
};

// What the writer takes from the device.
struct WriterDeviceData {
    std::string profileName = "unknown";  // UTF-8, as the device holds it
    std::optional<AutoConfigData> autoConfig;
};

// The remote name as LIRC reads it from the name line: lircd stops at the
// first blank and treats "#" as a comment, so those become "_"; an empty
// name would leave the line without a value.
std::string lircRemoteName(const std::string& profileName);

// The complete file, in Windows-1252 (characters that it lacks become "?").
std::string formatLircConf(const LircDocument& doc, const WriterDeviceData& device);

// Writes the document to `path` through a temporary file. On success clears
// LircModified; on failure returns the message to show (naming the file and
// the cause), keeps LircModified and leaves a previous file untouched.
std::optional<std::string> saveFileTo(LircDocument& doc, const std::string& path, const WriterDeviceData& device);

struct LircReadResult {
    enum class Outcome { Loaded, Rejected, Failed };
    Outcome outcome = Outcome::Failed;
    // Loaded: at most one warning (empty when none). Rejected and Failed:
    // the message to show.
    std::string message;
    std::vector<T_LircEntry> entries;
    std::vector<std::string> remarks;
    bool linuxLineEnds = false;
    LircDriverVariant driver = LircDriverVariant::IRMan;
    bool writeConfigStrings = false;
};

// Reads the bytes of a lircd.conf (Windows-1252).
LircReadResult parseLircConf(const std::string& bytes);

// Loads a file into the document and shows the reader's message, if any.
// Loaded: keys, remarks and variant replace the document's (file name and
// modified flag are the caller's). Rejected: only the remarks are replaced.
// Failed (unreadable file, malformed number or code): nothing changes.
// Returns true when loaded.
bool readFromFile(LircDocument& doc, const std::string& path, util::Prompter& prompter);

namespace texts {
inline constexpr const char* kRejected =
    "Die gewählte Datei ist keine gültige Lirc Config Datei!\nDie Datei kann nicht geladen werden.";
inline constexpr const char* kNoCodes = "Die Datei scheint gültig zu sein, enthält aber keine IR-Codes!";
inline constexpr const char* kLengthMismatch =
    "Die Länge der IR-Codes passt nicht zu einem Brovi RivomaticUSB!\n\nDie Codes werden entsprechend "
    "abgeschnitten bzw.\nmit Nullen aufgefüllt. Sie sollten alle Tastencodes überprüfen!";
inline constexpr const char* kForeignFile =
    "Die Datei wurde nicht mit diesem Programm erstellt!\n\nWenn Sie die Datei später wieder speichern, "
    "werden\nmöglicherweise relevante Parameter verändert.\nSie sollten die Original-Datei also zuvor "
    "sichern,\nfalls Sie die Einstellungen noch benötigen.";
}  // namespace texts

}  // namespace rivo::lirc
