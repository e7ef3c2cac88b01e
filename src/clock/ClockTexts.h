/*
 * German texts that the clock and wake-up actions show the user, plus two help topic numbers; the
 * wording is part of what users and scripts see, so change it only on purpose.
 */
#pragma once
// What the clock and wake-up timer tell the user, word for word.
namespace rivo::clock::texts {

inline constexpr const char* kIncompleteDate = "Bitte geben Sie ein vollständiges Datum ein!";
// Every two-line text here breaks with \n\r, the line feed before the carriage return; keep that
// order when adding one.
inline constexpr const char* kInvalidDate = "Das angegebene Datum ist ungültig!\n\rGeben Sie ein gültiges Datum ein!";
inline constexpr const char* kIncompleteTime = "Bitte geben Sie eine vollständige Uhrzeit ein!";
inline constexpr const char* kInvalidTime =
    "Die angegebene Uhrzeit ist ungültig!\n\rGeben Sie eine gültige Uhrzeit ein!";
inline constexpr const char* kCorrectionNotANumber =
    "Der angegebene Korrektur-Wert ist keine gültige Zahl!\n\rDer alte Korrektur-Wert bleibt unverändert!";
inline constexpr const char* kCorrectionChanged =
    "Sie haben den Korrektur-Wert verändert.\n\rSoll der neue Wert in die Uhr übertragen werden?";
inline constexpr const char* kClockSet = "Die Uhrzeit wurde erfolgreich eingestellt";
inline constexpr const char* kWakeupOffDone = "Der Wakeup-Timer wurde deaktiviert!";
inline constexpr const char* kWakeupSet = "Der Wakeup-Timer wurde erfolgreich programmiert.";
inline constexpr const char* kActivateWakeupFirst = "Zum Editieren zuerst den Wakeup aktivieren!";
inline constexpr const char* kAutoCalNeeds12Hours =
    "Um die automatische Kalibrierung nutzen zu können,\n\rmüssen mind. 12 Stunden seit dem letzten Stellen der Uhr "
    "vergangen sein.";
inline constexpr const char* kAutoCalHelpLink = "Was ist die automatische Kalibrierung?";
inline constexpr const char* kAutoCalHelpHint = "Klick für weitere Informationen";
inline constexpr int kAutoCalHelpTopic = 60504010;
inline constexpr int kClockHelpTopic = 60504000;

}  // namespace rivo::clock::texts
