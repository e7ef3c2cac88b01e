/*
 * Checks the decisions behind the remote-control confirmation dialogs against the answers a user
 * gives. The standard-template helpers are tested on bare TProtocol values. The
 * profile-replacement questions run against a ScriptedPrompter, which hands out canned button
 * answers and records each question shown, and a save callback that counts its calls and returns a
 * chosen outcome. Each case is judged by the returned Replace value, by how often the callback ran
 * and by which questions appeared.
 */
#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "remote/ConfirmDialogs.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;
using rivo::test::ScriptedPrompter;
using rivo::util::Button;

TEST(StandardTemplate, OfferedForTemplatesAndTheMergedRc6Coding) {
    TProtocol p;
    EXPECT_FALSE(offersStandardTemplate(p));
    p.Template = 1;
    EXPECT_TRUE(offersStandardTemplate(p));
    p.Template = 0;
    p.Coding = 19;
    EXPECT_TRUE(offersStandardTemplate(p));
    // With Template back at 0, Coding 18 is not offered, so among the codings tried only 19
    // qualifies without a template.
    p.Coding = 18;
    EXPECT_FALSE(offersStandardTemplate(p));
}

TEST(StandardTemplate, MergedRc6CodingGetsItsFixedMask) {
    TProtocol p;
    p.Coding = 19;
    applyStandardTemplate(p);
    EXPECT_EQ(p.Mask, (rivo::analysis::T6ByteArray{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}));
    EXPECT_EQ(p.ToggleBit, 15);

    // A protocol with a template but another coding keeps its own Mask and ToggleBit: the call
    // changes nothing at all.
    TProtocol other;
    other.Coding = 4;
    other.Template = 1;
    other.Mask = {0, 0, 0xFF, 0xFF, 0, 0};
    other.ToggleBit = 3;
    TProtocol before = other;
    applyStandardTemplate(other);
    EXPECT_EQ(other, before);
}

TEST(RawModeDialog, AnswersMapToActions) {
    EXPECT_EQ(rawModeChoice(Button::Retry), RawModeChoice::RetryDetection);
    EXPECT_EQ(rawModeChoice(Button::Abort), RawModeChoice::Cancel);
    EXPECT_EQ(rawModeChoice(Button::Ignore), RawModeChoice::SwitchToRaw);
    // Cancel maps to Nothing, which is a separate result from Abort's Cancel.
    EXPECT_EQ(rawModeChoice(Button::Cancel), RawModeChoice::Nothing);
}

TEST(ReplaceProfile, AsksOnlyForAnUnsavedConfiguredProfile) {
    struct Case {
        std::string name;
        bool unsaved;
        std::vector<Button> answers;
        bool saveSucceeds;
        Replace expected;
        int saves;
        bool asked;
    } cases[] = {
        {kNotConfigured, true, {}, true, Replace::Proceed, 0, false},
        {"Wohnzimmer", false, {}, true, Replace::Proceed, 0, false},
        {"Wohnzimmer", true, {Button::No}, true, Replace::Proceed, 0, true},
        {"Wohnzimmer", true, {Button::Cancel}, true, Replace::Stop, 0, true},
        {"Wohnzimmer", true, {Button::Yes}, true, Replace::Proceed, 1, true},
        {"Wohnzimmer", true, {Button::Yes}, false, Replace::Stop, 1, true},  // save dialog cancelled
    };
    // A profile named kNotConfigured, or one with nothing unsaved, proceeds without any question.
    // Yes runs the save once, and a save that fails stops the replacement.
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        for (auto a : c.answers) prompter.script({a});
        int saves = 0;
        auto result = confirmReplaceByFile(prompter, c.name, c.unsaved, [&] {
            ++saves;
            return c.saveSucceeds;
        });
        EXPECT_EQ(result, c.expected) << c.name << " " << c.unsaved;
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(prompter.contains(kSaveBeforeLoadQuestion), c.asked);
        // When the question is asked, it is the only entry the prompter records, even in the cases
        // where the save callback runs.
        if (c.asked) {
            EXPECT_EQ(prompter.entries().size(), 1u);
        }
    }
}

TEST(ReplaceProfile, TeachInAsksYesNo) {
    ScriptedPrompter prompter;
    prompter.script({Button::No});
    // Teach-in uses its own question text, and the answer No still proceeds.
    EXPECT_EQ(confirmReplaceByTeachIn(prompter, "TV", true, [] { return false; }), Replace::Proceed);
    ASSERT_EQ(prompter.entries().size(), 1u);
    EXPECT_EQ(prompter.entries()[0].text, kSaveBeforeCreateQuestion);
}
