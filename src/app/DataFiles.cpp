#include "app/DataFiles.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rivo::app {

std::string executableFolder() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::vector<std::string> dataFolders(const std::string& exeFolder) {
    std::vector<std::string> folders;
    if (!exeFolder.empty()) {
        folders.push_back(exeFolder);
        folders.push_back((fs::path(exeFolder).parent_path() / "share" / "rivomatic").string());
    }
#ifdef RIVO_SOURCE_DATA_DIR
    folders.emplace_back(RIVO_SOURCE_DATA_DIR);
#endif
    return folders;
}

std::optional<std::string> findDataFile(const std::string& name, const std::string& exeFolder) {
    for (const auto& folder : dataFolders(exeFolder)) {
        std::error_code ec;
        fs::path candidate = fs::path(folder) / name;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

std::optional<std::string> findProgramDataFile(const std::string& name) {
    return findDataFile(name, executableFolder());
}

}  // namespace rivo::app
