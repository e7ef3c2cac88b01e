#pragma once
// Learning a key's code: the user presses the key several times and a code
// is kept only when the receiver reported it consistently. A handset that
// alternates between two codes on successive presses gets both.
#include <optional>
#include <string>
#include <vector>

#include "lirc/LircDocument.h"

namespace rivo::lirc {

struct LearnEvaluation {
    enum class Step { Continue, Learned, Inconsistent };
    Step step = Step::Continue;
    int progress = 0;  // the progress bar, 0 to 100
    // When learned: the codes to store in order; the first is stored with
    // the dialog's add setting, every further one is added.
    std::vector<T6ByteArray> store;
};

// The codes received in the current attempt, oldest first (one to four).
LearnEvaluation evaluateReceivedCodes(const std::vector<T6ByteArray>& received);

// Storing a learned code in a key: without add the key's codes are replaced;
// a code the key already has is not stored twice.
void saveCodeToEntry(T_LircEntry& entry, const T6ByteArray& code, bool add);
// The same for the code lines of the key dialog.
void saveCodeToLines(std::vector<std::string>& lines, const T6ByteArray& code, bool add);

// The error text after inconsistent presses.
std::string inconsistencyMessage(bool singleKeyMode);

// Result of learning one key, as the learning dialog ends. Stopped: the
// device was lost and the user chose not to discard what the run had
// learned; the run ends there and keeps it.
enum class LearnResult { Learned = 1, Cancelled = 2, Stopped = 3, Skipped = 99 };

// "Abbrechen" on the inconsistency question: for one key it ends learning;
// in a run over all keys it leaves out this key, as the question says.
inline LearnResult afterInconsistencyCancel(bool singleKeyMode) {
    return singleKeyMode ? LearnResult::Cancelled : LearnResult::Skipped;
}

// Learning every key in turn: remembers the entries at the start, so that
// cancelling anywhere puts them back as they were.
class LearnAllRun {
public:
    explicit LearnAllRun(LircDocument& doc) : doc_(doc), before_(doc.LircEntries) {}
    // The key to learn next, or -1 when the run is over.
    int current() const { return finished_ ? -1 : index_; }
    // What learning the current key gave. Returns false once the run is over.
    bool next(LearnResult result);
    bool cancelled() const { return cancelled_; }
    bool finished() const { return finished_; }
    // After a cancel: the keys that had been learned, with the codes they
    // had then, so that what is discarded can still be shown.
    const std::vector<T_LircEntry>& discarded() const { return discarded_; }

private:
    LircDocument& doc_;
    std::vector<T_LircEntry> before_, discarded_;
    std::vector<std::size_t> learned_;
    int index_ = 0;
    bool finished_ = false, cancelled_ = false;
};

// The key dialog ("Lircd.conf - Taste bearbeiten") on "Übernehmen".
struct KeyDialogInput {
    bool neu = false;                     // a new key
    int lircArrayIndex = -1;              // the edited key's index (existing key)
    std::string name;                     // cmb_Taste's text (new) or Ed_Taste's (existing)
    std::string hint;                     // Ed_Hinweis
    std::vector<std::string> codeLines;  // memo_Codes
};
struct KeyDialogResult {
    std::optional<std::string> error;  // the first failed check's message; nothing changed then
    int lircArrayIndex = -1;           // the key's index in the document
};
// `keyPosition` is the editor's remembered position (a list index + 1, or
// -1): a new key goes before it and it moves behind the new key.
KeyDialogResult applyKeyDialog(LircDocument& doc, const KeyDialogInput& in, int& keyPosition);

namespace texts {
inline constexpr const char* kNoDevice = "Es konnte keine Verbindung zum RivomaticUSB hergestellt werden!";
inline constexpr const char* kCancelRunQuestion =
    "Beim Abbrechen werden alle schon angelernten Tastencodes verworfen.\n                Wollen Sie den Vorgang "
    "wirklich abbrechen?";
inline constexpr const char* kPressKey = "Drücken Sie auf Ihrer Fernbedienung die folgende Taste";
inline constexpr const char* kPressRepeatedly = "Drücken Sie die Taste mehrmals nacheinander bis der Balken gefüllt ist!";
inline constexpr const char* kDoNotHold = "Halten Sie die Taste NICHT dauerhaft gedrückt!";
inline constexpr const char* kSkipKey = "Taste überspringen [ESC]";
inline constexpr const char* kCancelAll = "komplett Abbrechen";
inline constexpr const char* kNoKeyName = "Sie haben keinen Tastennamen angegeben";
inline constexpr const char* kInvalidKeyName =
    "Ungültiger Tastenname!\n\nDieser darf nur Buchstaben, Zahlen und Unterstriche enthalten!\nLeerzeichen und "
    "andere Sonderzeichen sind nicht erlaubt!";
inline constexpr const char* kInvalidCode =
    "Der angegebene Fernbedienungs-Code ist ungültig!\n\nDer Code muss aus genau 12 Stellen\nHexadezimal-Code "
    "(0-9,A-F) bestehen!\nBeispiel: \"00001F4500CF\"";
inline constexpr const char* kCodeExistsQuestion =
    "Es ist bereits ein Code vorhanden!\n\nSoll dieser überschrieben werden oder soll ein\nweiterer Code für diese "
    "Taste angelernt werden?";
std::string keyExists(const std::string& name);
// Learning ended without anyone to answer whether to discard: the file is
// not written, and the keys already learned are shown with their codes.
std::string learnedNotSaved(const std::vector<T_LircEntry>& keys);
}  // namespace texts

}  // namespace rivo::lirc
