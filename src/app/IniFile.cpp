/*
 * Keeps an INI document as its raw lines and answers every read and write by scanning them again.
 * classifyIniLine tells headers from entries, find tracks the current section while walking the
 * lines, and get and set work from the column where the value starts. Loading goes through a
 * size-bounded reader, parsing splits the text on newlines and remembers whether it used CRLF, and
 * saving joins the lines with that ending in an atomic write.
 */
#include "app/IniFile.h"

#include <filesystem>

#include "util/AtomicFile.h"
#include "util/FileRead.h"
#include "util/Text.h"

namespace rivo::app {

namespace {

// A settings file of a few lines; anything near this size is not one.
constexpr util::FileLimit kIniFileLimit{1u << 20, "eine Einstellungsdatei"};

enum class IniLineKind { Other, Section, Entry };

struct IniLine {
    IniLineKind kind = IniLineKind::Other;
    std::string name;         // the section's name or the entry's key
    std::size_t equals = 0;   // an entry's "="
};

// Blank lines, comments (";" or "#") and lines that are neither a section
// nor key=value stay as they are and count for nothing.
IniLine classifyIniLine(const std::string& line) {
    std::string t = util::trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return {};
    // A header needs a closing bracket, and any text after it is ignored, so "[A] x" is section A.
    if (t.front() == '[') {
        auto close = t.find(']');
        if (close == std::string::npos) return {};
        return {IniLineKind::Section, util::trim(t.substr(1, close - 1)), 0};
    }
    // The search is in the untrimmed line, so equals is a column in the stored line; the first "="
    // splits, so "a=b=c" has key a and value b=c.
    auto eq = line.find('=');
    if (eq == std::string::npos) return {};
    return {IniLineKind::Entry, util::trim(line.substr(0, eq)), eq};
}

}  // namespace

IniFile IniFile::load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    auto read = util::readFileBounded(path, kIniFileLimit);
    if (!read.ok()) {
        IniFile failed;
        failed.readFailed_ = true;
        return failed;
    }
    return parse(read.bytes);
}

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    // A single CRLF anywhere makes every line end in CRLF when the text is written back.
    if (text.find("\r\n") != std::string::npos) ini.eol_ = "\r\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines_.push_back(std::move(line));
        // A trailing newline ends the loop without an empty last line, so "a\nb\n" round-trips
        // exactly, while "a\nb" gains a final newline.
        pos = end + 1;
    }
    return ini;
}

std::optional<IniFile::Entry> IniFile::find(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        IniLine l = classifyIniLine(lines_[i]);
        // Every header resets the flag, so a repeated section is searched in each of its blocks
        // and the first matching key wins.
        if (l.kind == IniLineKind::Section) inSection = l.name == section;
        if (inSection && l.kind == IniLineKind::Entry && l.name == key) {
            std::size_t value = lines_[i].find_first_not_of(" \t", l.equals + 1);
            // valueStart skips blanks after "="; for an empty value it points at the end of the
            // line.
            return Entry{i, value == std::string::npos ? lines_[i].size() : value};
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    auto e = find(section, key);
    if (!e) return std::nullopt;
    return util::trim(lines_[e->line].substr(e->valueStart));
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    if (auto e = find(section, key)) {
        // The key and the spacing before the value stay as written; everything after that becomes
        // the new value.
        lines_[e->line] = lines_[e->line].substr(0, e->valueStart) + value;
        return;
    }
    // After the section's last entry (or its header): comments before the
    // next section belong to that one.
    std::optional<std::size_t> after;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        IniLine l = classifyIniLine(lines_[i]);
        if (l.kind == IniLineKind::Section) {
            inSection = l.name == section;
            // With no entries, after stays at the section's first header; entries in any block of
            // a repeated section move it forward.
            if (inSection && !after) after = i;
        } else if (inSection && l.kind == IniLineKind::Entry) {
            after = i;
        }
    }
    if (after) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*after + 1), key + "=" + value);
        return;
    }
    // A blank line separates the new section from non-blank text before it.
    if (!lines_.empty() && !util::trim(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& l : lines_) out += l + eol_;
    return out;
}

bool IniFile::save(const std::string& path) const { return !util::writeFileAtomically(path, text()).has_value(); }

}  // namespace rivo::app
