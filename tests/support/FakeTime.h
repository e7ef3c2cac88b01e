#pragma once
// This computer's clock as the programs a test starts see it: Debian's
// libfaketime (package faketime, installed by scripts/deps.sh) preloaded with
// a fixed offset, so that the terminal program and the stand-in run from the
// given instant on, at the normal pace, both from the same instant. The test
// process itself keeps the real clock. Monotonic clocks stay real, so waits
// and time-outs are untouched.
#include <glob.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace rivo::test {

// The preload library, or nothing when faketime is not installed.
inline std::optional<std::string> fakeTimeLibrary() {
    glob_t g{};
    std::optional<std::string> found;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[0];
    ::globfree(&g);
    return found;
}

// libfaketime and the address sanitizer's runtime can deadlock while a
// program starts ("Unexpected recursive calls to clock_gettime()"): whether
// it happens changes with the path the program is started from, so a test
// that passes in one clone hangs in another. Under faketime the programs
// therefore come from the plain build tree, which the test command builds
// first; without one, the sanitized program is tried.
inline std::string plainProgram(const std::string& built) {
    std::string name = built.substr(built.find_last_of('/') + 1);
    std::string plain = std::string(RIVO_PLAIN_TREE) + "/" + name;
    return ::access(plain.c_str(), X_OK) == 0 ? plain : built;
}

// The program to start now: the plain one while faketime is preloaded.
inline std::string programToStart(const std::string& built) {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libfaketime") ? plainProgram(built) : built;
}

class ScopedFakeTime {
public:
    // Programs started from now on see `at` (UTC seconds) as the present.
    explicit ScopedFakeTime(std::int64_t at) {
        save("LD_PRELOAD", preload_);
        save("FAKETIME", faketime_);
        save("FAKETIME_DONT_FAKE_MONOTONIC", monotonic_);
        moveTo(at);
    }
    ~ScopedFakeTime() {
        restore("LD_PRELOAD", preload_);
        restore("FAKETIME", faketime_);
        restore("FAKETIME_DONT_FAKE_MONOTONIC", monotonic_);
    }
    ScopedFakeTime(const ScopedFakeTime&) = delete;
    ScopedFakeTime& operator=(const ScopedFakeTime&) = delete;

    bool available() const { return library_.has_value(); }
    // Programs started after this see `at` as the present.
    void moveTo(std::int64_t at) {
        if (!library_) return;
        long long offset = static_cast<long long>(at) - static_cast<long long>(std::time(nullptr));
        std::string text = (offset >= 0 ? "+" : "") + std::to_string(offset);
        ::setenv("LD_PRELOAD", library_->c_str(), 1);
        ::setenv("FAKETIME", text.c_str(), 1);
        ::setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
    }

private:
    static void save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) ::setenv(name, slot->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> library_ = fakeTimeLibrary();
    std::optional<std::string> preload_, faketime_, monotonic_;
};

}  // namespace rivo::test
