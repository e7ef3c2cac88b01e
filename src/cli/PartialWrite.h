#pragma once
// What the terminal says when a write that goes to the device command by
// command stopped after some of its commands may have been carried out: the
// device then holds neither its old nor the new content.
#include <ostream>

namespace rivo::cli {

inline constexpr const char* kPartialWrite =
    "Achtung: Die Übertragung wurde unterbrochen. Das Gerät enthält jetzt möglicherweise nur einen Teil der neuen "
    "Daten; bitte wiederholen Sie den Vorgang.";

inline void reportPartialWrite(std::ostream& err) { err << kPartialWrite << "\n"; }

}  // namespace rivo::cli
