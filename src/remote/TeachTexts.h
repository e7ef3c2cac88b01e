/*
 * Holds, as inline constexpr C strings, every fixed German text teach-in shows on its wizard
 * pages, asks in its dialogs or writes into its log. Being inline, each constant has one
 * definition shared by all translation units that include the header, with no matching source
 * file. Each text sits in a block of the namespace by where it appears: page headings,
 * running-page hints, page-1 message, toggle-bit and mask results, RAW-mode warnings and log
 * lines.
 */
#pragma once
// What teach-in says to the user and writes into its log, word for word.
namespace rivo::remote::teach_text {

// Page headings of the wizard.
inline constexpr const char* kPageName = "neues Profil erstellen";
// Each page has its own heading constant, so one page's title changes without touching the others.
inline constexpr const char* kPageDetection = "Erkennung der Fernbedienung";
inline constexpr const char* kPageToggleBit = "Erkennung des Toggle-Bits";
inline constexpr const char* kPageSystemMask = "Erkennung der System-Maske";
inline constexpr const char* kPageSaving = "Einstellungen werden gespeichert...";
inline constexpr const char* kPageFinished = "Erkennung abgeschlossen";

// Instructions of the running pages.
inline constexpr const char* kDetectionHint1 =
    "Drücken Sie nun nacheinander möglichst viele verschiedene Tasten der Fernbedienung.";
// The hint comes in numbered parts, each its own constant, so each part can stand on its own line.
inline constexpr const char* kDetectionHint2 =
    "Halten Sie dabei die Tasten NICHT gedrückt, sondern drücken Sie diese jeweils nur kurz.";
inline constexpr const char* kDetectionHint3 = "Drücken Sie Tasten bis der Balken komplett gefüllt ist.";
// The toggle-bit hints ask for one key pressed repeatedly, unlike the detection hints, which ask
// for many different keys.
inline constexpr const char* kToggleHint1 = "Drücken Sie nun eine Taste mehrmals nacheinander.";
inline constexpr const char* kToggleHint2 = "Drücken Sie immer die gleiche Taste!";
inline constexpr const char* kToggleHint3 =
    "Halten Sie dabei die Taste NICHT gedrückt, sondern drücken Sie diese jeweils nur kurz.";
inline constexpr const char* kToggleHint4 = "Drücken Sie die Taste bis der Balken komplett gefüllt ist.";
// The mask hint also comes in two constants; the second ends in a colon.
inline constexpr const char* kMaskHint1 =
    "Als letzter Schritt muß jetzt noch erkannt werden, welche Bits des Codes für das Gerät und welche für die "
    "entsprechende Taste stehen.";
inline constexpr const char* kMaskHint2 =
    "Drücken Sie dazu nun nacheinander möglichst viele verschiedene Tasten der Fernbedienung, bis der Balken "
    "gefüllt ist:";
// The result-panel texts are kept apart from the running-page hints.
inline constexpr const char* kDetectionSuccess = "Erkennung erfolgreich";
inline constexpr const char* kMaskFinished1 = "Die Erkennung der Fernbedienung ist nun abgeschlossen.";
inline constexpr const char* kRawSettings = "Folgende Einstellungen wurden ermittelt:";

// Page 1.
inline constexpr const char* kNameMissing = "Sie müssen einen Namen für das Profile angeben!";

// Toggle-bit result.
inline constexpr const char* kNoToggleBit = "Diese Fernbedienung verwendet kein Togglebit.";
// Two texts state the toggle-bit outcome: none in use, or not recognised correctly.
inline constexpr const char* kToggleBitUnclear = "Das Toggle-Bit konnte nicht korrekt erkannt werden.";
inline constexpr const char* kSameKey = "Sie müssen immer die gleiche Taste drücken!";
// Its wording differs from kToggleBitUnclear even though both report an unclear toggle bit.
inline constexpr const char* kToggleRetryQuestion = "Das Toggle-Bit konnte nicht eindeutig erkannt werden.";

// System-mask failure.
inline constexpr const char* kMaskRetryQuestion =
    "Probleme beim Erkennen der Tastencodes.\r\nDer Anlernvorgang sollte komplett wiederholt werden.\r\n\r\n"
    "Klicken Sie Ignorieren, um den Code ohne erneutes Anlernen zu verwenden.";

// RAW mode with five identical frames.
inline constexpr const char* kRawSameSignal =
    "Es wird immer das gleiche Signal empfangen!\r\n\r\n"
    "Entweder Sie drücken immer die gleiche Taste oder es handelt sich um einen NRC17-Code.\r\n"
    "Drücken Sie zur Überprüfung deshalb jetzt unbedingt verschiedene Tasten!";
// Embedded "\r\n" pairs break the message into lines; a doubled pair leaves an empty line.
inline constexpr const char* kRawStillSame =
    "Es wird trotzdem immer das gleiche Signal empfangen!\r\n\r\n"
    "Die verwendete Fernbedienung ist vermutlich nicht mit diesem Gerät kompatibel";

// Log lines.
inline constexpr const char* kLogStartToggle = "Starte Toggle-Bit-Erkennung!";
inline constexpr const char* kLogStartMask = "Starte Erkennung der System-Maske!";
// The text ends in a blank, so anything joined after it stays separated.
inline constexpr const char* kLogToggleDone = "Erkennung des ToggleBits abgeschlossen. ";
inline constexpr const char* kLogToggleFailed =
    "!!!--- Das Toggle-Bit konnte nicht eindeutig erkannt werden. ---!!!";
// The "!!!---" frame makes failure lines stand out among the stamped log lines.
inline constexpr const char* kLogMaskFailed =
    "!!!--- Die Systemmaske kann nicht ermittelt werden. Die Tastentcodes sind nicht konsistent! ---!!!";
// It ends at "Maske=", so the mask value can follow directly.
inline constexpr const char* kLogMaskDone = "System-Maske wurde erfolgreich ermittelt: Maske=";
// This is the log line of a successful finish before the protocol goes to the device.
inline constexpr const char* kLogFinish =
    "Erkennung erfolgreich abgeschlossen, Protokoll wird in das Gerät übertragen...";

}  // namespace rivo::remote::teach_text
