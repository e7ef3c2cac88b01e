/*
 * Judges the codes of successive presses, stores learned codes, and steps a learn-all run over the
 * document's keys. applyKeyDialog checks the key dialog's input and writes a key into the
 * document. evaluateReceivedCodes gets the whole list of codes received so far on each call. Its
 * store list is what storeLearned (LearnSession) passes on to saveCodeToEntry or saveCodeToLines.
 */
#include "lirc/LearnCodes.h"

#include <algorithm>

#include "util/Text.h"

namespace rivo::lirc {

LearnEvaluation evaluateReceivedCodes(const std::vector<T6ByteArray>& r) {
    using Step = LearnEvaluation::Step;
    switch (r.size()) {
    case 1:
        // One press proves nothing yet.
        return {Step::Continue, 25, {}};
    case 2:
        if (r[1] == r[0]) return {Step::Learned, 100, {r[0]}};
        // Two different codes may be a handset that alternates, so a third press decides.
        return {Step::Continue, 50, {}};
    case 3:
        // The third code must repeat one of the first two, or the presses are inconsistent.
        if (r[2] == r[0] || r[2] == r[1]) return {Step::Continue, 75, {}};
        return {Step::Inconsistent, 75, {}};
    case 4:
        // Case 4 is only reached when the first two codes differ. A,B,B,B stores just B. A,B,A,B
        // and A,B,B,A store A then B. A,B,A,C is inconsistent.
        if (r[3] == r[0] || r[3] == r[1]) {
            if (r[3] == r[2]) return {Step::Learned, 100, {r[3]}};
            return {Step::Learned, 100, {r[0], r[1]}};
        }
        return {Step::Inconsistent, 75, {}};
    default:
        // An empty list, or more than four codes, gives neither a result nor progress.
        return {Step::Continue, 0, {}};
    }
}

void saveCodeToEntry(T_LircEntry& entry, const T6ByteArray& code, bool add) {
    // Without add the codes are cleared first, so the new code always goes in as the only one.
    if (!add) entry.Code.clear();
    if (std::find(entry.Code.begin(), entry.Code.end(), code) == entry.Code.end()) entry.Code.push_back(code);
}

void saveCodeToLines(std::vector<std::string>& lines, const T6ByteArray& code, bool add) {
    if (!add) lines.clear();
    std::string text = T6ByteArrayToString(code);
    // Duplicates are found by comparing the code's text form.
    if (std::find(lines.begin(), lines.end(), text) == lines.end()) lines.push_back(text);
}

std::string inconsistencyMessage(bool singleKeyMode) {
    std::string m =
        "Es konnte kein konsistentes Signal empfangen werden!\n"
        "Dies kann verschiedene Ursachen haben:\n"
        "\n"
        "     - Fernbedienung nicht korrekt angelernt\n"
        "     - verschiedene Tasten wurden gedrückt\n"
        "     - Abstand zum Empfänger zu gering\n"
        "\n";
    // The middle sentence follows the mode, in the same way afterInconsistencyCancel chooses
    // between ending and skipping.
    if (singleKeyMode)
        m += "Sie können den Vorgang abbrechen oder den\nAnlernversuch wiederholen.\n";
    else
        m += "Sie können \"Abbrechen\" drücken, um diese Taste\nauszulassen oder den Versuch wiederholen.\n";
    m += "Gehen Sie dabei 2-3m vom Empfänger weg, halten Sie\n"
         "die Fernbedienung aber in Richtung des Empfängers.\n"
         " ";
    return m;
}

bool LearnAllRun::next(LearnResult result) {
    if (finished_) return false;
    if (result == LearnResult::Cancelled) {
        // The learned entries must be copied before the document is restored, or the codes learned
        // so far would be lost for discarded().
        for (std::size_t i : learned_) discarded_.push_back(doc_.LircEntries[i]);
        doc_.LircEntries = before_;
        cancelled_ = true;
        finished_ = true;
        return false;
    }
    if (result == LearnResult::Stopped) {
        finished_ = true;
        // A stop keeps what was learned and marks the document modified only when at least one key
        // was learned.
        if (!learned_.empty()) doc_.LircModified = true;
        return false;
    }
    // Skipped and any other result fall through, so the run moves on to the next key without
    // recording it.
    if (result == LearnResult::Learned) learned_.push_back(static_cast<std::size_t>(index_));
    ++index_;
    if (static_cast<std::size_t>(index_) >= doc_.LircEntries.size()) {
        finished_ = true;
        // Reaching the end marks the document modified even when no key was learned.
        doc_.LircModified = true;
        return false;
    }
    return true;
}

namespace texts {
std::string keyExists(const std::string& name) {
    return "Es existiert bereits ein Eintrag mit dem Namen \"" + name + "\"";
}
std::string learnedNotSaved(const std::vector<T_LircEntry>& keys) {
    std::string m = "Die angelernten Codes wurden nicht gespeichert; die Datei bleibt unverändert.";
    if (keys.empty()) return m;
    m += "\nBis zum Abbruch angelernt waren:";
    for (const auto& k : keys) {
        m += "\n  " + k.KeyName;
        // Each key goes on its own line, followed by its codes in text form.
        for (const auto& c : k.Code) m += " " + T6ByteArrayToString(c);
    }
    return m;
}
}  // namespace texts

KeyDialogResult applyKeyDialog(LircDocument& doc, const KeyDialogInput& in, int& keyPosition) {
    if (in.name.empty()) return {texts::kNoKeyName, -1};
    if (!check_Keyname(in.name)) return {texts::kInvalidKeyName, -1};
    std::vector<T6ByteArray> codes;
    for (const auto& line : in.codeLines) {
        // Blank lines are ignored. Any other bad line stops the whole dialog before the document
        // is touched.
        if (util::trim(line).empty()) continue;
        // The line as typed: a code with a blank before it is not 12 digits.
        if (!Validate_FBCode(line)) return {texts::kInvalidCode, -1};
        codes.push_back(StringToT6ByteArray(util::trim(line)));
    }
    if (in.neu) {
        if (doc.indexOfKey(in.name) >= 0) return {texts::keyExists(in.name), -1};
        T_LircEntry entry{in.name, in.hint, codes, {}};
        int size = static_cast<int>(doc.LircEntries.size());
        // keyPosition is one past a list index. Example with 5 keys: keyPosition 3 inserts at 2
        // and leaves keyPosition 3; keyPosition 9 clamps to 5, appends, and sets it to 6;
        // keyPosition 0 clamps to 0.
        int index = keyPosition == -1 ? size : std::clamp(keyPosition - 1, 0, size);
        doc.insertIntoLircArray(index, entry);
        keyPosition = index + 1;
        return {std::nullopt, index};
    }
    if (in.lircArrayIndex < 0 || static_cast<std::size_t>(in.lircArrayIndex) >= doc.LircEntries.size())
        return {texts::kNoKeyName, -1};
    auto& entry = doc.LircEntries[static_cast<std::size_t>(in.lircArrayIndex)];
    // The duplicate check runs only on a rename, so keeping the same name never clashes with the
    // entry itself.
    if (in.name != entry.KeyName && doc.indexOfKey(in.name) >= 0) return {texts::keyExists(in.name), -1};
    entry.KeyName = in.name;
    entry.KeyHint = in.hint;
    // The codes are replaced whole by the dialog's lines; an empty memo leaves the key with no
    // codes.
    entry.Code = codes;
    return {std::nullopt, in.lircArrayIndex};
}

}  // namespace rivo::lirc
