#pragma once
// The teach-in log "LearnRemote_Log.txt": one line per event, each stamped
// with the local date and time and two blanks; a line of just "\r" marks a
// break and carries no stamp. Lines end in CR LF whatever the platform, so
// the file reads the same as the logs users send in from Windows.
//
// One object for the whole program run: the application shell owns it (the
// menu's switch and export), the teach-in and the analysis write through it.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "analysis/AnalysisState.h"

namespace rivo::remote {

inline constexpr const char* kLogFileName = "LearnRemote_Log.txt";
inline constexpr const char* kLogStartLine =
    "Anlernen eines neuen Profils gestartet.\r\n------------------------------------------------------------";

class TeachLog : public analysis::AnalysisLog {
public:
    using Now = std::function<std::tm()>;

    // Without a file (no usable application data folder) nothing is written.
    explicit TeachLog(std::filesystem::path file = {}, Now now = {});

    void setFile(std::filesystem::path file) { file_ = std::move(file); }
    const std::filesystem::path& file() const { return file_; }

    // Logging is switched per run by the user ("Logfile erstellen").
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // WriteToLogFile: appends one line while logging is on; false when it is
    // off or the file could not be written.
    bool write(const std::string& text);
    void line(const std::string& text) override { write(text); }
    void blank() { write("\r"); }

    // A new profile: empties the file and writes the start line (only while
    // logging is on).
    void begin();

    // True once a line reached the file: "Logfile exportieren" may be offered.
    bool written() const { return written_; }
    // The start-up state: logging off, nothing to export yet.
    void reset();
    // Called after every line that reached the file.
    std::function<void()> onWritten;

private:
    std::filesystem::path file_;
    Now now_;
    bool enabled_ = false;
    bool written_ = false;
};

// One log line as it stands in the file: "13.12.2026 00:40:54  text";
// "\r" alone stays as it is (no stamp).
std::string formatLogLine(const std::tm& when, const std::string& text);

// Appends one formatted line and CR LF to the file; false when it could not
// be written.
bool appendLogLine(const std::filesystem::path& path, const std::string& formatted);

// "LearnRemote_Log.txt" in the given application data folder.
std::filesystem::path logFilePath(const std::string& appDataFolder);

// The largest log the export copies: far more than any teach-in writes (a
// key press adds one or two KB, its lengths listed), so that only something
// that is no log of ours is refused.
inline constexpr std::size_t kLogExportLimit = 16u << 20;

struct LogExport {
    bool copied = false;
    // Why the log was not even read: larger than any log (a file grown
    // without end, a device in its place), or a FIFO or device where the log
    // should be. A copy that failed otherwise (the target exists or cannot
    // be written) has none.
    std::string refusal;
};

// Copies the log to a new file; never replaces an existing one. The log is
// read in whole before the copy is made, bounded, and only from a regular
// file, so that neither memory nor the copy grows without end.
LogExport exportLog(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace rivo::remote
