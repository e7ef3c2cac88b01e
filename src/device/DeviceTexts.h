#pragma once
// The texts the connection logic shows, word for word.
#include <string>

#include "device/COMPort.h"

namespace rivo::device::texts {

// Line break of the Connect messages: "\n" followed by "\r".
inline constexpr const char* kBreak = "\n\r";

inline constexpr const char* kNotFound =
    "Es konnte kein Rivomatic Device gefunden werden!\n\rVersuchen Sie eventuell den COM-Port manuell auszuwählen.";

// Why a port could not be opened; a port the user has no permission for
// gets the advice about the 'dialout' group instead of the guess that it is
// missing or in use.
std::string cannotOpen(const std::string& port, OpenError why = OpenError::Other);
// What to do about a port the user may not open.
inline constexpr const char* kDialoutAdvice =
    "Fügen Sie Ihr Benutzerkonto der Gruppe 'dialout' hinzu\n(sudo usermod -aG dialout $USER) und melden Sie sich "
    "neu an.";
std::string notBroviRivomatic(const std::string& port);
std::string notRivomatic(const std::string& port);

inline constexpr const char* kHardwareUnsupported =
    "Ihre Hardware wird von dieser Software-Version nicht unterstützt!\n\nBitte laden Sie sich auf unserer Homepage "
    "die zu Ihrer Hardware\npassende Software herunter.";
inline constexpr const char* kFirmwareUnsupported =
    "Diese Software-Version ist nicht mit der auf Ihrem\nGerät installierten Firmware-Version kompatibel!\n\nBitte "
    "laden Sie sich auf unserer Homepage die\nzu Ihrer Hardware passende Software herunter.";
inline constexpr const char* kNotInitialised =
    "Der EEPROM dieses Gerätes wurde noch nicht initialisiert!\n\nBitte führen Sie die Initialisierung durch um das "
    "Device zu verwenden!";
inline constexpr const char* kInitFailed = "Beim Übertragen der Konfiguration ist ein Fehler aufgetreten!";
inline constexpr const char* kBasicHint =
    "Ein-/Ausgänge sowie andere Zusatzmodule stehen nur bei den Expert-Versionen zur Verfügung!";
inline constexpr const char* kUnknown = "unbekannt";
inline constexpr const char* kWakeupOff = "deaktiviert";
inline constexpr const char* kUpdateModeInfo =
    "Das Gerät ist im Update-Modus.      Sie können in diesem Zustand nur eine andere Firmware einspielen.";
inline constexpr const char* kUpdateModeReset =
    "Für die Rückkehr zum Normalbetrieb, klicken Sie auf den Reset-Button.";

// "Basic", "Expert", "Expert (PCI)", "Basic extern", else "unbekannt".
const char* editionText(int edition);

}  // namespace rivo::device::texts
