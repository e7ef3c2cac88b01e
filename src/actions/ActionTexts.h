/*
 * User-visible German texts of the action windows, editors and checks, kept as inline constexpr C
 * strings so that every file including this header shares one definition of each. The embedded
 * "\n" breaks are part of the message layout and go to the dialogs unchanged.
 */
#pragma once
// The user texts of the action windows and editors, word for word.
namespace rivo::actions::texts {

// Matches the text codeColumnText shows for an entry holding the any-code value.
inline constexpr const char* kAnyCode = "jeder Code";
inline constexpr const char* kNoOnOffAction = "noch keine On/Off-Aktion definiert";
inline constexpr const char* kNoIoAction = "noch keine I/O-Aktion definiert";

// mayAdd shows this as a warning when the memory check returns Refuse, and nothing is added.
inline constexpr const char* kMemoryFull = "Es ist kein Speicher mehr für eine weitere Aktion verfügbar!";
// The question mayAdd asks for Ask in the power window, with Yes and Cancel buttons. Only the code
// length is named, because an on/off entry has no delays.
inline constexpr const char* kMemoryNearFullOnOff =
    "Der verbleibende freie Speicher im Device\nreicht eventuell nicht mehr für eine weitere Aktion.\n\n"
    "(abhängig von der Länge des Fernbedienungs-Codes)\n\nWollen Sie mit dem Erstellen der Aktion fortfahren?";
// The output window's version of the near-full question, which also names the delays, since an
// output action's flag byte decides whether delay bytes are written.
inline constexpr const char* kMemoryNearFullAction =
    "Der verbleibende freie Speicher im Device\nreicht eventuell nicht mehr für eine weitere Aktion.\n\n"
    "(abhängig von der Länge des FB-Codes und ob Verzögerung benutzt wird)\n\n"
    "Wollen Sie mit dem Erstellen der Aktion fortfahren?";
inline constexpr const char* kTableTooLarge =
    "Der Speicher im Device reicht leider nicht aus,\num alle Ihre Aktionen zu speichern.\n\n"
    "Bitte entfernen Sie eine Aktion bevor Sie speichern!";
// Shown when reading the action table fails.
inline constexpr const char* kReadError = "Fehler beim Einlesen der Schalt-Aktionen!";
// A table that was not read whole is not written back.
inline constexpr const char* kNotReadWhole =
    "Die Schalt-Aktionen konnten nicht vollständig eingelesen werden.\n"
    "Damit keine Aktion verloren geht, werden sie nicht auf das Gerät übertragen.";
// closeWithTransfer asks this only when the table has changed, and writes nothing unless the
// answer is Yes.
inline constexpr const char* kTransferQuestion = "Wollen Sie die Änderungen auf das Gerät übertragen?";
// closeWithTransfer shows this for every save result except Ok and Incomplete.
inline constexpr const char* kTransferFailed = "Bei der Übertragung ist ein Fehler aufgetreten!";
// confirmDelete asks this with Yes and No buttons. Only Yes deletes.
inline constexpr const char* kDeleteQuestion = "Wollen Sie die markierte Schaltaktion tatsächlich löschen?";

// The output-action and input-event wordings match the two non-None Mismatch cases.
inline constexpr const char* kOutputOnInputPin =
    "Der gewählte I/O-Pin ist aktuell als Eingang konfiguriert!\nDiese Aktion wird niemals ausgelöst!";
inline constexpr const char* kInputOnOutputPin =
    "Der gewählte I/O-Pin ist aktuell als Ausgang konfiguriert!\nDieser Event wird niemals ausgelöst!";

// Editors.
inline constexpr const char* kCodeMissing = "Geben Sie zuerst einen Fernbedienungs-Code an!";
inline constexpr const char* kCodeInvalid = "Der angegebene Fernbedienungs-Code ist ungültig!";
// An all-zero code would be stored as "every key".
inline constexpr const char* kCodeAllZero =
    "Ein Fernbedienungs-Code aus lauter Nullen kann nicht gespeichert werden,\n"
    "das Gerät würde ihn als \"jeder Code\" auslegen!";
inline constexpr const char* kNoOnNoOff =
    "Es ist weder Ein- noch Ausschalten ausgewählt!\nDer Befehl hat so keinen Effekt!";
inline constexpr const char* kNoPin = "Sie müssen einen Ausgang zum Schalten auswählen!";
inline constexpr const char* kNoMode = "Sie müssen einen Schalt-Modus auswählen!";
inline constexpr const char* kNoArt = "Sie müssen die Art des Schaltvorganges auswählen!";
inline constexpr const char* kNoExec = "Sie müssen auswählen, wann der Vorgang ausgeführt werden soll!";
// A delay keeps its value in bits 0-6, so 127 is the largest value. Bit 7 only switches the unit
// to minutes.
inline constexpr const char* kDelayTooLarge = "Der Wert für die Verzögerung kann max. 127sec oder min betragen!";
inline constexpr const char* kUseOutputPinAnyway =
    "Der gewählte I/O-Pin ist aktuell als Ausgang konfiguriert!\nDiesen Pin trotzdem verwenden?";
inline constexpr const char* kUseInputPinAnyway =
    "Der gewählte I/O-Pin ist aktuell als Eingang konfiguriert!\nDiesen Pin trotzdem verwenden?";

}  // namespace rivo::actions::texts
