#pragma once
// The teach-in log switch of the main window and the log file it guards:
// logging is switched on per run, every line is appended with its local time,
// and the export becomes possible once a line has been written.
#include <ctime>
#include <functional>
#include <string>

namespace rivo::app {

class TeachLog {
public:
    bool LogEnabled = false;
    // Set by the teach-in when it starts with logging on.
    std::string LogFileName;

    // Appends one line while logging is on: "\r" alone as it is, every other
    // line after the local date and time and two blanks; CR LF ends each.
    // False when logging is off or the file could not be written.
    bool WriteToLogFile(const std::string& line);

    // The start-up state: logging off, nothing to export yet.
    void reset();
    bool exportAvailable() const { return exportAvailable_; }
    // A line reached the file through another writer (the teach-in engine's
    // own log): the export becomes possible all the same.
    void markWritten();
    // Called after each line that reached the file (the window enables its
    // export item there).
    std::function<void()> onWritten;

private:
    bool exportAvailable_ = false;
};

// One log line as it stands in the file: "13.12.2026 00:40:54  text";
// "\r" alone stays as it is (no stamp).
std::string formatLogLine(const std::tm& when, const std::string& text);

// Appends one formatted line and CR LF to the file; false when it could not
// be written.
bool appendLogLine(const std::string& path, const std::string& formatted);

// "LearnRemote_Log.txt" in the given application data folder.
std::string logFilePath(const std::string& appDataFolder);

// Copies the log to a new file; never replaces an existing one. False when
// the source cannot be read or the target exists or cannot be written.
bool exportLog(const std::string& from, const std::string& to);

}  // namespace rivo::app
