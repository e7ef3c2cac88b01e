#pragma once
// The two rules every write to the device follows, in one place:
//
// - What a write carries over from the device (a table written back with one
//   entry more, a block with two bytes changed, a file made of the device's
//   content) is read twice, and the two reads must come whole and agree: a
//   reply lost or garbled on the way would otherwise be stored for good.
// - What the device does not acknowledge, or what it can be asked about, is
//   read back after the write, and only a read-back that shows what was
//   written counts as done.
//
// A read is any callable returning a Reading: the value, and whether every
// byte of the reply came. The device's connection is looked at after the
// reads, so that a device that went away meanwhile is told apart from one
// that answered with something else.
#include <utility>

#include "device/Device.h"
#include "device/WriteCheck.h"

namespace rivo::device {

template <class T>
struct Reading {
    T value{};
    bool whole = false;
};

// Ok with the value in `out` when both reads came whole and agree; out is
// left alone otherwise. One reply lost on the way is a disagreement, not a
// silent device.
template <class T, class Read, class Connected>
WriteCheck readTwiceOn(Connected&& connected, Read&& read, T& out) {
    Reading<T> first = read();
    Reading<T> again = read();
    bool same = first.whole && again.whole && first.value == again.value;
    auto check = judgeTwoReads(connected(), first.whole || again.whole, same);
    if (check == WriteCheck::Ok) out = std::move(first.value);
    return check;
}

template <class T, class Read>
WriteCheck readTwice(const Device& d, Read&& read, T& out) {
    return readTwiceOn([&d] { return d.connected(); }, std::forward<Read>(read), out);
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
