// Every command that reads a file the user names stops at the largest size
// that file's format can have: /dev/zero or an endless pipe ends at once
// with a message and a failure, before anything reaches the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "SimDevice.h"

using namespace rivo;

namespace {

struct Reader {
    std::vector<std::string> args;  // "FILE" stands for the file
    const char* format;             // as the refusal names it
};

const Reader kReaders[] = {
    {{"analyze", "FILE"}, "eine Aufzeichnungsdatei"},
    {{"restore", "FILE"}, "eine Konfigurationsdatei"},
    {{"actions", "load", "FILE"}, "ein Aktionsdokument"},
    {{"firmware", "install", "--file", "FILE", "--version", "2.1"}, "ein Firmware-Abbild"},
    {{"lirc", "show", "FILE"}, "eine lircd.conf"},
    {{"lirc", "learn", "FILE"}, "eine lircd.conf"},
    {{"profile", "load", "FILE"}, "eine Profildatei"},
};

std::vector<std::string> withFile(const Reader& r, const std::string& port, const std::string& file) {
    std::vector<std::string> args{"--port", port};
    for (const auto& a : r.args) args.push_back(a == "FILE" ? file : a);
    return args;
}

}  // namespace

TEST(CliFileLimits, DevZeroAndAnEndlessPipeAreRefusedAndTheDeviceIsUntouched) {
    test::SimDevice d;
    ASSERT_TRUE(d.ready());
    d.device.closeByWindow();
    const auto eeprom = test::simEeprom(d.sim);
    for (const auto& reader : kReaders) {
        const std::string name = reader.args[0] + " " + reader.args[1];
        auto zero = test::runCli(withFile(reader, d.sim.link(), "/dev/zero"));
        EXPECT_NE(zero.exitCode, 0) << name;
        EXPECT_NE(zero.err.find("\"/dev/zero\" ist zu groß für " + std::string(reader.format)), std::string::npos)
            << name << ": " << zero.err;

        // A script hands over a pipe that never ends.
        std::vector<std::string> argv{"/bin/sh", "-c", "yes 0 | exec \"$0\" \"$@\"", RIVO_CLI_PATH};
        for (const auto& a : withFile(reader, d.sim.link(), "/dev/stdin")) argv.push_back(a);
        auto pipe = test::runProgram(argv);
        EXPECT_NE(pipe.exitCode, 0) << name;
        EXPECT_NE(pipe.err.find("ist zu groß für " + std::string(reader.format)), std::string::npos)
            << name << ": " << pipe.err;
    }
    EXPECT_EQ(test::simEeprom(d.sim), eeprom);
}
