/*
 * Tests how findDataFile and dataFolders search for a data file. The program's folder comes first,
 * then share/rivomatic under that folder's parent, and for a program run from its build tree also
 * the source data folder. Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SimProcess.h"
#include "app/DataFiles.h"

using namespace rivo::app;
namespace fs = std::filesystem;

namespace {
// Parent folders are created first, since an ofstream does not create them.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x\n";
}
}  // namespace

TEST(DataFiles, BesideTheProgramWinsOverTheInstallFolder) {
    rivo::test::TempDir dir;
    fs::path bin = fs::path(dir.path()) / "bin";
    touch(bin / "probe.def");
    touch(fs::path(dir.path()) / "share" / "rivomatic" / "probe.def");
    EXPECT_EQ(findDataFile("probe.def", bin.string()), (bin / "probe.def").string());
}

TEST(DataFiles, InstallFolderWhenNothingBesideTheProgram) {
    rivo::test::TempDir dir;
    fs::path bin = fs::path(dir.path()) / "bin";
    fs::create_directories(bin);
    fs::path installed = fs::path(dir.path()) / "share" / "rivomatic" / "probe.def";
    touch(installed);
    EXPECT_EQ(findDataFile("probe.def", bin.string()), installed.string());
}

TEST(DataFiles, FolderOfTheSameNameIsNotAFile) {
    rivo::test::TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "probe-folder.def");
    // A folder with the requested name is skipped, so nothing is found.
    EXPECT_EQ(findDataFile("probe-folder.def", dir.path()), std::nullopt);
}

// The source tree's data serves programs run from their build tree (as this
// test is) and never an installed program.
TEST(DataFiles, SourceDataFolderOnlyForTheBuildTree) {
    auto installed = dataFolders("/opt/x/bin");
    EXPECT_EQ(installed, (std::vector<std::string>{"/opt/x/bin", "/opt/x/share/rivomatic"}));
    const std::string here = executableFolder();
    auto built = dataFolders(here);
    // This test binary runs from the build tree, so a third folder is added, and it is the source
    // data folder set for the build.
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0], here);
    EXPECT_EQ(built[2], RIVO_SOURCE_DATA_DIR);
}
