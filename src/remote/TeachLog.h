#pragma once
// The teach-in log "LearnRemote_Log.txt": one line per event, each stamped
// with the local date and time and two blanks; a line of just "\r" marks a
// break and carries no stamp. Lines end in CR LF whatever the platform, so
// the file reads the same as the logs users send in from Windows.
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

    explicit TeachLog(std::filesystem::path file, Now now = {});

    // Logging is switched per run by the user ("Logfile erstellen").
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    const std::filesystem::path& file() const { return file_; }

    // WriteToLogFile: appends one line while logging is on.
    void line(const std::string& text) override;
    void blank() { line("\r"); }

    // A new profile: empties the file and writes the start line (only while
    // logging is on).
    void begin();

    // True once a line reached the file: "Logfile exportieren" may be offered.
    bool written() const { return written_; }
    // Called after every line that reached the file.
    std::function<void()> onWritten;

private:
    std::filesystem::path file_;
    Now now_;
    bool enabled_ = false;
    bool written_ = false;
};

}  // namespace rivo::remote
