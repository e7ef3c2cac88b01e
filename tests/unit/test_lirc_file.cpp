// lircd.conf: the writer's exact text, the reader's rules and messages, and
// round trips through both.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "lirc/LircFile.h"
#include "util/AtomicFile.h"

using namespace rivo::lirc;
using Outcome = LircReadResult::Outcome;

namespace {

// Builds a six-byte code from hex text, so expected codes can be written as the 12 hex digits the
// file holds; StringToT6ByteArray accepts either case and ignores digits past the twelfth (see
// ParseLineCodesAndNames).
T6ByteArray code(const std::string& text) { return StringToT6ByteArray(text); }

LircDocument sampleDocument() {
    LircDocument d;
    d.LircEntries = {
        {"KEY_POWER", "Ein/Aus", {code("03B800000000"), code("03B800000001")}, {}},
        {"KEY_MUTE", "", {}, {}},
        {"KEY_ABCDEFGHIJKLMNOPQRSTUVW", "Ärger", {code("112233445566")}, {}},
    };
    d.Remarks = {"Erste Zeile", "Küche und Flur"};
    d.LinuxLineEnds = true;
    d.WriteConfigStrings = true;
    return d;
}

WriterDeviceData sampleDevice() {
    WriterDeviceData w;
    w.profileName = "Wohnzimmer PC";
    w.autoConfig = AutoConfigData{"Wohnzimmer PC", std::string("\x01\x02\xFF", 3), {code("0A1B2C3D4E5F"), {}}};
    return w;
}

// Reads the whole file as bytes, so comparisons against the writer's text are exact, line ends
// included.
std::string readFile(const std::filesystem::path& p) { return *rivo::util::readWholeFile(p); }

// The directory is named after the process id, so separate processes running these tests get
// separate folders; each file test removes it with remove_all at its end.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("lirc_unit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

// The golden file fixes the writer's exact bytes for the sample document and device, with the
// document's default driver and LF line ends. Any change in spacing, order or content of
// formatLircConf's output breaks this test, and so does any edit to the sample helpers above.
TEST(LircWriter, MatchesTheReferenceFileByteForByte) {
    std::string expected = readFile(std::filesystem::path(RIVO_TESTDATA_DIR) / "lirc/golden_irman_lf.conf");
    EXPECT_EQ(formatLircConf(sampleDocument(), sampleDevice()), expected);
}

// Each variant is compared with the reference text after only that variant's expected edit, so a
// change on any other line also fails.
TEST(LircWriter, VariantsChangeOnlyTheirLines) {
    std::string irmanLf = formatLircConf(sampleDocument(), sampleDevice());

    auto doc = sampleDocument();
    doc.LircDriver = LircDriverVariant::UIRT2;
    std::string uirt = formatLircConf(doc, sampleDevice());
    std::string expectUirt = irmanLf;
    // With UIRT2, the two pre-data lines disappear and a driver line appears directly before the
    // name line. Erasing and inserting rebuilds that from the IRMan text.
    const std::string preData = "  pre_data_bits   16\n  pre_data        0xFFFF\n";
    expectUirt.erase(expectUirt.find(preData), preData.size());
    expectUirt.insert(expectUirt.find("  name "), "  driver          uirt2\n");
    EXPECT_EQ(uirt, expectUirt);

    doc = sampleDocument();
    doc.LinuxLineEnds = false;
    std::string crlf = formatLircConf(doc, sampleDevice());
    std::string expectCrlf;
    // The CRLF output must equal the LF output with every LF replaced by CR LF and nothing else
    // changed.
    for (char c : irmanLf) expectCrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(crlf, expectCrlf);

    doc = sampleDocument();
    doc.WriteConfigStrings = false;
    // "Brovi_FB" marks the config-string block. It is left out when WriteConfigStrings is off, and
    // also when the device data is empty, even though the sample document has the flag on.
    EXPECT_EQ(formatLircConf(doc, sampleDevice()).find("Brovi_FB"), std::string::npos);
    EXPECT_EQ(formatLircConf(sampleDocument(), WriterDeviceData{}).find("Brovi_FB"), std::string::npos)
        << "no block without the device's data";

    // doc still has WriteConfigStrings off here. With no remarks, no "# remark:" line is written
    // at all, not even an empty one.
    doc.Remarks.clear();
    EXPECT_EQ(formatLircConf(doc, sampleDevice()).find("\n# remark:"), std::string::npos);
}

// Spaces and '#' in the profile become underscores in the name line, and an empty profile is
// written as "unknown". The model comment keeps the profile text as given, and the umlaut case
// shows both lines holding the letter as a single byte.
TEST(LircWriter, NameLineCarriesTheNameLircWillRead) {
    struct Case {
        std::string profile, nameLine, modelLine;
    } cases[] = {
        {"Wohnzimmer PC", "  name            Wohnzimmer_PC\n", "# model:      Wohnzimmer PC\n"},
        {"TV#2", "  name            TV_2\n", "# model:      TV#2\n"},
        {"", "  name            unknown\n", "# model:      \n"},
        {"Küche", "  name            K\xFC" "che\n", "# model:      K\xFC" "che\n"},
        {"unknown", "  name            unknown\n", "# model:      unknown\n"},
    };
    for (const auto& c : cases) {
        WriterDeviceData w;
        w.profileName = c.profile;
        auto doc = sampleDocument();
        std::string text = formatLircConf(doc, w);
        // Only these two lines are searched for; the rest of the text comes from the sample
        // document.
        EXPECT_NE(text.find(c.nameLine), std::string::npos) << c.profile;
        EXPECT_NE(text.find(c.modelLine), std::string::npos) << c.profile;
    }
}

// Names go four spaces in and are padded so codes start 25 characters after the indent. A
// 1-character name gets 24 spaces and a 24-character name gets one. Names of 25, 28 or 40
// characters still get exactly one space.
TEST(LircWriter, KeyPartWidthAndLongNames) {
    struct Case {
        int nameLength;
        std::string between;  // what stands between the name and "0x"
    } cases[] = {{1, std::string(24, ' ')}, {24, " "}, {25, " "}, {28, " "}, {40, " "}};
    for (const auto& c : cases) {
        LircDocument doc;
        doc.LinuxLineEnds = true;
        std::string name(static_cast<std::size_t>(c.nameLength), 'K');
        doc.LircEntries = {{name, "", {code("000000000001")}, {}}};
        // Empty device data: no block and a default name, so only the key line matters here.
        std::string text = formatLircConf(doc, {});
        EXPECT_NE(text.find("\n    " + name + c.between + "0x000000000001\n"), std::string::npos) << c.nameLength;
        // And the name reads back whole, with its code.
        auto r = parseLircConf(text);
        ASSERT_EQ(r.entries.size(), 1u) << c.nameLength;
        EXPECT_EQ(r.entries[0].KeyName, name);
        EXPECT_EQ(r.entries[0].Code, std::vector<T6ByteArray>{code("000000000001")});
    }
}

// All four combinations of driver and line ends must read back with identical entries, remarks,
// line-end flag, driver and config-string flag.
TEST(LircRoundTrip, BothDriversAndLineEndsKeepKeysRemarksAndVariant) {
    for (auto driver : {LircDriverVariant::IRMan, LircDriverVariant::UIRT2}) {
        for (bool lf : {true, false}) {
            auto doc = sampleDocument();
            doc.LircDriver = driver;
            doc.LinuxLineEnds = lf;
            auto r = parseLircConf(formatLircConf(doc, sampleDevice()));
            // The driver appears as its integer value in failure output.
            SCOPED_TRACE(std::to_string(static_cast<int>(driver)) + (lf ? " LF" : " CRLF"));
            EXPECT_EQ(r.outcome, Outcome::Loaded);
            EXPECT_EQ(r.entries, doc.LircEntries);
            EXPECT_EQ(r.remarks, doc.Remarks);
            EXPECT_EQ(r.linuxLineEnds, lf);
            EXPECT_EQ(r.driver, driver);
            // sampleDocument has WriteConfigStrings on, so the reader must recognise the block the
            // writer produced.
            EXPECT_TRUE(r.writeConfigStrings);
            // The UIRT2 variant's 48 bits without pre-data are a layout of
            // its own, not a length that misses the receiver's.
            EXPECT_EQ(r.message, "");
        }
    }
}

TEST(LircReader, CodeTokensAreNumbersAsLircdReadsThem) {
    // settings are remote lines placed before "begin codes"; codes are expected hex values without
    // leading zeros; message is the expected note, or empty. Worked example: "KEY_A 11" is decimal
    // 11 = 0xB, which 16 bits make 000B. Pre-data 0x8001 goes in front, giving 8001000B, and
    // padding gives 000080 01000B.
    struct Case {
        const char* settings;
        const char* line;
        std::vector<std::string> codes;
        std::string message;
    } cases[] = {
        // pre-data 16 bits 0xFFFF is the receiver's own; 12 code digits are the code
        {"bits 48\npre_data_bits 16\npre_data 0xFFFF\n", "KEY_A 0x03B800000000", {"03B800000000"}, ""},
        // 11 digits are the same number as 12 with a leading zero
        {"bits 48\npre_data_bits 16\npre_data 0xFFFF\n", "KEY_A 0x3B800000000", {"03B800000000"}, ""},
        // zero-padded tokens wider than the code keep their low digits
        {"bits 48\npre_data_bits 16\npre_data 0xFFFF\n", "KEY_A 0x0003B800000001", {"03B800000001"}, ""},
        // lircd reads an upper-case X, decimal and octal tokens too
        {"bits 48\npre_data_bits 16\npre_data 0xFFFF\n", "KEY_A 0X03B800000000", {"03B800000000"}, ""},
        {"bits 16\npre_data_bits 16\npre_data 0x8001\n", "KEY_A 11", {"8001000B"}, texts::kLengthMismatch},
        {"bits 16\n", "KEY_A 010", {"8"}, texts::kLengthMismatch},
        // pre-data, code and post-data side by side make one number
        {"bits 40\npre_data_bits 24\npre_data 0xFFFFAB\n", "KEY_A 0x1234567890", {"AB1234567890"}, ""},
        {"bits 32\npost_data_bits 16\npost_data 0xBEEF\n", "KEY_A 0x12345678", {"12345678BEEF"}, texts::kLengthMismatch},
        {"bits 16\npre_data_bits 8\npre_data 0x5A\npost_data_bits 8\npost_data 0x01\n", "KEY_A 0x1234",
         {"5A123401"}, texts::kLengthMismatch},
        // a code beyond the receiver's 48 bits keeps its low 48 and says so
        {"bits 64\n", "KEY_A 0x1122334455667788", {"334455667788"}, texts::codesCut({"KEY_A"})},
        // a zero code creates the key without a code
        {"bits 48\npre_data_bits 16\n", "KEY_A 0x000000000000", {}, ""},
        {"bits 16\n", "KEY_A 0xABCD", {"ABCD"}, texts::kLengthMismatch},
    };
    for (const auto& c : cases) {
        // The settings and key line are wrapped in a minimal file that closes both blocks, so the
        // cases differ only in those two parts.
        std::string text = "# receiver: RivomaticUSB\nbegin remote\n" + std::string(c.settings) +
                           "begin codes\n" + c.line + "\nend codes\nend remote\n";
        auto r = parseLircConf(text);
        SCOPED_TRACE(std::string(c.settings) + c.line);
        ASSERT_EQ(r.outcome, Outcome::Loaded);
        std::vector<T6ByteArray> want;
        // Expected codes are left-padded to 12 hex digits, so "8" becomes "000000000008". An empty
        // list means the key is created without a code.
        for (const auto& s : c.codes) want.push_back(code(std::string(12 - std::min<std::size_t>(12, s.size()), '0') + s));
        ASSERT_EQ(r.entries.size(), 1u);
        EXPECT_EQ(r.entries[0].Code, want);
        EXPECT_EQ(r.message, c.message);
    }
}

// A repeated name adds its code to the first entry, and names differing only in case stay
// separate. A commented-out key line is skipped, and a bare name with no code ("KEY_Y") creates no
// entry. Codes after "end remote" are still read, and tabs separate tokens like spaces.
TEST(LircReader, RepeatedNamesRemarksAndCaseOfNames) {
    std::string text =
        "# receiver:   RivomaticUSB\n"
        "# remark: first\n"
        "#   second # lost\n"
        "#\n"
        "begin remote\n\tbits\t48\n  pre_data_bits 16\nend remote\n"
        "begin codes\n"
        "  KEY_Up 0x000000000001 # one # cut\n"
        "  KEY_Up 0x000000000002 # two\n"
        "  key_up 0x000000000003\n"
        "  # KEY_X 0x000000000004\n"
        "  KEY_Y\n"
        "end codes\n";
    auto r = parseLircConf(text);
    ASSERT_EQ(r.outcome, Outcome::Loaded);
    ASSERT_EQ(r.entries.size(), 2u);
    // "# one # cut" yields the hint "one", cut at the second '#'. The second line's "two" does not
    // replace the hint from the first line.
    EXPECT_EQ(r.entries[0], (T_LircEntry{"KEY_Up", "one", {code("000000000001"), code("000000000002")}, {}}));
    EXPECT_EQ(r.entries[1], (T_LircEntry{"key_up", "", {code("000000000003")}, {}}));
    // Remarks are the trimmed text after "# remark:" and the following '#' lines, cut at a further
    // '#'. The lone '#' line adds no remark here.
    EXPECT_EQ(r.remarks, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(r.message, "");
    // The first line ends in LF only.
    EXPECT_TRUE(r.linuxLineEnds);
}

// Only one message is reported per file. A file without a remote block is Rejected, and a remote
// without codes gives kNoCodes. 48 bits without pre-data gives kLengthMismatch, while uirt2 with
// 48 bits or any 64-bit remote gives kForeignFile. A malformed bits value, a bad hex digit, 72
// bits or a huge bits count fail outright.
TEST(LircReader, MessagesFirstThatApplies) {
    struct Case {
        std::string text;
        Outcome outcome;
        std::string message;
    } cases[] = {
        {"just text\n", Outcome::Rejected, texts::kRejected},
        {"begin remote\nbits 48\nend remote\n", Outcome::Loaded, texts::kNoCodes},
        {"begin remote\nbits 48\nend remote\nbegin codes\nK 0x1\nend codes\n", Outcome::Loaded, texts::kLengthMismatch},
        {"begin remote\ndriver uirt2\nbits 48\nend remote\nbegin codes\nK 0x1\nend codes\n", Outcome::Loaded,
         texts::kForeignFile},
        {"begin remote\ndriver uirt2\nbits 32\npre_data_bits 16\nend remote\nbegin codes\nK 0x1\nend codes\n",
         Outcome::Loaded, texts::kLengthMismatch},
        {"begin remote\nbits 64\nend remote\nbegin codes\nK 0x1\nend codes\n", Outcome::Loaded, texts::kForeignFile},
        {"begin remote\nbits x48\nend remote\n", Outcome::Failed, ""},
        {"begin remote\nbits 48\npre_data_bits 16\nend remote\nbegin codes\nK 0x12G4\nend codes\n", Outcome::Failed, ""},
        {"begin remote\nbits 72\nend remote\nbegin codes\nK 0x1\nend codes\n", Outcome::Failed, ""},
        {"begin remote\nbits 999999999\nend remote\nbegin codes\nK 0x1\nend codes\n", Outcome::Failed, ""},
    };
    for (const auto& c : cases) {
        auto r = parseLircConf(c.text);
        EXPECT_EQ(r.outcome, c.outcome) << c.text;
        // Failure messages are not compared exactly; they only need to contain "nicht geladen".
        if (c.outcome == Outcome::Failed)
            EXPECT_NE(r.message.find("nicht geladen"), std::string::npos) << c.text;
        else
            EXPECT_EQ(r.message, c.message) << c.text;
    }
}

// Only the first line decides. LF first counts as Linux even if CRLF follows, CRLF first does not,
// and text with no line end at all counts as not Linux.
TEST(LircReader, LineEndsFromTheFirstLine) {
    EXPECT_TRUE(parseLircConf("a\nb\r\n").linuxLineEnds);
    EXPECT_FALSE(parseLircConf("a\r\nb\n").linuxLineEnds);
    EXPECT_FALSE(parseLircConf("no line end").linuxLineEnds);
}

TEST(LircFileIO, RejectedFileReplacesOnlyTheRemarks) {
    auto dir = tempDir();
    auto path = (dir / "rejected.conf").string();
    // The temporary ofstream is destroyed at the end of the statement, so the text is on disk
    // before readFromFile opens it.
    std::ofstream(path) << "# remark: aus der Datei\n#  zweite\nnothing else\n";
    auto doc = sampleDocument();
    doc.LinuxLineEnds = false;
    auto before = doc.LircEntries;
    rivo::test::ScriptedPrompter prompter;
    // A rejected file returns false, yet its remarks replace the document's; entries and the
    // line-end flag stay.
    EXPECT_FALSE(readFromFile(doc, path, prompter));
    EXPECT_EQ(doc.LircEntries, before);
    EXPECT_EQ(doc.Remarks, (std::vector<std::string>{"aus der Datei", "zweite"}));
    EXPECT_FALSE(doc.LinuxLineEnds) << "the variant of the open configuration stays";
    EXPECT_TRUE(prompter.contains(texts::kRejected));

    std::ofstream(path) << "# remark: neu\nbegin remote\nbits q\nend remote\n";
    prompter.clear();
    // A bad bits value makes the load fail. Unlike a rejection, this leaves even the remarks as
    // they were, and exactly one prompt is shown.
    EXPECT_FALSE(readFromFile(doc, path, prompter));
    EXPECT_EQ(doc.Remarks, (std::vector<std::string>{"aus der Datei", "zweite"})) << "a failed load changes nothing";
    EXPECT_EQ(prompter.entries().size(), 1u);

    prompter.clear();
    // For a missing file, the prompt names the file.
    EXPECT_FALSE(readFromFile(doc, (dir / "missing.conf").string(), prompter));
    EXPECT_TRUE(prompter.contains("missing.conf"));
    std::filesystem::remove_all(dir);
}

// saveFileTo returns an error text on failure and nothing on success; LircModified is cleared only
// on success.
TEST(LircFileIO, SaveClearsModifiedOnlyWhenWrittenAndKeepsTheOldFileOnFailure) {
    auto dir = tempDir();
    auto path = dir / "lircd.conf";
    std::ofstream(path) << "previous";
    auto doc = sampleDocument();
    doc.LircModified = true;

    // A folder in place of the temporary file's rename target makes the
    // write fail after the temporary file was written.
    auto blocked = dir / "blocked.conf";
    // The inner folder makes the target a non-empty directory, which a file rename cannot replace,
    // so the save fails at its last step.
    std::filesystem::create_directories(blocked / "inner");
    auto error = saveFileTo(doc, blocked.string(), sampleDevice());
    ASSERT_TRUE(error.has_value());
    // The error text names the target path.
    EXPECT_NE(error->find(blocked.string()), std::string::npos) << *error;
    EXPECT_TRUE(doc.LircModified);

    auto noFolder = saveFileTo(doc, (dir / "no" / "such" / "x.conf").string(), sampleDevice());
    ASSERT_TRUE(noFolder.has_value());
    EXPECT_TRUE(doc.LircModified);
    EXPECT_EQ(readFile(path), "previous");

    // A successful save writes exactly formatLircConf's text.
    EXPECT_FALSE(saveFileTo(doc, path.string(), sampleDevice()).has_value());
    EXPECT_FALSE(doc.LircModified);
    EXPECT_EQ(readFile(path), formatLircConf(doc, sampleDevice()));

    LircDocument loaded;
    rivo::test::ScriptedPrompter prompter;
    ASSERT_TRUE(readFromFile(loaded, path.string(), prompter));
    EXPECT_EQ(loaded.LircEntries, doc.LircEntries);
    EXPECT_EQ(loaded.Remarks, doc.Remarks);
    // The writer's own file raises no reader note at all.
    EXPECT_TRUE(prompter.entries().empty());
    std::filesystem::remove_all(dir);
}

// parseLine collapses runs of separators and ignores a trailing one, but a leading separator
// yields an empty first field and empty input yields one empty field. Key names allow only ASCII
// letters, digits and underscore. Validate_FBCode needs exactly 12 hex digits in either case, with
// nothing around them.
TEST(LircText, ParseLineCodesAndNames) {
    EXPECT_EQ(parseLine(' ', ""), std::vector<std::string>{""});
    EXPECT_EQ(parseLine(' ', "a   b c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parseLine(' ', " a"), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(T6ByteArrayToString({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}), "0A1B2C3D4E5F");
    EXPECT_EQ(StringToT6ByteArray("0a1b2c3d4e5fFF"), (T6ByteArray{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    for (auto [name, ok] : {std::pair{"KEY_1", true}, {"KEY 1", false}, {"KEY-1", false}, {"Ä", false}, {"abcXYZ_09", true}})
        EXPECT_EQ(check_Keyname(name), ok) << name;
    for (auto [text, ok] : {std::pair{"00001F4500CF", true}, {"00001f4500cf", true}, {" 0001F4500CF", false},
                            {"00001F4500C", false}, {"00001F4500CF0", false}, {"00001G4500CF", false}})
        EXPECT_EQ(Validate_FBCode(text), ok) << text;
}

// Leading, trailing and repeated empty remark lines must read back unchanged, with and without the
// config block, and the entries must still read back too.
TEST(LircRoundTrip, EmptyRemarkLinesKeepTheLinesAfterThem) {
    for (auto remarks : {std::vector<std::string>{"oben", "", "unten"}, std::vector<std::string>{"", "zweite"},
                         std::vector<std::string>{"a", "", "", "b", ""}}) {
        auto doc = sampleDocument();
        doc.Remarks = remarks;
        for (bool withBlock : {true, false}) {
            doc.WriteConfigStrings = withBlock;
            auto r = parseLircConf(formatLircConf(doc, sampleDevice()));
            EXPECT_EQ(r.remarks, remarks);
            EXPECT_EQ(r.entries, doc.LircEntries);
        }
    }
}

namespace {
// Two remotes of different layouts, as files from elsewhere hold them.
const char* kTwoRemotes =
    "# two handsets\n"
    "begin remote\n"
    "  name  First\n"
    "  bits  16\n"
    "  pre_data_bits 16\n"
    "  pre_data 0x20DF\n"
    "  begin codes\n"
    "    KEY_POWER 0x10EF\n"
    "    KEY_OK    0x22DD\n"
    "  end codes\n"
    "end remote\n"
    "\n"
    "begin remote\n"
    "  name  Second\n"
    "  bits  32\n"
    "  begin codes\n"
    "    KEY_POWER 0x00000001\n"
    "    KEY_MUTE  0x00000002\n"
    "  end codes\n"
    "end remote\n";
}  // namespace

// listLircRemotes returns names in file order, and parseLircConf with an index reads only that
// remote. First's 16-bit codes get its pre-data in front: 0x20DF then 0x10EF gives 000020DF10EF.
TEST(LircReader, SeveralRemotesAreReadOneAtATimeAndTheOthersWrittenBack) {
    EXPECT_EQ(listLircRemotes(kTwoRemotes), (std::vector<std::string>{"First", "Second"}));
    auto first = parseLircConf(kTwoRemotes, 0);
    auto second = parseLircConf(kTwoRemotes, 1);
    ASSERT_EQ(first.outcome, Outcome::Loaded);
    ASSERT_EQ(second.outcome, Outcome::Loaded);
    EXPECT_EQ(first.remoteName, "First");
    EXPECT_EQ(second.remoteName, "Second");
    EXPECT_EQ(first.entries, (std::vector<T_LircEntry>{{"KEY_POWER", "", {code("000020DF10EF")}, {}},
                                                       {"KEY_OK", "", {code("000020DF22DD")}, {}}}));
    // The second remote takes nothing of the first's pre-data, and no keys.
    EXPECT_EQ(second.entries, (std::vector<T_LircEntry>{{"KEY_POWER", "", {code("000000000001")}, {}},
                                                        {"KEY_MUTE", "", {code("000000000002")}, {}}}));

    // Edited and written back, the other remote stands as it was, in its place.
    rivo::test::ScriptedPrompter prompter;
    auto dir = tempDir();
    auto path = (dir / "two.conf").string();
    std::ofstream(path) << kTwoRemotes;
    LircDocument doc;
    // The chooser receives the remote names and returns the index to load; 1 loads Second and sets
    // RemoteName.
    ASSERT_TRUE(readFromFile(doc, path, prompter, [](const std::vector<std::string>& names) {
        EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
        return std::optional<std::size_t>(1);
    }));
    EXPECT_EQ(doc.RemoteName, "Second");
    doc.LircEntries[1].Code = {code("000000000003")};
    std::string written = formatLircConf(doc, sampleDevice());
    // First's block must appear verbatim, spacing included, not in the writer's own layout.
    EXPECT_NE(written.find("begin remote\n  name  First\n  bits  16\n  pre_data_bits 16\n  pre_data 0x20DF\n"
                           "  begin codes\n    KEY_POWER 0x10EF\n    KEY_OK    0x22DD\n  end codes\nend remote\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(listLircRemotes(written), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(parseLircConf(written, 0).entries, first.entries);
    EXPECT_EQ(parseLircConf(written, 1).entries, doc.LircEntries);

    // Backing out of the choice changes nothing.
    auto before = doc;
    // A chooser returning nullopt makes readFromFile return false and leaves the document as it
    // was.
    EXPECT_FALSE(readFromFile(doc, path, prompter, [](const std::vector<std::string>&) { return std::nullopt; }));
    EXPECT_EQ(doc.LircEntries, before.LircEntries);
    EXPECT_EQ(doc.RemoteName, "Second");
    std::filesystem::remove_all(dir);
}

namespace {
// Three remotes with comments before, between and after them, and one
// comment that follows an "end remote" directly.
const std::string kCommentedRemotes =
    "# Sammlung von Hand\n"
    "# zweite Zeile\n"
    "\n"
    "begin remote\n  name  First\n  bits  16\n  pre_data_bits 16\n  pre_data 0x20DF\n"
    "  begin codes\n    KEY_POWER 0x10EF\n  end codes\nend remote\n"
    "\n"
    "# zwischen eins und zwei\n"
    "\n"
    "begin remote\n  name  Second\n  bits  32\n  begin codes\n    KEY_MUTE  0x00000002\n  end codes\nend remote\n"
    "# direkt danach\n"
    "begin remote\n  name  Third\n  bits  48\n  begin codes\n    KEY_OK  0x000000000003\n  end codes\nend remote\n"
    "\n"
    "# am Ende\n";
}  // namespace

// Writing one remote of several back leaves every line outside it as it
// stood; a second round changes nothing more, and the remote's own remarks
// are neither lost nor doubled.
TEST(LircWriter, CommentsBetweenAndAroundSeveralRemotesSurviveWritingOne) {
    // Each comment must appear exactly once and in its original order. The unchosen blocks must
    // appear verbatim, and a second load-and-write must give the same text byte for byte.
    const std::vector<std::string> comments{"# Sammlung von Hand", "# zweite Zeile", "# zwischen eins und zwei",
                                            "# direkt danach", "# am Ende"};
    const std::vector<std::string> blocks{
        "begin remote\n  name  First\n  bits  16\n  pre_data_bits 16\n  pre_data 0x20DF\n"
        "  begin codes\n    KEY_POWER 0x10EF\n  end codes\nend remote\n",
        "begin remote\n  name  Second\n  bits  32\n  begin codes\n    KEY_MUTE  0x00000002\n  end codes\nend remote\n",
        "begin remote\n  name  Third\n  bits  48\n  begin codes\n    KEY_OK  0x000000000003\n  end codes\nend remote\n"};
    rivo::test::ScriptedPrompter prompter;
    for (std::size_t chosen = 0; chosen < 3; ++chosen) {
        SCOPED_TRACE(chosen);
        // The same index is chosen on the first load and on the reload.
        auto pick = [&](const std::vector<std::string>&) { return std::optional<std::size_t>(chosen); };
        LircDocument doc;
        ASSERT_TRUE(loadLircBytes(doc, kCommentedRemotes, prompter, pick));
        doc.LircEntries.front().Code = {code("0000000000AA")};
        // New remarks check that the chosen remote's remarks are written from the document and
        // read back once, not added to the old ones.
        doc.Remarks = {"Wohnzimmer"};
        const std::string written = formatLircConf(doc, sampleDevice());

        std::size_t at = 0;
        for (const auto& c : comments) {
            std::size_t found = written.find(c + "\n", at);
            ASSERT_NE(found, std::string::npos) << c << "\n" << written;
            // Searching again from found + 1 catches a doubled comment.
            EXPECT_EQ(written.find(c + "\n", found + 1), std::string::npos) << c;
            // Starting the next search at this comment enforces the original order.
            at = found;
        }
        for (std::size_t k = 0; k < 3; ++k)
            if (k != chosen) EXPECT_NE(written.find(blocks[k]), std::string::npos) << k << "\n" << written;
        EXPECT_EQ(listLircRemotes(written), (std::vector<std::string>{"First", "Second", "Third"}));

        LircDocument again;
        ASSERT_TRUE(loadLircBytes(again, written, prompter, pick));
        EXPECT_EQ(again.Remarks, doc.Remarks);
        EXPECT_EQ(again.LircEntries, doc.LircEntries);
        // Writing the reloaded document reproduces the text exactly, so a second round adds or
        // moves nothing.
        EXPECT_EQ(formatLircConf(again, sampleDevice()), written);
    }
}

// Only the first code on a key line becomes an entry, and the hint after the extra codes is still
// read. The dropped codes and the include line are listed in the message. Notes are joined by
// blank lines in this order: foreign file, dropped codes, ignored includes.
TEST(LircReader, IncludesAndFurtherCodesOnAKeyLineAreNamed) {
    std::string text =
        "include \"other.conf\"\n"
        "begin remote\n  name X\n  bits 48\n  pre_data_bits 16\n  pre_data 0xFFFF\n"
        "  begin codes\n"
        "    KEY_A 0x000000000001 0x000000000002 0x3   # Folge\n"
        "    KEY_B 0x000000000004\n"
        "  end codes\nend remote\n";
    auto r = parseLircConf(text);
    ASSERT_EQ(r.outcome, Outcome::Loaded);
    EXPECT_EQ(r.entries, (std::vector<T_LircEntry>{{"KEY_A", "Folge", {code("000000000001")}, {}},
                                                   {"KEY_B", "", {code("000000000004")}, {}}}));
    EXPECT_EQ(r.message, std::string(texts::kForeignFile) + "\n\n" +
                             texts::codesDropped({"KEY_A: 0x000000000002 0x3"}) + "\n\n" +
                             texts::includesIgnored({"include \"other.conf\""}));
    // A file of nothing but an include is refused, and says why.
    auto only = parseLircConf("include \"/etc/lirc/lircd.conf.d/x.conf\"\n");
    // A file holding only an include is Rejected, and its message quotes the include line.
    EXPECT_EQ(only.outcome, Outcome::Rejected);
    EXPECT_NE(only.message.find("include \"/etc/lirc/lircd.conf.d/x.conf\""), std::string::npos);
}

TEST(LircWriter, AnOpenedFileKeepsItsRemoteName) {
    auto doc = sampleDocument();
    auto r = parseLircConf(formatLircConf(doc, sampleDevice()));
    // A file written from the sample document reads back with the name derived from the profile.
    EXPECT_EQ(r.remoteName, "Wohnzimmer_PC");
    struct Case {
        std::string docName, profile, written;
    } cases[] = {
        {"Meine_FB", "Wohnzimmer PC", "Meine_FB"},  // the file's own name stays
        {"", "Wohnzimmer PC", "Wohnzimmer_PC"},     // a new file: the device's
        {"unknown", "Flur", "Flur"},                // the stand-in for no name
        {"zwei Worte", "Flur", "zwei_Worte"},
    };
    // remoteNameToWrite keeps the document's own RemoteName unless it is empty or "unknown", in
    // which case the profile name is used. Spaces become underscores either way.
    for (const auto& c : cases) {
        doc.RemoteName = c.docName;
        WriterDeviceData w;
        w.profileName = c.profile;
        EXPECT_EQ(remoteNameToWrite(doc, c.profile), c.written);
        // The reader finds exactly the name remoteNameToWrite chose.
        EXPECT_EQ(parseLircConf(formatLircConf(doc, w)).remoteName, c.written);
    }
}
