#pragma once
// The rules every read and write of the device follows, in one place:
//
// - What a write carries over from the device (a table written back with one
//   entry more, a block with two bytes changed, a file made of the device's
//   content) is read twice, and the two reads must come whole and agree: a
//   reply lost or garbled on the way would otherwise be stored for good.
// - What the device does not acknowledge, or what it can be asked about, is
//   read back after the write, and only a read-back that shows what was
//   written counts as done.
// - What a terminal command prints of the device's state is read twice as
//   well: a garbled byte looks like any other value, and only a second read
//   shows it. (The window's status poll reads once: the next poll replaces
//   what it showed a second later.)
//
// A read is any callable returning a Reading: the value, and whether every
// byte of the reply came. The device's connection is looked at after the
// reads, so that a device that went away meanwhile is told apart from one
// that answered with something else.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::device {

// Two readings of the same thing: Ok when both came whole and `agree`. One
// reply lost on the way is a disagreement, not a silent device. `agree` is
// equality unless the value runs on by itself between the reads (a clock).
template <class T, class Agree = std::equal_to<>>
WriteCheck judgeReadings(bool connected, const Reading<T>& first, const Reading<T>& again, Agree agree = {}) {
    bool same = first.whole && again.whole && agree(first.value, again.value);
    return judgeTwoReads(connected, first.whole || again.whole, same);
}

// Ok with the value in `out` when both reads came whole and agree; out is
// left alone otherwise.
template <class T, class Read, class Connected, class Agree = std::equal_to<>>
WriteCheck readTwiceOn(Connected&& connected, Read&& read, T& out, Agree agree = {}) {
    Reading<T> first = read();
    Reading<T> again = read();
    auto check = judgeReadings(connected(), first, again, agree);
    if (check == WriteCheck::Ok) out = std::move(first.value);
    return check;
}

template <class T, class Read, class Agree = std::equal_to<>>
WriteCheck readTwice(const Device& d, Read&& read, T& out, Agree agree = {}) {
    return readTwiceOn([&d] { return d.connected(); }, std::forward<Read>(read), out, agree);
}

// One request and its reply of N bytes, whole only when every byte came.
template <std::size_t N>
Reading<std::array<std::uint8_t, N>> replyReading(Device& d, const std::string& command) {
    Reading<std::array<std::uint8_t, N>> r;
    d.request(command);
    r.whole = d.readReply(r.value) == static_cast<int>(N);
    return r;
}

// One read after a write: Ok when it came whole and shows `expected`. The
// value read is left in `seen` (what the device holds, for the caller to
// show).
template <class T, class Read, class Connected>
WriteCheck readBackOn(Connected&& connected, Read&& read, const T& expected, T& seen) {
    Reading<T> back = read();
    seen = back.value;
    return judgeReadBack(connected(), back.whole, back.whole && back.value == expected);
}

template <class T, class Read>
WriteCheck readBack(const Device& d, Read&& read, const T& expected, T& seen) {
    return readBackOn([&d] { return d.connected(); }, std::forward<Read>(read), expected, seen);
}

template <class T, class Read>
WriteCheck readBack(const Device& d, Read&& read, const T& expected) {
    T seen{};
    return readBack(d, std::forward<Read>(read), expected, seen);
}

}  // namespace rivo::device
