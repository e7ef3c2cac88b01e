// The key-name file and the key-set dialog's operations.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "lirc/KeyNames.h"

using namespace rivo::lirc;

namespace {

// Lines before any "[...]" header form the first set, named kCompleteKeySet, and each header
// starts a named template. A '#' starts the hint and a second '#' ends it. Name and hint are
// trimmed, and blank lines are skipped.
std::vector<T_Vorlage> sampleTemplates() {
    return parseKeyNames(
        "KEY_POWER   # Ein/Aus\n"
        "KEY_MUTE#Ton aus#ignored\n"
        "\n"
        "KEY_UP # hoch\n"
        "KEY_DOWN\n"
        "[Fernseher]\n"
        "KEY_POWER # Einschalten\n"
        "KEY_UP\n"
        "[DVD]\n"
        "KEY_PLAY # Wiedergabe\n");
}

// Only the names are kept, so list comparisons ignore hints.
std::vector<std::string> names(const T_KeynameArray& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(k.KeyName);
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(LircKeyNames, FileFormat) {
    auto t = sampleTemplates();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Name, kCompleteKeySet);
    EXPECT_EQ(t[0].Keys, (T_KeynameArray{{"KEY_POWER", "Ein/Aus"}, {"KEY_MUTE", "Ton aus"}, {"KEY_UP", "hoch"}, {"KEY_DOWN", ""}}));
    EXPECT_EQ(t[1].Name, "Fernseher");
    EXPECT_EQ(t[1].Keys, (T_KeynameArray{{"KEY_POWER", "Einschalten"}, {"KEY_UP", ""}}));
    EXPECT_EQ(t[2].Name, "DVD");
    // Windows-1252 and UTF-8 files give the same text; CR LF is a line end.
    auto cp = parseKeyNames("KEY_A # T\xFC" "r\r\n");
    auto utf = parseKeyNames("KEY_A # T\xC3\xBC" "r\n");
    EXPECT_EQ(cp[0].Keys, utf[0].Keys);
    // The hint is held as UTF-8 whichever encoding the line came in.
    EXPECT_EQ(utf[0].Keys[0].KeyHint, "Tür");
}

// A missing file returns a message naming the path and leaves the given templates untouched.
TEST(LircKeyNames, MissingFileKeepsTheTemplates) {
    auto templates = sampleTemplates();
    auto error = LoadKeyNamesFromFile("/nonexistent/lirc_keynames.txt", templates);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error,
              "Die Datei /nonexistent/lirc_keynames.txt konnte nicht gefunden werden.\nBitte installieren Sie die "
              "Anwendung neu, um den Fehler zu beheben.");
    EXPECT_EQ(templates.size(), 3u);
}

// Checks the shipped file: every key name is valid, every hint is non-empty, and every template
// key is also in the complete set. Some common names must be present, and exactly four templates
// follow the complete set.
TEST(LircKeyNames, ShippedFileHoldsTheStandardNamesAndTemplates) {
    std::vector<T_Vorlage> t;
    ASSERT_FALSE(LoadKeyNamesFromFile(std::string(RIVO_SOURCE_DATA_DIR) + "/lirc_keynames.txt", t).has_value());
    ASSERT_GE(t.size(), 5u);
    EXPECT_GT(t[0].Keys.size(), 200u);
    for (const auto& tpl : t) {
        for (const auto& k : tpl.Keys) {
            EXPECT_TRUE(check_Keyname(k.KeyName)) << k.KeyName;
            EXPECT_FALSE(k.KeyHint.empty()) << tpl.Name << " " << k.KeyName;
            // Template keys come from the complete set, so they keep their place.
            EXPECT_GE(indexOfKeyname(t[0].Keys, k.KeyName), 0) << tpl.Name << " " << k.KeyName;
        }
    }
    for (const char* key : {"KEY_POWER", "KEY_OK", "KEY_VOLUMEUP", "KEY_CHANNELUP", "KEY_PLAYPAUSE", "KEY_0", "KEY_RED"})
        EXPECT_GE(indexOfKeyname(t[0].Keys, key), 0) << key;
    std::vector<std::string> templateNames;
    for (std::size_t i = 1; i < t.size(); ++i) templateNames.push_back(t[i].Name);
    EXPECT_EQ(templateNames.size(), 4u);
}

