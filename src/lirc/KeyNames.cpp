/*
 * Turns the key-name file into templates and runs the key-set dialog's two lists on them.
 * parseKeyNames yields the template vector; KeySetSelection keeps a reference to it, so that
 * vector must outlive the selection. Every list change goes through insertKeyName, deleteKeyName
 * and indexOfKeyname. fillAvailable rebuilds the available list from template 0 after each change
 * that can give keys back. accept() is the only call that writes to the document.
 */
#include "lirc/KeyNames.h"

#include <algorithm>

#include "lirc/FileText.h"
#include "util/FileRead.h"
#include "util/Codec1252.h"
#include "util/Text.h"

namespace rivo::lirc {

namespace {
// The key-name file shipped has some 30 KB.
constexpr util::FileLimit kKeyNamesFileLimit{4u << 20, "eine Tastennamen-Datei"};
}  // namespace

std::vector<T_Vorlage> parseKeyNames(const std::string& bytes) {
    // Text that is not well-formed UTF-8 is read as Windows-1252, so from here on the parser works
    // on UTF-8 only.
    std::string text = isUtf8(bytes) ? bytes : util::fromCp1252(bytes);
    // The BOM is only dropped at the very start; a BOM left there would become part of the first
    // key name.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // Keys that come before any "[...]" header land in this first entry, so entry 0 exists even
    // for an empty file.
    std::vector<T_Vorlage> templates{T_Vorlage{kCompleteKeySet, {}}};
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trimLine(text.substr(pos, end - pos));
        // Skipping one byte is enough: the '\n' of a "\r\n" pair then yields an empty line, which
        // the next check drops.
        pos = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The first and last characters are cut whatever they are: "[TV]" gives "TV", and a
            // lone "[" gives an empty name. Headers are tested before '#', so a '#' inside a
            // header stays part of its name.
            templates.push_back(T_Vorlage{line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string(), {}});
            continue;
        }
        std::size_t hash = line.find('#');
        std::string name = trimLine(line.substr(0, hash));
        // A line that names no key (a comment) adds nothing to pick.
        if (name.empty()) continue;
        std::string hint;
        if (hash != std::string::npos) {
            std::size_t second = line.find('#', hash + 1);
            // The hint is the text between the first and the second '#': "POWER # Ein/Aus # note"
            // gives name "POWER" and hint "Ein/Aus"; anything after the second '#' is dropped.
            hint = trimLine(line.substr(hash + 1, second == std::string::npos ? std::string::npos : second - hash - 1));
        }
        templates.back().Keys.push_back(T_Keyname{name, hint});
    }
    return templates;
}

std::optional<std::string> LoadKeyNamesFromFile(const std::string& path, std::vector<T_Vorlage>& templates) {
    auto read = util::readFileBounded(path, kKeyNamesFileLimit);
    if (!read.ok())
        return read.messageOr("Die Datei " + path +
                              " konnte nicht gefunden werden.\nBitte installieren Sie die Anwendung neu, um den "
                              "Fehler zu beheben.");
    // On success `templates` is replaced whole; on failure the early return above leaves it
    // untouched.
    templates = parseKeyNames(read.bytes);
    return std::nullopt;
}

int indexOfKeyname(const T_KeynameArray& keys, const std::string& name) {
    // The scan runs from the end, so with duplicate names the last one wins.
    for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i)
        if (keys[static_cast<std::size_t>(i)].KeyName == name) return i;
    return -1;
}

void insertKeyName(T_KeynameArray& keys, const T_Keyname& key, int position) {
    // A position equal to the size appends, which is the same as inserting there; negative or
    // larger positions also append.
    if (position < 0 || static_cast<std::size_t>(position) >= keys.size())
        keys.push_back(key);
    else
        keys.insert(keys.begin() + position, key);
}

void deleteKeyName(T_KeynameArray& keys, int position) {
    if (position >= 0 && static_cast<std::size_t>(position) < keys.size()) keys.erase(keys.begin() + position);
}

int indexOfTemplate(const std::vector<T_Vorlage>& templates, const std::string& name) {
    for (int i = static_cast<int>(templates.size()) - 1; i >= 0; --i)
        if (templates[static_cast<std::size_t>(i)].Name == name) return i;
    return -1;
}

KeySetSelection::KeySetSelection(const std::vector<T_Vorlage>& templates, const LircDocument& doc, bool neu)
    : templates_(templates), neu_(neu) {
    if (!neu)
        for (const auto& e : doc.LircEntries) selected_.push_back(T_Keyname{e.KeyName, e.KeyHint});
    fillAvailable();
}

void KeySetSelection::fillAvailable() {
    // The available list is the complete set, in its order, minus every name already selected. A
    // typed key that is not in the set therefore never shows here.
    available_.clear();
    if (templates_.empty()) return;
    for (const auto& k : templates_.front().Keys)
        if (indexOfKeyname(selected_, k.KeyName) < 0) available_.push_back(k);
}

namespace {
std::vector<int> sortedValid(std::vector<int> indices, std::size_t size) {
    // Example: {5, 2, 2, -1, 9} with size 6 becomes {2, 5}. Sorting first lets unique() remove the
    // duplicates and lets callers delete from the back.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::erase_if(indices, [&](int i) { return i < 0 || static_cast<std::size_t>(i) >= size; });
    return indices;
}
}  // namespace

