/*
 * Collects the German messages of the profile upload and download, together with the help topics
 * of the two exchange windows. The no-internet and unreachable-server texts are taken over from
 * util::texts, so these messages read the same as elsewhere. The texts carry their own line breaks
 * for the message boxes that show them.
 */
#pragma once
// The messages of the profile exchange.
#include "util/Fetch.h"

namespace rivo::remote::texts {

using util::texts::kNoInternet;
using util::texts::kServerUnreachable;
inline constexpr const char* kUploadNameEmpty =
    "Geben Sie eine möglichst genaue Bezeichnung\nfür die Fernbedienung an, damit andere\nNutzer das Profil "
    "später leicht finden können!";
inline constexpr const char* kUploadNameShort =
    "Die angegebene Bezeichnung ist sehr kurz!\n\nGeben Sie eine möglichst genaue Bezeichnung\nfür die "
    "Fernbedienung an, damit andere\nNutzer das Profil später leicht finden können!";
inline constexpr const char* kUploadError =
    "Beim Upload ist ein Fehler aufgetreten\nDas Profil konnte nicht gespeichert werden!";
inline constexpr const char* kUploadSame = "Das Profil ist bereits auf dem Server vorhanden.";
inline constexpr const char* kUploadOk = "Das Profil wurde erfolgreich auf dem Server gespeichert.";
inline constexpr const char* kUnexpectedAnswer = "Unerwartete Antwort vom Server erhalten!";
// This message is for a profile in RAW mode, which has no protocol definition to upload.
inline constexpr const char* kRawNotUploadable =
    "Konfigurationen mit RAW-Modus können nicht hochgeladen\n\rwerden, da diese keine Protokoll-Definition "
    "enthalten.";
// The downloaded profile is not applied when this is shown.
inline constexpr const char* kProfileRefused =
    "Das heruntergeladene Profil ist fehlerhaft und wurde nicht übernommen.";

}  // namespace rivo::remote::texts

namespace rivo::remote::exchange_help {
inline constexpr int kUploadTopic = 60501050;
inline constexpr int kDownloadTopic = 60501040;
}  // namespace rivo::remote::exchange_help
