#pragma once
// Reading a whole file the user named, without trusting it to be what it
// claims: every format this program reads has a largest size, and a file
// beyond it (a video picked by mistake, /dev/zero, an endless pipe) is
// refused before it is read whole. A pipe, FIFO or device that stays silent
// is given up after a while instead of blocking for ever.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rivo::util {

// The largest size of a format and how the refusal names it, e.g.
// {4096, "eine Profildatei"}.
struct FileLimit {
    std::size_t maxBytes;
    const char* what;
};

// How long a pipe, FIFO or device may stay silent before the read gives up.
inline constexpr std::chrono::milliseconds kQuietLimit{10'000};

struct FileRead {
    enum class Failure { None, Unreadable, TooLarge, Silent };
    Failure failure = Failure::None;
    std::string bytes;    // the whole file when ok()
    std::string message;  // German, naming the file, when not ok()
    bool ok() const { return failure == Failure::None; }
    // What to show: a reader's own text for a file that cannot be read at
    // all, the refusal for one too large or silent.
    std::string messageOr(std::string unreadableText) const {
        return failure == Failure::Unreadable ? std::move(unreadableText) : message;
    }
};

FileRead readFileBounded(const std::filesystem::path& path, const FileLimit& limit,
                         std::chrono::milliseconds quietLimit = kQuietLimit);

// "4 MB", "4 KB", "298 Bytes": a limit as the messages name it.
std::string sizeText(std::size_t bytes);

// A window's open dialog lets the user pick a FIFO or a device as well as a
// file; read, it would hold the window until the source speaks or the quiet
// limit ends. The windows take regular files only: this is the refusal to
// show for anything else (a symlink counts as what it names), and nothing
// for a regular file or one that cannot be looked at, whose reader then says
// why in its own words.
std::optional<std::string> notARegularFile(const std::filesystem::path& path);

// For the stand-ins and tests, which read files they made themselves; the
// program's readers name their format's limit instead. Empty when the file
// cannot be read or is larger than 64 MB.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace rivo::util
