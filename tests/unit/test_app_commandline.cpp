/*
 * Checks that readDesktopCommandLine sorts an argument list into running the program, showing
 * help, showing the version or refusing with a message, and that options meant for Qt are passed
 * over along with their values.
 */
#include <gtest/gtest.h>

#include "app/DesktopCommandLine.h"

using namespace rivo::app;
using Action = DesktopCommandLine::Action;

TEST(DesktopCommandLine, AnswersBeforeAWindowOrRefuses) {
    struct Case {
        std::vector<std::string> args;
        Action action;
    } cases[] = {
        {{}, Action::Run},
        {{"--help"}, Action::ShowHelp},
        {{"-h"}, Action::ShowHelp},
        {{"--version"}, Action::ShowVersion},
        {{"-platform", "offscreen", "--version"}, Action::ShowVersion},
        // Qt's own options reach Qt, with their value, with one dash or two.
        {{"-platform", "offscreen"}, Action::Run},
        {{"--style", "Fusion", "-reverse"}, Action::Run},
        // A value that looks like our option is still the value.
        {{"-qwindowtitle", "--help"}, Action::Run},
        {{"-platform"}, Action::Refuse},
        {{"--verbose"}, Action::Refuse},
        {{"datei.cfg"}, Action::Refuse},
    };
    // Each case is read on its own, and the joined arguments label any failure. Every refusal must
    // carry a message.
    for (const auto& c : cases) {
        auto line = readDesktopCommandLine(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(line.action, c.action) << joined;
        if (c.action == Action::Refuse) EXPECT_FALSE(line.message.empty()) << joined;
    }
}

TEST(DesktopCommandLine, RefusalNamesTheOption) {
    // The unknown option comes after accepted Qt options, and the message must still name it.
    auto line = readDesktopCommandLine({"-platform", "offscreen", "--kaputt"});
    ASSERT_EQ(line.action, Action::Refuse);
    EXPECT_NE(line.message.find("--kaputt"), std::string::npos);
}
