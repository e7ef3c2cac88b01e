#pragma once
// A scripted receiver for the teach-in engine: hands out queued captures
// through "AC"/"AR" once armed and records every command it was sent.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "remote/CaptureLink.h"

namespace rivo::test {

class FakeCaptureLink : public remote::CaptureLink {
public:
    struct Capture {
        std::vector<std::uint8_t> ticks;
        int announced = -1;  // -1: the number of ticks; more makes a capture that breaks off
    };

    void add(const std::vector<int>& ticks, int announced = -1) {
        Capture c;
        for (int t : ticks) c.ticks.push_back(static_cast<std::uint8_t>(t));
        c.announced = announced;
        captures_.push_back(std::move(c));
    }
    void add(const std::vector<std::vector<int>>& many) {
        for (const auto& t : many) add(t);
    }

    void send(const std::string& command) override {
        sent.push_back(command);
        reply_.clear();
        if (command == "AA" || command == "AS" || command == "AB") {
            armed_ = true;
            arms.push_back(command);
        } else if (command == "AC") {
            if (!armed_ || captures_.empty()) {
                reply_.push_back(0);
                return;
            }
            const auto& c = captures_.front();
            reply_.push_back(static_cast<std::uint8_t>(c.announced >= 0 ? c.announced : c.ticks.size()));
        } else if (command == "AR") {
            if (!armed_ || captures_.empty()) return;
            reply_.assign(captures_.front().ticks.begin(), captures_.front().ticks.end());
            captures_.pop_front();
            armed_ = false;
            ++delivered;
        }
    }

    std::uint8_t readByte() override {
        if (reply_.empty()) return 0xFF;
        const auto b = reply_.front();
        reply_.pop_front();
        return b;
    }

    bool exhausted() const { return captures_.empty(); }

    std::vector<std::string> sent;
    std::vector<std::string> arms;
    int delivered = 0;

private:
    std::deque<Capture> captures_;
    std::deque<std::uint8_t> reply_;
    bool armed_ = false;
};

}  // namespace rivo::test
