#pragma once
// A receiver that hands out queued captures instead of a device: once armed,
// "AC" answers the next capture's length count and "AR" its lengths. Drives
// the teach-in engine over recorded key presses (corpus scoring, tests) and
// records every command it was sent.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "remote/CaptureLink.h"

namespace rivo::remote {

class QueuedCaptureLink : public CaptureLink {
public:
    struct Capture {
        std::vector<std::uint8_t> ticks;
        int announced = -1;  // -1: the number of ticks; more makes a capture that breaks off
    };

    void add(std::vector<std::uint8_t> ticks, int announced = -1) {
        captures_.push_back(Capture{std::move(ticks), announced});
    }
    void add(const std::vector<int>& ticks, int announced = -1) {
        std::vector<std::uint8_t> bytes;
        for (int t : ticks) bytes.push_back(static_cast<std::uint8_t>(t));
        add(std::move(bytes), announced);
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
        std::uint8_t b = 0xFF;
        readBytes(&b, 1);
        return b;
    }

    // The reply as the device sends it: a 0xFF length is a byte like any
    // other; only an empty reply is a time-out.
    int readBytes(std::uint8_t* out, int n) override {
        int got = 0;
        while (got < n && !reply_.empty()) {
            out[got++] = reply_.front();
            reply_.pop_front();
        }
        return got;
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

}  // namespace rivo::remote
