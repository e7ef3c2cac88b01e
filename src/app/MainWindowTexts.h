/*
 * Holds the main window's user-visible strings and help topic numbers as inline constexpr
 * constants. Two of them come from the fetch utilities, so network messages read the same
 * everywhere.
 */
#pragma once
// The texts of the main window and program start, word for word.
#include "util/Fetch.h"

namespace rivo::app::texts {

inline constexpr const char* kCaption = "Brovi Rivomatic - Konfigurations-Programm";
inline constexpr const char* kAlreadyRunning = "Die Anwendung läuft bereits!";
inline constexpr const char* kNoIoPorts = "Das angeschlossene Gerät hat keine konfigurierbaren I/O-Ports.";
inline constexpr const char* kNoModules = "An das angeschlossene Gerät unterstützt keine Zusatzmodule.";
using util::texts::kNoInternet;
inline constexpr const char* kServerDown = util::texts::kServerUnreachable;
inline constexpr const char* kAutoDetect = "Auto-Detect";
// Uses Qt's file dialog filter syntax: entries are separated by ";;", and each is a label followed
// by its patterns in parentheses.
inline constexpr const char* kLogExportFilter = "Text-Dateien (*.txt);;Alle Dateien (*)";

// Help topics of the main window and its elements.
inline constexpr int kTopicContents = 60000000;
inline constexpr int kTopicMainWindow = 60500000;
inline constexpr int kTopicRemote = 60501000;
inline constexpr int kTopicOnOff = 60502000;
inline constexpr int kTopicIoPorts = 60503000;
inline constexpr int kTopicWakeup = 60504000;
inline constexpr int kTopicOtherSettings = 60505000;
inline constexpr int kTopicModules = 60506000;
inline constexpr int kTopicConfig = 60600000;
inline constexpr int kTopicFirmware = 60900000;
inline constexpr int kTopicLog = 65000000;

}  // namespace rivo::app::texts
