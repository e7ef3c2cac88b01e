#pragma once
// Shared by the remote-window tests: synthesized key presses for the
// stand-in, the profile it holds, and answering a modal dialog by a click.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "KeyPressScript.h"
#include "SimProcess.h"
#include "Synth.h"
#include "analysis/Definitions.h"
#include "app/DataFiles.h"
#include "remote/ProtocolBlock.h"

namespace rivo::test {

// Queues the captures of a key-press script ("6d,6s") through the control socket.
inline int queuePresses(const SimProcess& sim, const std::string& protocol, std::uint32_t address,
                        const std::string& script, std::uint32_t seed = 7) {
    auto parts = sim::parseScript(script);
    if (!parts) return -1;
    auto presses = sim::scriptKeyPresses(protocol, address, *parts);
    if (!presses) return -1;
    sim::CaptureOptions options;
    options.jitter = 1;
    sim::FrameSynthesizer synth(seed, options);
    int n = 0;
    for (const auto& press : *presses) {
        auto c = synth.capture(press);
        if (!c) return -1;
        std::string line = "capture ";
        for (std::size_t i = 0; i < c->ticks.size(); ++i) line += (i ? "," : "") + std::to_string(c->ticks[i]);
        if (sim.control(line) != "ok") return -1;
        ++n;
    }
    return n;
}

inline int queuedCaptures(const SimProcess& sim) {
    auto j = nlohmann::json::parse(sim.control("state"), nullptr, false);
    return j.is_object() ? j["runtime"].value("queued_captures", -1) : -1;
}

// How often the stand-in carried out a command since it started.
inline int commandCount(const SimProcess& sim, const std::string& command) {
    auto j = nlohmann::json::parse(sim.control("commands"), nullptr, false);
    if (!j.is_object()) return -1;
    return j.value(command, 0);
}

struct StoredProfile {
    analysis::TProtocol protocol;
    std::string name;
    std::string eeprom;  // hex, for "nothing changed" checks
};

inline StoredProfile storedProfile(const SimProcess& sim) {
    StoredProfile out;
    auto j = nlohmann::json::parse(sim.control("state"), nullptr, false);
    if (!j.is_object()) return out;
    out.eeprom = j.value("eeprom", std::string());
    std::string bytes;
    for (std::size_t i = 0; i + 1 < out.eeprom.size(); i += 2)
        bytes += static_cast<char>(std::stoi(out.eeprom.substr(i, 2), nullptr, 16));
    if (bytes.size() < remote::kProtocolBlockSize + 16) return out;
    remote::ProtocolBlock block{};
    std::copy_n(bytes.begin(), block.size(), block.begin());
    remote::decodeProtocolBlock(block, out.protocol);
    for (std::size_t i = 0; i < 16; ++i)
        if (char c = bytes[remote::kProtocolBlockSize + i]; c != 0) out.name += c;
    return out;
}

inline bool loadDefinitions(analysis::AnalysisState& s) {
    auto file = app::findDataFile(analysis::kDefinitionsFileName, RIVO_SOURCE_DATA_DIR);
    return file && analysis::readProtocolDefinitions(s, *file).ok();
}

// Clicks the named button of the next modal dialog of class T; `seen`
// records that it appeared.
template <class T>
void clickInNextDialog(const char* button, bool* seen = nullptr) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, button, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        if (seen) *seen = true;
        if (auto* b = dialog->template findChild<QPushButton*>(button)) b->click();
    });
    poll->start();
}

// Runs `act` on the next modal dialog of class T once it is shown.
template <class T>
void onNextDialog(std::function<void(T*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

}  // namespace rivo::test