std::vector<int> KeySetSelection::addToSelection(std::vector<int> availableIndices, int position) {
    availableIndices = sortedValid(std::move(availableIndices), available_.size());
    // A position equal to the selection's size is kept and means append.
    if (position < 0 || static_cast<std::size_t>(position) > selected_.size()) position = static_cast<int>(selected_.size());
    std::vector<int> inserted;
    for (int i : availableIndices) {
        // Keys go in ascending order of their available index, each right behind the one before.
        // Example: indices {3, 1} at position 2 put available[1] at 2 and available[3] at 3 and
        // return {2, 3}.
        insertKeyName(selected_, available_[static_cast<std::size_t>(i)], position);
        inserted.push_back(position++);
    }
    // Deletion waits until every insertion is done, because the indices refer to available_ as it
    // was. Going from the back keeps the lower indices valid while earlier elements are erased.
    for (auto it = availableIndices.rbegin(); it != availableIndices.rend(); ++it) deleteKeyName(available_, *it);
    return inserted;
}

void KeySetSelection::removeFromSelection(std::vector<int> selectedIndices) {
    selectedIndices = sortedValid(std::move(selectedIndices), selected_.size());
    for (auto it = selectedIndices.rbegin(); it != selectedIndices.rend(); ++it) deleteKeyName(selected_, *it);
    // Standard keys come back in the complete set's order; a removed typed key is gone for good.
    fillAvailable();
}

namespace {
// Each marked key swaps with its unmarked neighbour in the direction of the
// move, going through the list from that side, so that a block moves as
// one and a block already at the edge stays.
std::vector<int> moveMarked(T_KeynameArray& keys, std::vector<int> marked, bool up) {
    marked = sortedValid(std::move(marked), keys.size());
    // The marks travel with the keys through the swaps, so at the end they show where each marked
    // key went.
    std::vector<char> isMarked(keys.size(), 0);
    for (int i : marked) isMarked[static_cast<std::size_t>(i)] = 1;
    const std::size_t n = keys.size();
    for (std::size_t step = 1; step < n; ++step) {
        // Up walks from index 1 to n-1 and down from n-2 to 0. Example up, keys [a,b,c,d] with b
        // and c marked: b swaps with a, then c swaps with a, giving [b,c,a,d] with marks {0,1}.
        // With marks {0,1} nothing moves, because index 0 has no unmarked neighbour above.
        std::size_t i = up ? step : n - 1 - step;
        std::size_t other = up ? i - 1 : i + 1;
        if (isMarked[i] && !isMarked[other]) {
            std::swap(keys[i], keys[other]);
            std::swap(isMarked[i], isMarked[other]);
        }
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < n; ++i)
        if (isMarked[i]) out.push_back(static_cast<int>(i));
    return out;
}
}  // namespace

std::vector<int> KeySetSelection::moveUp(std::vector<int> marked) { return moveMarked(selected_, std::move(marked), true); }

std::vector<int> KeySetSelection::moveDown(std::vector<int> marked) {
    return moveMarked(selected_, std::move(marked), false);
}

KeySetSelection::AddResult KeySetSelection::addOwnKey(const std::string& typed, int position) {
    // The empty check must come first: check_Keyname accepts an empty name, because all_of over
    // nothing is true.
    std::string name = util::trim(typed);
    if (name.empty()) return {texts::kNoKeyNameTyped, -1};
    if (!check_Keyname(name)) return {texts::kKeyNameInvalidSet, -1};
    // Only the selection is checked for duplicates; a name that is a standard key is allowed and
    // is taken out of the available list below, so it never shows in both lists.
    if (indexOfKeyname(selected_, name) >= 0) return {texts::kKeyNameExistsSet, -1};
    if (position < 0 || static_cast<std::size_t>(position) > selected_.size()) position = static_cast<int>(selected_.size());
    insertKeyName(selected_, T_Keyname{name, {}}, position);
    int avail = indexOfKeyname(available_, name);
    // The typed key's hint stays empty even when the standard key carried one.
    if (avail >= 0) deleteKeyName(available_, avail);
    return {std::nullopt, position};
}

bool KeySetSelection::templateLeavesKeysOut(int t) const {
    if (t < 0 || static_cast<std::size_t>(t) >= templates_.size()) return false;
    const auto& keys = templates_[static_cast<std::size_t>(t)].Keys;
    // True as soon as one selected name is missing from the template. An index outside the range
    // gives false.
    return std::any_of(selected_.begin(), selected_.end(),
                       [&](const T_Keyname& k) { return indexOfKeyname(keys, k.KeyName) < 0; });
}

void KeySetSelection::loadTemplate(int t, bool keepOthers) {
    if (t < 0 || static_cast<std::size_t>(t) >= templates_.size()) return;
    T_KeynameArray old = std::move(selected_);
    // The moved-from vector is in a valid but unspecified state, so it is cleared before it is
    // refilled.
    selected_.clear();
    for (const auto& k : templates_[static_cast<std::size_t>(t)].Keys) {
        T_Keyname key = k;
        int before = indexOfKeyname(old, k.KeyName);
        if (before >= 0) {
            // The old hint wins even when it is empty. Deleting the match from `old` leaves there
            // only the keys the template lacks, which keepOthers then appends in their old order.
            key.KeyHint = old[static_cast<std::size_t>(before)].KeyHint;
            deleteKeyName(old, before);
        }
        selected_.push_back(key);
    }
    if (keepOthers) selected_.insert(selected_.end(), old.begin(), old.end());
    fillAvailable();
}

void KeySetSelection::accept(LircDocument& doc) const {
    std::vector<T_LircEntry> entries;
    for (const auto& k : selected_) {
        // The lookup reads the document, so every entry is built before the document is cleared.
        // With neu every key starts with name and hint only and no codes.
        int existing = neu_ ? -1 : doc.indexOfKey(k.KeyName);
        if (existing >= 0)
            entries.push_back(doc.LircEntries[static_cast<std::size_t>(existing)]);
        else
            entries.push_back(T_LircEntry{k.KeyName, k.KeyHint, {}, {}});
    }
    doc.clearLircArray();
    doc.LircEntries = std::move(entries);
}

}  // namespace rivo::lirc
