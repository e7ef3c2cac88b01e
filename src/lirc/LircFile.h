#pragma once
// lircd.conf as this receiver needs it: 48-bit codes, space encoding, no
// pulse lengths, whatever handset was learned. The writer produces the same
// text line for line every time; the reader also takes files written by
// hand or by other tools and says what it had to bend.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lirc/LircDocument.h"
#include "util/FileRead.h"
#include "util/Prompter.h"

namespace rivo::lirc {

// The first line the writer writes: in a file with several remotes it
// marks where the header of a remote written by this program begins.
inline constexpr const char* kFileHeaderLine = "# lircd.conf - Configuration for Brovi Rivomatic-USB";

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

// The name the file's name line will carry: the document's own (what the
// opened file had, or what the user chose), else the device's profile name.
// "unknown", the writer's stand-in when it knew no name, counts as none.
std::string remoteNameToWrite(const LircDocument& doc, const std::string& profileName);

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
    // Every remote of the file by its name, in file order, and the one read.
    std::vector<std::string> remoteNames;
    std::size_t remoteIndex = 0;
    std::string remoteName;
    LircLayout layout;
    // Of a file with several remotes, every line before and after the one
    // read (and its header): the other remotes and the comments around them.
    std::vector<std::string> remotesBefore, remotesAfter;
};

// Reads the bytes of a lircd.conf (Windows-1252); of a file with several
// remotes only the one at `remote` (counted from 0 in file order). Code
// tokens are numbers as lircd reads them (0x hexadecimal, 0 octal, else
// decimal); pre-data, code and post-data side by side make one number, of
// which the receiver's code is the lowest 48 bits.
LircReadResult parseLircConf(const std::string& bytes, std::size_t remote = 0);

// The names of the file's remotes, in file order ("" for one without a
// name line); empty when the file has no "begin remote".
std::vector<std::string> listLircRemotes(const std::string& bytes);

// Picks one of several remotes by its name: its index, or nothing when the
// user cancelled.
using ChooseRemote = std::function<std::optional<std::size_t>(const std::vector<std::string>& names)>;

// Loads a file into the document and shows the reader's message, if any.
// A file with several remotes asks `choose` which one (without it, the first
// is read). Loaded: keys, remarks, variant, remote name and the other
// remotes replace the document's (file name and modified flag are the
// caller's). Rejected: only the remarks are replaced. Failed (unreadable
// file, malformed number or code) or no remote chosen: nothing changes.
// Returns true when loaded.
bool readFromFile(LircDocument& doc, const std::string& path, util::Prompter& prompter,
                  const ChooseRemote& choose = {});
// The same for bytes already read (with readLircFileBytes).
bool loadLircBytes(LircDocument& doc, const std::string& bytes, util::Prompter& prompter,
                   const ChooseRemote& choose = {});
// The bytes of a lircd.conf; a file larger than any lircd.conf is refused
// before it is read whole. The message names the file.
util::FileRead readLircFileBytes(const std::string& path);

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
inline constexpr const char* kChooseRemoteTitle = "Fernbedienung auswählen";
inline constexpr const char* kChooseRemote =
    "Die Datei enthält mehrere Fernbedienungen.\nWelche soll bearbeitet werden? Die anderen\nbleiben beim Speichern "
    "unverändert erhalten.";
// Notes added to the reader's message.
std::string codesCut(const std::vector<std::string>& keys);
std::string codesDropped(const std::vector<std::string>& lines);
std::string includesIgnored(const std::vector<std::string>& lines);
}  // namespace texts

}  // namespace rivo::lirc
