/*
 * Holds the firmware window's German messages, labels and questions as string constants. Several
 * are only the start of a message and get a version, an address or a reason appended where they
 * are shown. They are plain pointers to literals, so one side of each join must be a std::string,
 * as when reinitialise wraps kNotAdapted before adding the reason.
 */
#pragma once
// The firmware window's texts, as the user sees them.
namespace rivo::maintenance::texts {

// Tells the user to select a firmware version first.
inline constexpr const char* kNoSelection = "Sie müssen zuerst eine Firmware-Version auswählen!";
// A yes/no question: the chosen version is already installed; should it be installed again?
inline constexpr const char* kSameVersion =
    "Die ausgewählte Firmware-Version ist bereits auf dem Gerät installiert!\nWollen Sie diese Firmware erneut "
    "einspielen?";
// A yes/no question: the chosen version is older than the installed one; should the downgrade
// really go ahead?
inline constexpr const char* kDowngrade =
    "Die ausgewählte Firmware-Version ist älter,\nals die auf dem Gerät installierte Version!\n\nWollen Sie den "
    "Downgrade wirklich durchführen?";
// Followed by the maker's web address and ")".
inline constexpr const char* kNeedsNewerProgram =
    "Die ausgewählte Firmware-Version benötigt eine neuere Version\ndieser Konfigurations-Software!\n\nBitte laden "
    "Sie zunächst die aktuellste Version dieses Programmes\nherunter. (";
// Warns that the power-button connector's state is not ensured during the update, so the PC could
// switch off, and asks the user to disconnect it from the mainboard first. It ends by asking
// whether to start now; a yes means the connection was cut.
inline constexpr const char* kPowerButtonWarning =
    "ACHTUNG!\n\nBei der Version Ihres RivomaticUSB ist der Status des Power-Button-\nAnschlusses während dem Update "
    "nicht sichergestellt!\nDadurch könnte sich Ihr PC während dem Update einfach abschalten.\n\nBitte trennen Sie "
    "daher vor Beginn des Updates unbedingt die\nVerbindung zum Power-Button Anschluss des Mainboards!\n\nSoll das "
    "Update jetzt durchgeführt werden?\n(Wurde die Verbindung getrennt)";
// imageReplyError returns this, kNotFound and kOpenError for the server replies "DB ERROR", "NOT
// FOUND" and "OPEN ERROR" respectively.
inline constexpr const char* kDbError = "Fehler beim Zugriff auf die Firmware-Datenbank!";
inline constexpr const char* kNotFound = "Serverfehler: Die Firmware konnte nicht gefunden werden!";
inline constexpr const char* kOpenError = "Serverfehler: Die Firmware konnte nicht geladen werden!";
// Says the update server cannot be reached at present.
inline constexpr const char* kNoConnection =
    "Es kann derzeit keine Verbindung zum Update-Server hergestellt werden!";

// The transfer's label while packets are sent. kRestarting replaces it from the leave step on.
inline constexpr const char* kTransferring = "Die Firmware wird auf das Gerät übertragen";
inline constexpr const char* kRestarting = "Das Gerät wird neu gestartet...";
inline constexpr const char* kInitialising = "Die Konfiguration wird initialisiert";
// Shown when the detections after the switch found no update mode while the device still answered
// as normal firmware.
inline constexpr const char* kUpdateModeFailed = "Der Update-Modus konnte nicht aktiviert werden!";
// Nothing answered after the switch: the device may well be in update mode
// already, with its old firmware untouched.
inline constexpr const char* kUpdateModeNoAnswer =
    "Das Gerät antwortet nach dem Umschalten in den Update-Modus nicht mehr. Es ist möglicherweise schon im "
    "Update-Modus; seine bisherige Firmware ist unverändert, es wurde nichts gelöscht.\n\nDer Update-Vorgang muss "
    "wiederholt werden: Trennen Sie kurz die USB-Verbindung und starten Sie das Update danach erneut. (Meldet sich "
    "das Gerät im Update-Modus, führt auch der Reset-Button zurück zum Normalbetrieb.)";
// Shown once the retries for an erase or write packet run out. It says the USB connection was
// likely cut or disturbed and tells the user how to restart everything.
inline constexpr const char* kTransferError =
    "Beim Update ist ein unerwarteter Fehler aufgetreten.\n\nWahrscheinlich wurde die USB-Verbindung getrennt oder "
    "gestört.\nDer Update-Vorgang muss wiederholt werden.\n\nFalls erneut Probleme auftreten, beenden Sie das "
    "Programm,\ntrennen Sie kurz die USB-Verbindung und starten Sie das Programm dann erneut!";
// Shown when the device is not found again after leaving update mode, or when it stops answering
// before its version is read. It asks the user to cut power briefly and restart the software.
inline constexpr const char* kRestartFailed =
    "Das konnte nicht neu gestartet werden!\n\nBitte trennen Sie kurz die Stromversorgung.\nund starten Sie danach "
    "diese Software neu.";
// Says an error occurred while the configuration was transferred.
inline constexpr const char* kConfigWriteFailed = "Beim Übertragen der Konfiguration ist ein Fehler aufgetreten!";
// The firmware is in, but the fresh configuration after it is not complete.
inline constexpr const char* kResetAdvice =
    "Bitte setzen Sie die Konfiguration unter \"Konfiguration\" mit \"Zurücksetzen\" auf die "
    "Standard-Einstellungen zurück.";
// Followed by "\n\n" and kResetAdvice.
inline constexpr const char* kInitialisationFailed =
    "Die Firmware wurde installiert, die Konfiguration konnte aber nicht vollständig initialisiert werden.";
// Followed by the image's and the device's hardware version ("1.0", "1.2").
inline constexpr const char* kOtherHardware =
    "Die ausgewählte Firmware ist für eine andere Hardware-Version bestimmt und wird nicht installiert!";
// Followed by the device's hardware version and "?".
inline constexpr const char* kImageForHardware =
    "Die Firmware-Datei nennt keine Hardware-Version.\nIst sie für die Hardware-Version des angeschlossenen "
    "Geräts bestimmt: ";
// The firmware runs, but the repeat times of block 1 were not set for it.
// Opens every message of that kind, followed by why and what to do.
inline constexpr const char* kNotAdapted =
    "Die Firmware wurde installiert, die Konfiguration aber nicht vollständig an die neue Version angepasst: ";
// A reason that follows kNotAdapted: block 1 did not arrive the same twice, nothing of it was
// written, and the old repeat times remain.
inline constexpr const char* kIntervalReadsDiffer =
    "Block 1 des Konfigurationsspeichers, der die Wiederholungszeiten enthält, kam nicht zweimal gleich an. Es wurde "
    "nichts davon geschrieben; das Gerät hat noch die bisherigen Wiederholungszeiten.";
// A reason that follows kNotAdapted: the device stopped answering before the repeat times were
// set.
inline constexpr const char* kIntervalNoAnswer =
    "Das Gerät antwortet nicht mehr, bevor die Wiederholungszeiten eingestellt waren.";
// A reason that follows kNotAdapted: the repeat times were sent but not confirmed, so whether the
// device took them is unknown.
inline constexpr const char* kIntervalNotConfirmed =
    "Die Wiederholungszeiten wurden gesendet, das Gerät hat sie aber nicht bestätigt; ob es sie übernommen hat, ist "
    "unbekannt.";
// Used by reinitialise when the reread versions are not Ok. A full message is then kNotAdapted +
// this + kIntervalAdvice, or, on a blank memory, + "\n\n" + kResetAdvice.
inline constexpr const char* kVersionUnclear =
    "Das Gerät hat nach dem Neustart seine Firmware-Version nicht zweimal gleich gemeldet, deshalb wurde nichts "
    "eingestellt.";
// Opens with a blank line so it can follow a reason directly. It names the factory repeat times
// (480 ms and 240 ms from firmware 2.1) and the key pause of 2.0, both set in the "Protokoll
// Details" window.
inline constexpr const char* kIntervalAdvice =
    "\n\nBitte verbinden Sie das Gerät neu und stellen Sie die Tasten-Wiederholung (ab Firmware 2.1; ab Werk 480 ms "
    "und 240 ms) bzw. die Tasten-Pause (Firmware 2.0) im Fenster \"Protokoll Details\" neu ein.";
// The clock correction value did not arrive the same twice, so the new configuration gets the
// default.
inline constexpr const char* kCorrectionNotCarried =
    "Der Korrektur-Wert der Uhr kam nicht zweimal gleich an; die neue Konfiguration erhält den Standard-Wert.";
// Asks whether closing the window should really cancel the running update, since the device may
// then no longer work correctly.
inline constexpr const char* kCloseWhileRunning =
    "Wenn Sie das Fenster schließen, wird der Update-Vorgang abgebrochen\nDas Gerät wird danach möglicherweise "
    "nicht mehr korrekt funktionieren\n\nWollen Sie das Update wirklich abbrechen?";

// The text "no firmware available".
inline constexpr const char* kNoFirmware = "keine Firmware verfügbar";
// installedVersionText returns this for versions below 16 or above 255.
inline constexpr const char* kUnknownVersion = "unbekannt";

}  // namespace rivo::maintenance::texts
