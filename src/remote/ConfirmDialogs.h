#pragma once
// The decisions behind the small confirmation dialogs of the remote window:
// whether to offer a known protocol's standard settings, what the answer to
// a failed detection means, and whether to save the current profile before
// it is replaced. The windows show these texts; the terminal asks them
// through a Prompter.
#include <functional>
#include <string>

#include "analysis/Protocol.h"
#include "util/Prompter.h"

namespace rivo::remote {

// Texts of the standard-template dialog ("Standard-Einstellungen verwenden?").
namespace standard_mask_text {
inline constexpr const char* kTitle = "Standard-Einstellungen verwenden?";
inline constexpr const char* kHeading = "Standard-Vorlage verwenden?";
inline constexpr const char* kText =
    "Für das erkannte Fernbedienungs-Protokoll existiert bereits eine Vorlage mit den Standard-Einstellungen für "
    "Toggle-Bit und System-Maske.";
inline constexpr const char* kDetail1 =
    "Sie können diese Einstellungen nun entweder direkt übernehmen oder aber im weiteren Verlauf diese "
    "Einstellungen für Ihre Fernbedienung individuell neu ermittteln.";
inline constexpr const char* kDetail2 =
    "Dies empfehlen wir eigentlich nur dann, wenn mit den Standard- Einstellungen Probleme bei der Erkennung "
    "einzelner Tasten auftreten.";
inline constexpr const char* kButtonNew = "Einstellungen neu Ermitteln";       // answer No
inline constexpr const char* kButtonStandard = "Standard-Vorlage verwenden";  // answer Yes, default
}  // namespace standard_mask_text

// Texts of the failed-detection dialog ("Protokoll nicht erkannt").
namespace raw_mode_text {
inline constexpr const char* kTitle = "Protokoll nicht erkannt";
inline constexpr const char* kBold =
    "Es konnte kein konsistentes Signal empfangen werden oder das Signal benutzt eine nicht unterstützte "
    "Modulation!";
inline constexpr const char* kText =
    "Sie können die Erkennung wiederholen oder das Signal der Fernbedienung im RAW-Modus  speichern.";
inline constexpr const char* kLink = "Was ist der RAW-Modus?";
inline constexpr int kHelpTopic = 60501011;
inline constexpr const char* kButtonRetry = "Erkennung wiederholen";  // Retry
inline constexpr const char* kButtonAbort = "Abbrechen";              // Abort
inline constexpr const char* kButtonRaw = "RAW-Modus";                // Ignore
}  // namespace raw_mode_text

// After protocol detection: offer the definition's standard toggle bit and
// system mask?
bool offersStandardTemplate(const analysis::TProtocol& p);

// "Standard-Vorlage verwenden": the merged RC6/MCE coding gets its fixed mask
// and toggle bit; other templates already carry theirs from the definition.
void applyStandardTemplate(analysis::TProtocol& p);

// What the teach-in does after the failed-detection dialog.
enum class RawModeChoice { RetryDetection, Cancel, SwitchToRaw, Nothing };
RawModeChoice rawModeChoice(util::Button answer);

// The caption the remote window shows before it has read the device.
inline constexpr const char* kNotConfigured = "not configured";

inline constexpr const char* kSaveBeforeLoadQuestion = "Wollen Sie die vorhandene Konfiguration zuvor speichern?";
inline constexpr const char* kSaveBeforeCreateQuestion =
    "Das aktuelle Profil wird durch das Erstellen\neines neuen Profils überschrieben!\n\nWollen Sie das aktuelle "
    "Profil zuvor speichern?";

enum class Replace { Proceed, Stop };

// Before a file is loaded over the device's profile: Yes saves first (and
// stops when nothing was saved), No goes on, Cancel stops. `saveProfile`
// returns true when the profile was saved to a file.
Replace confirmReplaceByFile(util::Prompter& prompter, const std::string& shownName, bool profileUnsaved,
                             const std::function<bool()>& saveProfile);

// Before teach-in starts: the same with Yes and No only.
Replace confirmReplaceByTeachIn(util::Prompter& prompter, const std::string& shownName, bool profileUnsaved,
                                const std::function<bool()>& saveProfile);

}  // namespace rivo::remote
