/*
 * Locates files that ship with the program by walking an ordered list of candidate folders and
 * taking the first hit. The list is the executable's folder, then the share folder beside its
 * parent, then the source data folder. The source data folder is added only when the executable
 * lies under the configured build directory, or when no build directory was compiled in. The
 * executable's folder comes from the /proc/self/exe link. When that link cannot be read, only the
 * source data folder is searched, if it was compiled in.
 */
#include "app/DataFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rivo::app {

std::string executableFolder() {
    std::error_code ec;
    // This is Linux's link to the running binary; any error, such as a missing /proc, yields an
    // empty folder.
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

namespace {

// A program run from the tree it was built in reads the source tree's data;
// an installed one must not, or a file missing from its prefix would go
// unnoticed on the machine that built it.
bool insideBuildTree(const std::string& exeFolder) {
#ifdef RIVO_BUILD_DIR
    if (exeFolder.empty()) return true;
    std::error_code ec;
    const fs::path build = fs::weakly_canonical(RIVO_BUILD_DIR, ec);
    const fs::path exe = fs::weakly_canonical(exeFolder, ec);
    // Compares whole path components, so build /a/b matches exe /a/b/bin but not /a/bc; true only
    // when the build path is a full prefix.
    auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
    return b == build.end();
#else
    (void)exeFolder;
    return true;
#endif
}

}  // namespace

std::vector<std::string> dataFolders(const std::string& exeFolder) {
    std::vector<std::string> folders;
    if (!exeFolder.empty()) {
        folders.push_back(exeFolder);
        folders.push_back((fs::path(exeFolder).parent_path() / "share" / "rivomatic").string());
    }
#ifdef RIVO_SOURCE_DATA_DIR
    if (insideBuildTree(exeFolder)) folders.emplace_back(RIVO_SOURCE_DATA_DIR);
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

std::optional<std::string> findProgramDataFolder(const std::string& name) {
    for (const auto& folder : dataFolders(executableFolder())) {
        std::error_code ec;
        fs::path candidate = fs::path(folder) / name;
        if (fs::is_directory(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace rivo::app
