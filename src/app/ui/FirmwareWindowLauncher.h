#pragma once
// What "Firmware" in the main window opens: the two connection tests first,
// then the firmware window, made once for the whole run. Its transfer
// pauses the main window's status poll, its notes go to the program's log
// file as well as under its progress bar, and a device that is not back
// after an install gets the start-up sequence again.
#include <memory>
#include <string>

#include "util/Fetch.h"

namespace rivo::ui {

class TForm1;
class TF_Firmware;

class FirmwareWindowLauncher {
public:
    // `makerAddress` is the web address the newer-program message names.
    FirmwareWindowLauncher(TForm1& main, util::ServerAccess server, std::string makerAddress);
    ~FirmwareWindowLauncher();
    void open();
    TF_Firmware& window();

private:
    TForm1& main_;
    util::ServerAccess server_;
    std::string makerAddress_;
    std::unique_ptr<TF_Firmware> window_;
};

}  // namespace rivo::ui