TEST(LircKeySet, AddRemoveAndOwnKeys) {
    auto t = sampleTemplates();
    LircDocument doc;
    // With true and an empty document, the selection starts empty. available lists the complete
    // set minus the selected keys, in complete-set order.
    KeySetSelection s(t, doc, true);
    EXPECT_EQ(names(s.available()), (V{"KEY_POWER", "KEY_MUTE", "KEY_UP", "KEY_DOWN"}));
    EXPECT_TRUE(s.selected().empty());

    // addToSelection takes indices into available and an insert position (-1 for the end), and
    // returns the added keys' new indices. Here {3, 0} adds KEY_DOWN and KEY_POWER, placed in
    // available order at 0 and 1.
    EXPECT_EQ(s.addToSelection({3, 0}, -1), (std::vector<int>{0, 1}));
    EXPECT_EQ(names(s.selected()), (V{"KEY_POWER", "KEY_DOWN"}));
    EXPECT_EQ(names(s.available()), (V{"KEY_MUTE", "KEY_UP"}));
    // KEY_UP is now available index 1; inserting it at 1 puts it between POWER and DOWN.
    EXPECT_EQ(s.addToSelection({1}, 1), (std::vector<int>{1}));
    EXPECT_EQ(names(s.selected()), (V{"KEY_POWER", "KEY_UP", "KEY_DOWN"}));

    struct Case {
        std::string typed;
        const char* error;
    } cases[] = {{"   ", texts::kNoKeyNameTyped},     {"MY KEY", texts::kKeyNameInvalidSet},
                 {"KEY-1", texts::kKeyNameInvalidSet}, {"KEY_UP", texts::kKeyNameExistsSet},
                 {"  MY_KEY ", nullptr},               {"key_up", nullptr},
                 {"KEY_MUTE", nullptr}};
    // addOwnKey trims the text and rejects blank, invalid or exactly duplicate names; a name
    // differing only in case is accepted. Every accepted key goes to position 0, so the last one
    // typed stands first.
    for (const auto& c : cases) {
        auto r = s.addOwnKey(c.typed, 0);
        if (c.error)
            EXPECT_EQ(r.error, std::optional<std::string>(c.error)) << c.typed;
        else
            EXPECT_FALSE(r.error) << c.typed;
    }
    EXPECT_EQ(names(s.selected()), (V{"KEY_MUTE", "key_up", "MY_KEY", "KEY_POWER", "KEY_UP", "KEY_DOWN"}));
    // A standard name typed by hand leaves the left list and has no hint.
    EXPECT_EQ(names(s.available()), V{});
    EXPECT_EQ(s.selected()[0].KeyHint, "");

    // Indices refer to selected, so this removes KEY_MUTE and MY_KEY.
    s.removeFromSelection({0, 2});
    EXPECT_EQ(names(s.selected()), (V{"key_up", "KEY_POWER", "KEY_UP", "KEY_DOWN"}));
    // The standard key returns to its place; the own key is gone.
    EXPECT_EQ(names(s.available()), V{"KEY_MUTE"});
}

