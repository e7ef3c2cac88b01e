/*
 * Opens the firmware window after checking the network and the server. On first use it builds the
 * window and wires its transfer flag, log and help requests to the main window. After an accepted
 * run, a device that is not found is given time and then the start-up sequence.
 */
#include "app/ui/FirmwareWindowLauncher.h"

#include "app/UpdateCheck.h"
#include "app/ui/TForm1.h"
#include "maintenance/ui/TF_Firmware.h"
#include "util/Prompter.h"

namespace rivo::ui {

namespace {
// The device restarts once more after the window closed with OK.
constexpr unsigned kBeforeStartupMs = 1500;
}  // namespace

FirmwareWindowLauncher::FirmwareWindowLauncher(TForm1& main, util::ServerAccess server, std::string makerAddress)
    : main_(main), server_(std::move(server)), makerAddress_(std::move(makerAddress)) {}

// The destructor is defined here, where TF_Firmware is complete, as unique_ptr needs.
FirmwareWindowLauncher::~FirmwareWindowLauncher() = default;

TF_Firmware& FirmwareWindowLauncher::window() {
    if (!window_) {
        window_ = std::make_unique<TF_Firmware>(main_.device(), main_.prompter(), server_, app::SoftwareVersion,
                                                makerAddress_, &main_);
        window_->setTransferRunning([this](bool running) { main_.pauseStatusPolling(running); });
        window_->setLog([this](const std::string& line) { main_.teachLog().write(line); });
        window_->setHelpOpener([this](int topic) { main_.showHelp(topic); });
    }
    return *window_;
}

void FirmwareWindowLauncher::open() {
    util::Prompter& prompter = main_.prompter();
    // The local network is tested before the server, so a missing connection gets its own message.
    if (!server_.connected()) return prompter.message(util::texts::kNoInternet, util::Icon::Warning);
    if (!server_.reachable()) return prompter.message(util::texts::kServerUnreachable, util::Icon::Warning);
    // A rejected window, or a device that is already found again, skips the wait and the restart.
    if (window().run() == QDialog::Accepted && !main_.device().DeviceFound) {
        main_.waiter().waitMs(kBeforeStartupMs);
        main_.device().startupSequence(prompter);
    }
}

}  // namespace rivo::ui
