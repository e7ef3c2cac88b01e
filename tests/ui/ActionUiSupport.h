#pragma once
// Shared by the action-window tests: putting a table into the stand-in and
// reading back what it holds, the way the windows do, and entries to put.
#include <QtTest>
#include <memory>

#include "SimDevice.h"
#include "actions/ActionStorage.h"
#include "actions/ui/TF_OnOff_Config.h"
#include "actions/ui/TF_OutputAction.h"

namespace rivo::test {

// The output window or the power window on `table`, not yet shown.
inline std::unique_ptr<QDialog> actionWindow(bool outputs, actions::ActionTable& table, SimDevice& d) {
    if (outputs) return std::make_unique<ui::TF_OutputAction>(table, d.device, d.prompter);
    return std::make_unique<ui::TF_OnOff_Config>(table, d.device, d.prompter);
}

// What the device holds, read the way the windows read it.
inline actions::ActionTable deviceTable(SimDevice& d) {
    actions::ActionTable t;
    ScriptedPrompter quiet;
    actions::readActionsFromDevice(actions::deviceLink(d.device), t, quiet);
    return t;
}

inline bool putTable(SimDevice& d, const actions::ActionTable& t) {
    ScriptedPrompter quiet;
    return actions::saveActionsToDevice(actions::deviceLink(d.device), t, quiet) == actions::SaveResult::Ok;
}

// An output action (inOut 0) or input event (inOut 1; the other fields 0).
inline actions::TAction entry(actions::T6ByteArray code, int inOut, int pin, int modus = 0, int exec = 2, int art = 2,
                              int led = 0, int delayOn = 0, int delayOff = 0) {
    actions::TAction a;
    a.Code = code;
    a.InOut = inOut;
    a.Channel = pin;
    a.Modus = inOut ? 0 : modus;
    a.Exec = inOut ? 0 : exec;
    a.Art = inOut ? 0 : art;
    a.LED = static_cast<std::uint8_t>(inOut ? 0 : led);
    a.DelayOn = inOut ? 0 : delayOn;
    a.DelayOff = inOut ? 0 : delayOff;
    return a;
}

}  // namespace rivo::test
