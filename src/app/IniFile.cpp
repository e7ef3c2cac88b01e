#include "app/IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "util/Text.h"

namespace rivo::app {

IniFile IniFile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    std::istringstream in(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        std::string t = util::trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[') {
            auto close = t.find(']');
            if (close == std::string::npos) continue;
            ini.sections_.push_back({util::trim(t.substr(1, close - 1)), {}});
            current = &ini.sections_.back();
            continue;
        }
        auto eq = t.find('=');
        if (eq == std::string::npos || !current) continue;
        current->entries.emplace_back(util::trim(t.substr(0, eq)), util::trim(t.substr(eq + 1)));
    }
    return ini;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (s.name != section) continue;
        for (const auto& [k, v] : s.entries)
            if (k == key) return v;
    }
    return std::nullopt;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    Section* target = nullptr;
    for (auto& s : sections_)
        if (s.name == section) target = &s;
    if (!target) {
        sections_.push_back({section, {}});
        target = &sections_.back();
    }
    for (auto& [k, v] : target->entries)
        if (k == key) {
            v = value;
            return;
        }
    target->entries.emplace_back(key, value);
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& s : sections_) {
        if (!out.empty()) out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.entries) out += k + "=" + v + "\n";
    }
    return out;
}

bool IniFile::save(const std::string& path) const { return writeFileAtomically(path, text()); }

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace rivo::app
