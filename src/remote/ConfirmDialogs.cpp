/*
 * Turns the answers of the remote window's confirmation dialogs into decisions. These cover
 * whether the standard template applies, what a failed-detection answer means, and whether the
 * profile is saved before it is replaced. Both replace checks share confirmReplace and differ only
 * in the question and the buttons offered.
 */
#include "remote/ConfirmDialogs.h"

namespace rivo::remote {

using util::Button;

bool offersStandardTemplate(const analysis::TProtocol& p) {
    // Template 1 or the merged RC6/MCE coding offers the template; applyStandardTemplate changes
    // the protocol only for the latter.
    return p.Template == 1 || p.Coding == analysis::kCodingRC6MCE;
}

void applyStandardTemplate(analysis::TProtocol& p) {
    if (p.Coding != analysis::kCodingRC6MCE) return;
    p.Mask = {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00};
    p.ToggleBit = 15;
}

RawModeChoice rawModeChoice(Button answer) {
    switch (answer) {
    case Button::Retry: return RawModeChoice::RetryDetection;
    case Button::Abort: return RawModeChoice::Cancel;
    case Button::Ignore: return RawModeChoice::SwitchToRaw;
    // Any other answer, such as a closed dialog, leads to Nothing.
    default: return RawModeChoice::Nothing;
    }
}

namespace {

Replace confirmReplace(util::Prompter& prompter, const std::string& shownName, bool profileUnsaved,
                       const std::function<bool()>& saveProfile, const char* question, util::Buttons buttons) {
    // No question is asked when the caption still says "not configured" or nothing is unsaved.
    if (shownName == kNotConfigured || !profileUnsaved) return Replace::Proceed;
    Button answer = prompter.ask(question, buttons, util::Icon::Question);
    if (answer == Button::Cancel) return Replace::Stop;
    // A save that did not happen stops the replacement, so the unsaved profile is not overwritten.
    if (answer == Button::Yes) return saveProfile() ? Replace::Proceed : Replace::Stop;
    return Replace::Proceed;
}

}  // namespace

Replace confirmReplaceByFile(util::Prompter& prompter, const std::string& shownName, bool profileUnsaved,
                             const std::function<bool()>& saveProfile) {
    return confirmReplace(prompter, shownName, profileUnsaved, saveProfile, kSaveBeforeLoadQuestion,
                          util::Buttons::YesNoCancel);
}

Replace confirmReplaceByTeachIn(util::Prompter& prompter, const std::string& shownName, bool profileUnsaved,
                                const std::function<bool()>& saveProfile) {
    return confirmReplace(prompter, shownName, profileUnsaved, saveProfile, kSaveBeforeCreateQuestion,
                          util::Buttons::YesNo);
}

}  // namespace rivo::remote
