// A port the user may not open, as a user outside the tty and dialout
// groups meets it: the stand-in's pseudo-terminal belongs to root with mode
// 0620, and the terminal program runs as a throwaway unprivileged account.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CliRunner.h"
#include "SimProcess.h"

namespace {

using namespace rivo::test;

TEST(PortPermission, TerminalProgramNamesTheDialoutGroup) {
    const auto user = unprivilegedUser();
    if (!user) GTEST_SKIP() << "not root: no unprivileged account can be made here";
    SimProcess sim;
    ASSERT_TRUE(sim.running());
    // The user must reach the link; only the port itself is to refuse.
    ::chmod(sim.dir().c_str(), 0755);
    SharedCopy cli(RIVO_CLI_PATH);
    TempDir home;
    ::chmod(home.path().c_str(), 0777);

    auto r = runAs(*user, {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path()},
                   {cli.path(), "--port", sim.link(), "status"});
    EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
    EXPECT_NE(r.err.find(sim.link() + ": keine Berechtigung"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dialout"), std::string::npos) << r.err;

    // The same port as root: the refusal was the permission, nothing else.
    auto root = runCli({"--port", sim.link(), "status"});
    EXPECT_EQ(root.exitCode, 0) << root.err;
}

}  // namespace
