#pragma once
// A tiny INI file: sections of key=value lines, kept in file order so that a
// rewrite leaves what it does not touch as it was.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rivo::app {

class IniFile {
public:
    // An empty document when the file is missing or unreadable.
    static IniFile load(const std::string& path);
    static IniFile parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string text() const;
    // Writes a temporary file beside the target and renames it over the
    // target; false (and the old file untouched) on any failure.
    bool save(const std::string& path) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
};

// Writes a whole file through a temporary file and rename.
bool writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace rivo::app