// Each marked key moves one place past its unmarked neighbour. Marked keys at the edge, and marked
// keys directly behind them, stay put; the result is the marked keys' new indices. Example: up on
// {0, 1, 3} leaves A and B and swaps D with C, giving 0, 1, 2.
TEST(LircKeySet, MovesKeepBlocksTogether) {
    auto t = sampleTemplates();
    LircDocument doc;
    for (auto n : {"A", "B", "C", "D", "E"}) doc.LircEntries.push_back({n, "", {}, {}});
    struct Case {
        bool up;
        std::vector<int> marked;
        V order;
        std::vector<int> after;
    } cases[] = {
        {true, {2}, {"A", "C", "B", "D", "E"}, {1}},
        {true, {2, 3}, {"A", "C", "D", "B", "E"}, {1, 2}},
        {true, {0}, {"A", "B", "C", "D", "E"}, {0}},
        {true, {0, 1, 3}, {"A", "B", "D", "C", "E"}, {0, 1, 2}},
        {false, {1, 2}, {"A", "D", "B", "C", "E"}, {2, 3}},
        {false, {4}, {"A", "B", "C", "D", "E"}, {4}},
        {false, {0, 3, 4}, {"B", "A", "C", "D", "E"}, {1, 3, 4}},
    };
    for (const auto& c : cases) {
        // With false, the selection starts from the document's entries A to E.
        KeySetSelection s(t, doc, false);
        auto after = c.up ? s.moveUp(c.marked) : s.moveDown(c.marked);
        EXPECT_EQ(names(s.selected()), c.order);
        EXPECT_EQ(after, c.after);
    }
}

TEST(LircKeySet, TemplatesKeepHintsAndAcceptCarriesCodes) {
    auto t = sampleTemplates();
    LircDocument doc;
    doc.LircEntries = {{"KEY_UP", "mein Hinweis", {T6ByteArray{1, 2, 3, 4, 5, 6}}, "info"},
                       {"MY_KEY", "", {T6ByteArray{9, 9, 9, 9, 9, 9}}, {}},
                       {"KEY_MUTE", "", {}, {}}};
    for (bool keep : {false, true}) {
        KeySetSelection s(t, doc, false);
        // True while the selection holds keys that template 1 lacks.
        EXPECT_TRUE(s.templateLeavesKeysOut(1));
        // loadTemplate replaces the selection with the template's keys, and with keep the previous
        // other keys follow. KEY_POWER takes the template's hint, while KEY_UP keeps the
        // document's hint.
        s.loadTemplate(1, keep);
        EXPECT_EQ(names(s.selected()),
                  (keep ? V{"KEY_POWER", "KEY_UP", "MY_KEY", "KEY_MUTE"} : V{"KEY_POWER", "KEY_UP"}));
        EXPECT_EQ(s.selected()[0].KeyHint, "Einschalten");
        EXPECT_EQ(s.selected()[1].KeyHint, "mein Hinweis");
        EXPECT_EQ(names(s.available()), (keep ? V{"KEY_DOWN"} : V{"KEY_MUTE", "KEY_DOWN"}));
        LircDocument copy = doc;
        // accept writes the selection into the document. KEY_UP's entry keeps its codes, hint and
        // last field exactly as before.
        s.accept(copy);
        ASSERT_GE(copy.LircEntries.size(), 2u);
        EXPECT_EQ(copy.LircEntries[1], doc.LircEntries[0]) << "learned codes survive";
        EXPECT_EQ(copy.LircEntries[0], (T_LircEntry{"KEY_POWER", "Einschalten", {}, {}}));
    }
    KeySetSelection onlyTemplateKeys(t, LircDocument{}, true);
    onlyTemplateKeys.addToSelection({0}, -1);
    // Only KEY_POWER is selected and template 1 holds it, so nothing is left out.
    EXPECT_FALSE(onlyTemplateKeys.templateLeavesKeysOut(1));
}

TEST(LircKeySet, ANewConfigurationTakesNoCodesFromTheOldOne) {
    auto t = sampleTemplates();
    LircDocument doc;  // the configuration open before "Neu erstellen..."
    doc.LircEntries = {{"KEY_UP", "alt", {T6ByteArray{1, 2, 3, 4, 5, 6}}, {}},
                       {"KEY_POWER", "", {T6ByteArray{7, 7, 7, 7, 7, 7}}, {}}};
    // With true, the old document's codes and hints are not carried: after accept, both keys have
    // no code and KEY_UP loses its hint "alt".
    KeySetSelection s(t, doc, true);
    s.loadTemplate(1, false);
    s.accept(doc);
    EXPECT_EQ(doc.LircEntries, (std::vector<T_LircEntry>{{"KEY_POWER", "Einschalten", {}, {}}, {"KEY_UP", "", {}, {}}}));
}
