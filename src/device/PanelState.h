#pragma once
// What the main window's "Geräte-Status" box and its function buttons show,
// as a value: the window copies it onto its controls, the terminal prints it.
#include <array>
#include <string>

namespace rivo::device {

enum class Panel { NoDevice, Connected, Bootloader };

// The eight function buttons of the main window.
enum class FunctionButton {
    Bt_Remote,
    Bt_OnOff_Config,
    Bt_IO_Ports,
    Bt_Wakeup,
    Bt_OtherSettings,
    Bt_Modules,
    Bt_Config,
    Bt_Firmware,
};
constexpr std::size_t kFunctionButtons = 8;

struct PanelState {
    Panel panel = Panel::NoDevice;
    std::string Lb_Devicename;
    std::string Lb_Ausfuehrung;
    std::string Lb_Version1;
    std::string Lb_Version2;
    std::string Lb_Zeit;
    std::string Lb_Wakeup;
    bool Lb_BasicHint = false;  // visible
    std::array<bool, kFunctionButtons> buttons{};  // enabled, by FunctionButton
    bool Status_Timer = false;                     // enabled

    bool enabled(FunctionButton b) const { return buttons[static_cast<std::size_t>(b)]; }
    void setEnabled(FunctionButton b, bool on) { buttons[static_cast<std::size_t>(b)] = on; }
    void setAll(bool on) { buttons.fill(on); }
};

}  // namespace rivo::device
