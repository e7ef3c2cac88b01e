/*
 * Tests the terminal prompter that answers message boxes and list choices on a text terminal. Each
 * case builds a TerminalPrompter over a string input stream and a string output stream, so answers
 * are fed in as text and the printed question can be searched afterwards. The first constructor
 * argument is the yes flag, which makes the prompter answer without reading. The file also checks
 * how message-box line breaks become terminal text, and which hardware versions a device edition
 * offers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/TerminalPrompter.h"
#include "device/Device.h"
#include "device/HardwareVersion.h"

using namespace rivo;
using util::Button;
using util::Buttons;
using util::Icon;

TEST(TerminalPrompter, MessageBoxLineBreaksBecomeNewlines) {
    // Each "\n\r" pair becomes one newline, so "a!\n\rb" gives "a!\nb", and two pairs in a row
    // leave the blank line between b and c.
    EXPECT_EQ(cli::terminalText("a!\n\rb\n\r\n\rc"), "a!\nb\n\nc");
}

TEST(TerminalPrompter, AnswersFromInputOrDefault) {
    struct Case {
        std::string input;
        bool yes;
        Buttons set;
        Button expected;
    } cases[] = {
        {"2\n", false, Buttons::OkCancel, Button::Cancel},
        {"1\n", false, Buttons::OkCancel, Button::Ok},
        {"Nein\n", false, Buttons::YesNo, Button::No},
        {"", false, Buttons::OkCancel, Button::Ok},       // end of input: default
        {"2\n", true, Buttons::OkCancel, Button::Ok},     // --yes never reads
        {"7\n", false, Buttons::YesNoCancel, Button::Yes},  // unknown answer: default
    };
    // Each case gets fresh streams and a fresh prompter, so leftover input from one case can never
    // answer the next. The question must appear in the output even when the yes flag skips
    // reading.
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        cli::TerminalPrompter p(c.yes, in, out);
        // Numbers count from 1 in the set's own order, so "2" on OkCancel is Cancel. A word such
        // as "Nein" is matched to its button. Empty input, the yes flag and an unknown number such
        // as "7" all give the default, which in these cases is the first button of the set.
        EXPECT_EQ(p.ask("Frage?", c.set, Icon::Question), c.expected) << c.input;
        EXPECT_NE(out.str().find("Frage?"), std::string::npos);
    }
}

// A question whose default would throw work away: nobody there (--yes or
// input at its end) is no answer, not the default.
TEST(TerminalPrompter, AskingAPersonTellsNoAnswerFromTheDefault) {
    struct Case {
        std::string input;
        bool yes;
        std::optional<Button> expected;
    } cases[] = {
        {"2\n", false, Button::No},
        {"Ja\n", false, Button::Yes},
        {"\n", false, Button::Yes},  // Enter: someone took the default
        {"", false, std::nullopt},
        {"2\n", true, std::nullopt},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        cli::TerminalPrompter p(c.yes, in, out);
        // Unlike ask, askPerson treats a bare Enter as a person taking the default (Yes). End of
        // input and the yes flag give nullopt, so the caller can tell that nobody answered.
        EXPECT_EQ(p.askPerson("Verwerfen?", Buttons::YesNo, Icon::Question), c.expected) << c.input << c.yes;
        EXPECT_NE(out.str().find("Verwerfen?"), std::string::npos);
    }
}

TEST(TerminalPrompter, ListChoice) {
    std::vector<std::string> items{"v1.0", "v1.2"};
    // The lambda builds a new prompter per call, and the last argument of choose is the default
    // index 1. Items are shown from 1, so "1" picks index 0. A label such as "v1.2" picks its own
    // index. "0" and the out-of-range "9" both give -1. Empty input and the yes flag return the
    // default 1.
    auto pick = [&](const std::string& input, bool yes) {
        std::istringstream in(input);
        std::ostringstream out;
        return cli::TerminalPrompter(yes, in, out).choose("Hardware-Version:", items, 1);
    };
    EXPECT_EQ(pick("1\n", false), 0);
    EXPECT_EQ(pick("v1.2\n", false), 1);
    EXPECT_EQ(pick("0\n", false), -1);
    EXPECT_EQ(pick("9\n", false), -1);
    EXPECT_EQ(pick("", false), 1);
    EXPECT_EQ(pick("1\n", true), 1);
}

TEST(TerminalPrompter, ListWithItsOwnCancelShowsItOnce) {
    // The give-up question of a teach-in: "Abbrechen" is one of its answers.
    std::vector<std::string> items{"Wiederholen", "Abbrechen", "RAW-Modus"};
    std::istringstream in("0\n");
    std::ostringstream out;
    // When "Abbrechen" is one of the items, the answer 0 returns that item's index 1 instead of
    // -1.
    EXPECT_EQ(cli::TerminalPrompter(false, in, out).choose("Kein Protokoll erkannt.", items, 0), 1);
    const std::string shown = out.str();
    // The label is printed once, as item [2], and no separate [0] entry is printed.
    EXPECT_EQ(shown.find("Abbrechen"), shown.rfind("Abbrechen")) << shown;
    EXPECT_NE(shown.find("[2] Abbrechen"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("[0]"), std::string::npos) << shown;
}

TEST(HardwareVersion, ChoicesFollowTheEdition) {
    device::Device d;
    d.Edition = 0;
    // Edition 0 offers hardware versions 16 and 18, and edition 1 offers none. The label of 18 is
    // "v1.2", the same text ListChoice matches by name.
    EXPECT_EQ(device::hardwareVersionChoices(d), (std::vector<std::uint8_t>{16, 18}));
    d.Edition = 1;
    EXPECT_TRUE(device::hardwareVersionChoices(d).empty());
    EXPECT_EQ(device::hardwareVersionLabel(18), "v1.2");
}
