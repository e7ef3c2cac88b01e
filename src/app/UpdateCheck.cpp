/*
 * Asks the maker's server whether a newer program version exists and leads the user to the
 * download page. The start-up path, checkForUpdate, runs both connection tests and stays silent on
 * every failure. The menu path names each failure and also reports "up to date". Both paths share
 * checkUpdate and offerDownload.
 */
#include "app/UpdateCheck.h"

#include "app/MakerServer.h"

namespace rivo::app {

std::string updateCheckPath(int version, int subVersion) {
    // With the defaults 21 and 0 this gives "...?SW_Version=21&SubVersion=0".
    return "/Rivomatic-USB/check_sw_update.php?SW_Version=" + std::to_string(version) +
           "&SubVersion=" + std::to_string(subVersion);
}

std::string downloadPageUrl(const MakerServerClient& client) {
    return client.urlOf("/Velkaro/index.php?section=download&product=2&version=99&bereich=3");
}

std::optional<bool> UpdateCheck::checkUpdate(bool quiet) {
    HttpReply r = client_.get(updateCheckPath());
    if (!r.ok) {
        if (!quiet) prompter_.message(r.error, util::Icon::Error);
        else if (log_) log_("Update-Prüfung beim Start fehlgeschlagen: " + r.error);
        return std::nullopt;
    }
    // Any non-empty body counts as "newer"; the content is not inspected.
    return !r.body.empty();
}

void UpdateCheck::offerDownload() {
    if (prompter_.ask(texts::kUpdateAvailable, util::Buttons::YesNo, util::Icon::Question) == util::Button::Yes)
        Update1Click();
}

void UpdateCheck::checkForUpdate() {
    // The local network test runs first, so the server is only contacted when an interface is up.
    if (!client_.IsConnectedToInternet() || !client_.IsHostReachable()) return;
    // A failed request yields no value, which becomes false here, so nothing is asked.
    if (checkUpdate(true).value_or(false)) offerDownload();
}

void UpdateCheck::JetztnachUpdatessuchen1Click() {
    if (!client_.IsConnectedToInternet()) {
        prompter_.message(texts::kNoInternet, util::Icon::Error);
        return;
    }
    if (!client_.IsHostReachable()) {
        prompter_.message(texts::kServerDown, util::Icon::Error);
        return;
    }
    auto newer = checkUpdate();
    if (!newer) return;
    if (!*newer) {
        prompter_.message(texts::kUpToDate);
        return;
    }
    offerDownload();
}

void UpdateCheck::Update1Click() {
    // A missing opener is treated the same as one that failed.
    if (!openPage_ || !openPage_(downloadPageUrl(client_))) prompter_.message(texts::kPageNotOpened, util::Icon::Error);
}

}  // namespace rivo::app
