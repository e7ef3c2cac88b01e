#pragma once
// Predefined key names: the complete set of standard LIRC names and the
// templates (a TV, a set-top box, ...) from the key-name file, and the
// operations of the key-set dialog on them.
#include <optional>
#include <string>
#include <vector>

#include "lirc/LircDocument.h"

namespace rivo::lirc {

struct T_Keyname {
    std::string KeyName;
    std::string KeyHint;
    bool operator==(const T_Keyname&) const = default;
};
using T_KeynameArray = std::vector<T_Keyname>;

struct T_Vorlage {
    std::string Name;
    T_KeynameArray Keys;
};

inline constexpr const char* kKeyNamesFileName = "lirc_keynames.txt";
inline constexpr const char* kCompleteKeySet = "komplettes Tastenset";

// The templates of a key-name file's text: entry 0 is always the complete
// set (the key lines before the first "[...]" header). The file may be
// UTF-8 or Windows-1252.
std::vector<T_Vorlage> parseKeyNames(const std::string& bytes);

// Reads the key-name file into `templates`. When it does not exist (or
// cannot be read) returns the message to show and leaves `templates` as
// they were.
std::optional<std::string> LoadKeyNamesFromFile(const std::string& path, std::vector<T_Vorlage>& templates);

// Index of the last key with exactly this name, -1 if none.
int indexOfKeyname(const T_KeynameArray& keys, const std::string& name);
void insertKeyName(T_KeynameArray& keys, const T_Keyname& key, int position);
void deleteKeyName(T_KeynameArray& keys, int position);

// Index of a template by its name (exact), -1 if none.
int indexOfTemplate(const std::vector<T_Vorlage>& templates, const std::string& name);

// The key-set dialog's lists: `available` are the complete set's keys that
// are not selected, in the set's order; `selected` the configuration's keys
// in their future order. Nothing touches the document before accept().
class KeySetSelection {
public:
    // neu: a new configuration starts with nothing selected; otherwise the
    // document's keys are the selection.
    KeySetSelection(const std::vector<T_Vorlage>& templates, const LircDocument& doc, bool neu);

    const T_KeynameArray& available() const { return available_; }
    const T_KeynameArray& selected() const { return selected_; }

    // ">": the given available keys (any order) go before `position` of the
    // selection (-1 or past the end: appended), top to bottom. Returns the
    // selection indices they now have.
    std::vector<int> addToSelection(std::vector<int> availableIndices, int position);
    // "<": removed keys that are standard keys return to their place.
    void removeFromSelection(std::vector<int> selectedIndices);
    // Each marked key swaps with its neighbour; a block moves as one. A
    // block at the edge stays. Returns the marked indices after the move.
    std::vector<int> moveUp(std::vector<int> selectedIndices);
    std::vector<int> moveDown(std::vector<int> selectedIndices);

    struct AddResult {
        std::optional<std::string> error;  // the message to show
        int index = -1;                    // where the key now is in the selection
    };
    // "Hinzufügen": a name typed by the user, inserted before `position`.
    AddResult addOwnKey(const std::string& typed, int position);

    // True when loading template t would leave selected keys out, so the
    // user must say whether to keep them.
    bool templateLeavesKeysOut(int t) const;
    // The template's keys in its order (a key selected before keeps its
    // hint), then, with keepOthers, the rest of the old selection.
    void loadTemplate(int t, bool keepOthers);

    // "Übernehmen": the document's keys become the selection; a key that was
    // there before is carried whole (codes included). A new configuration
    // takes nothing from the document it replaces.
    void accept(LircDocument& doc) const;

    void fillAvailable();

private:
    const std::vector<T_Vorlage>& templates_;
    bool neu_;
    T_KeynameArray available_;
    T_KeynameArray selected_;
};

namespace texts {
inline constexpr const char* kNoKeyNameTyped = "Sie haben keinen Tastennamen eingegeben!";
inline constexpr const char* kKeyNameInvalidSet =
    "Der Tastenname ist ungültig!\n\nEs sind nur Buchstaben, Ziffern und Unterstriche erlaubt!\nLeerzeichen "
    "dürfen nicht verwendet werden!";
inline constexpr const char* kKeyNameExistsSet = "Der eingegebene Tastenname ist bereits vorhanden!";
inline constexpr const char* kTemplateQuestion =
    "Es befinden sich bereits Tasten im rechten Auswahlfenster,\ndie in der gewählten Vorlage nicht enthalten "
    "sind.\n\nSollen diese Tasten entfernt oder behalten werden?";
inline constexpr const char* kTemplateKeep = "Behalten";
inline constexpr const char* kTemplateRemove = "Entfernen";
inline constexpr const char* kChooseTemplate = "Vorlage auswählen...";
}  // namespace texts

}  // namespace rivo::lirc
