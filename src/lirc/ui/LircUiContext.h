#pragma once
// What the LIRC windows share: the connection, the configuration being
// edited, the key-name templates, and the ways they ask the user. Tests
// replace the file choosers and the relabelled question.
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/Device.h"
#include "lirc/KeyNames.h"
#include "lirc/LircDocument.h"
#include "lirc/LircFile.h"
#include "util/Prompter.h"

class QWidget;

namespace rivo::ui {

struct LircUiContext {
    LircUiContext(device::Device& d, util::Prompter& p, util::Waiter& w) : device(d), prompter(p), waiter(w) {}

    device::Device& device;
    util::Prompter& prompter;
    util::Waiter& waiter;
    lirc::LircDocument doc;
    std::vector<lirc::T_Vorlage> KeyTemplates;
    // The key position the editor remembers: list index + 1, -1 for none.
    int KeyPosition = -1;

    // The key-name file; by default beside the program or in its data folders.
    std::string keyNamesFile;
    // The protocol definitions the problem-key analysis decodes with.
    std::string definitionsFile;
    // "Hilfe anzeigen"; nothing when not set.
    std::function<void(int topic)> showHelp;
    // The open dialog of "Öffnen..."; empty = cancelled.
    std::function<QString(QWidget* parent)> chooseOpenFile;
    // The save dialog of "..." in the save dialog, opened in `folder` with
    // `name`; empty = cancelled.
    std::function<QString(QWidget* parent, const QString& folder, const QString& name)> chooseSaveFile;
    // A question whose buttons carry the given captions: the index of the
    // pressed one, -1 for Escape or the close box.
    std::function<int(QWidget* parent, const std::string& text, const std::vector<std::string>& captions)>
        ExtMessageDialog;
    // "Öffnen..." of a file with several remotes: which one to edit; empty
    // when the user backed out. Without it, a list to choose from.
    std::function<std::optional<std::size_t>(QWidget* parent, const std::vector<std::string>& names)> chooseRemote;

    // The device's data for the file, when a device is connected; nothing
    // (after the message) when the device's reads did not agree, so that
    // the file is not written with a garbled name or block. Without a
    // device, what was read before learning, else no device's data.
    std::optional<lirc::WriterDeviceData> writerData();
    // Before learning: the device's data, so that a device lost while
    // learning still leaves its name in the file. False (after the
    // message) when the reads did not agree.
    bool readDeviceDataBeforeLearning();
    std::optional<lirc::WriterDeviceData> dataBeforeLearning;
    // `escape`: the caption that Escape and the close box press (its index),
    // -1 for none.
    int extMessage(QWidget* parent, const std::string& text, const std::vector<std::string>& captions,
                   int escape = -1);
    std::optional<std::size_t> askRemote(QWidget* parent, const std::vector<std::string>& names);
};

inline constexpr int kHelpLircEditor = 60850000;
inline constexpr int kHelpKeySet = 60854000;

}  // namespace rivo::ui
