#pragma once
// A tiny INI file: sections of key=value lines. The lines are kept as the
// file has them, comments, blank lines and what this program does not know
// included, so that a rewrite changes only the values it sets.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace rivo::app {

class IniFile {
public:
    // An empty document when the file is missing; also when it is there
    // but cannot be read (too large, unreadable), which readFailed() says.
    static IniFile load(const std::string& path);
    static IniFile parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    // Replaces the value of an existing entry in its line; a new entry goes
    // after the last entry of its section, a new section to the end.
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string text() const;
    // Writes through a temporary file beside the target; false (and the
    // old file untouched) on any failure.
    bool save(const std::string& path) const;
    // The file exists but could not be read: saving would replace what was
    // never seen.
    bool readFailed() const { return readFailed_; }

private:
    struct Entry {
        std::size_t line;
        std::size_t valueStart;  // where the value begins in the line
    };
    std::optional<Entry> find(const std::string& section, const std::string& key) const;

    std::vector<std::string> lines_;  // without their line ends
    std::string eol_ = "\n";          // "\r\n" when the file had it
    bool readFailed_ = false;
};

}  // namespace rivo::app
