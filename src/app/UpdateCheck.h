#pragma once
// Does a newer version of this program exist? Asked quietly at start (when
// the user allows it) and on request from the menu; the answer leads to the
// maker's download page.
#include <functional>
#include <optional>
#include <string>

#include "app/MainWindowTexts.h"
#include "app/ProgramVersion.h"
#include "util/Prompter.h"

namespace rivo::app {

class MakerServerClient;

inline const int SoftwareVersion = softwareVersion();
inline constexpr int SoftwareSubVersion = 0;

namespace texts {
inline constexpr const char* kUpToDate = "Sie haben bereits die aktuellste Version installiert!";
inline constexpr const char* kUpdateAvailable =
    "Es ist eine neuere Version dieses Programms zum Download verfügbar.\rWollen Sie jetzt unsere "
    "Download-Seite besuchen, um das Update herunterzuladen?";
inline constexpr const char* kPageNotOpened = "Die Update-Internetseite konnte nicht geöffnet werden!";
}  // namespace texts

// "/Rivomatic-USB/check_sw_update.php?SW_Version=21&SubVersion=0"
std::string updateCheckPath(int version = SoftwareVersion, int subVersion = SoftwareSubVersion);
// The download page on the configured server.
std::string downloadPageUrl(const MakerServerClient& client);

// Opens an address in the user's browser; false when that failed.
using PageOpener = std::function<bool(const std::string& url)>;

class UpdateCheck {
public:
    UpdateCheck(MakerServerClient& client, util::Prompter& prompter, PageOpener openPage)
        : client_(client), prompter_(prompter), openPage_(std::move(openPage)) {}

    // True when the server knows a newer version (a non-empty reply), false
    // when not, nothing when the request failed: the client's error is shown,
    // or only logged when `quiet` (the check at start shows nothing).
    std::optional<bool> checkUpdate(bool quiet = false);
    // Where the quiet check notes what failed.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    // At start: asks only when everything worked and a newer version exists.
    void checkForUpdate();
    // "Jetzt nach Updates suchen": says what it found.
    void JetztnachUpdatessuchen1Click();
    // "Download-WebSeite aufrufen".
    void Update1Click();

private:
    void offerDownload();
    MakerServerClient& client_;
    util::Prompter& prompter_;
    PageOpener openPage_;
    std::function<void(const std::string&)> log_;
};

}  // namespace rivo::app
