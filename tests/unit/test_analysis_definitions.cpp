/*
 * Tests the reader for protocol definition text, which fills AnalysisState::Codings from blocks of
 * key=value lines between "[Protocol Begin]" and "[Protocol End]". It also covers the status, line
 * number and message the reader reports, the file-based entry point, and getCodingIndex. A second
 * group covers the entry helpers on AnalysisState::Protocols, whose defaults depend on
 * FirmwareVersion. Each test starts from a fresh AnalysisState, so one test's result never feeds
 * the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "analysis/Definitions.h"
#include "analysis/ProtocolList.h"

using namespace rivo::analysis;

namespace {
// Two complete blocks. The second uses CRLF endings, a space-padded Begin marker, an '=' inside
// the Name value, a line with no key, and the keys "bits" and "Space8", whose values the test
// shows do not reach Bits.
const char* kTwo =
    "; comment outside any block\n"
    "[Protocol Begin]\n"
    "Nummer=0\n"
    "Name=NEC Standard\n"
    "Modulation=PDM\n"
    "Bits=32\n"
    "Header_Pulse=213\n"
    "Header_Space=106\n"
    "Pulse0=13\n"
    "Space0=13\n"
    "Space1=40\n"
    "Mask=FF0000\n"
    "Togglebit=0\n"
    "[Protocol End]\n"
    "  [Protocol Begin]  \r\n"
    "Nummer=1\r\n"
    "Name=Zweites = Protokoll\r\n"
    "Modulation=rc5\r\n"
    "Mode=0\r\n"
    "Pause=300\r\n"
    "=5\r\n"
    "bits=12\r\n"
    "Space8=4\r\n"
    "[Protocol End]\r\n";
}  // namespace

// A Pulse1 line is missing from the first block, so One.Pulse stays 0 while One.Space comes from
// Space1.
TEST(Definitions, ReadsFieldsAsWritten) {
    AnalysisState s;
    const DefinitionsResult r = readProtocolDefinitionsText(s, kTwo);
    EXPECT_EQ(r.status, DefinitionsStatus::Ok);
    EXPECT_EQ(r.complete, 2);
    ASSERT_EQ(s.Codings.size(), 2u);
    const TProtocol& nec = s.Codings[0].Protocol;
    EXPECT_EQ(s.Codings[0].Protocolname, "NEC Standard");
    EXPECT_EQ(nec.Modulation, PDM);
    EXPECT_EQ(nec.Bits, 32);
    EXPECT_EQ(nec.Header, (TBit{213, 106}));
    EXPECT_EQ(nec.Zero, (TBit{13, 13}));
    EXPECT_EQ(nec.One, (TBit{0, 40}));
    // Mask is read as hex and stored low byte first: 0xFF0000 puts 0xFF in byte 2 and leaves bytes
    // 0 and 1 at zero.
    EXPECT_EQ(nec.Mask, (T6ByteArray{0, 0, 0xFF, 0, 0, 0}));
    EXPECT_EQ(nec.Mode, 255);  // no Mode line: any RC6 mode
    // With no Pause line the entry keeps the default 36, the same value ProtocolsClearItem sets.
    EXPECT_EQ(nec.Pause, 36);

    const TCoding& second = s.Codings[1];
    EXPECT_EQ(second.Nummer, 1);
    EXPECT_EQ(second.Protocolname, "Zweites = Protokoll");
    EXPECT_EQ(second.Protocol.Modulation, UNKNOWN);  // keywords are case-sensitive
    EXPECT_EQ(second.Protocol.Mode, 0);
    // 300 is 0x12C, so only 0x2C (44) is kept.
    EXPECT_EQ(second.Protocol.Pause, 300 & 0xFF);  // stored truncated to the byte
    EXPECT_EQ(second.Protocol.Bits, 0);            // "bits" is not "Bits"
    EXPECT_EQ(second.Protocol.Mask, T6ByteArray{});
}

// Mask=0 leaves all six bytes zero. DEADBEEF is spread low byte first over bytes 0 to 3, and bytes
// 4 and 5 stay zero.
TEST(Definitions, MaskOfZeroLeavesClearedMaskAndWideMaskFillsFourBytes) {
    AnalysisState s;
    readProtocolDefinitionsText(s,
                                "[Protocol Begin]\nMask=0\n[Protocol End]\n"
                                "[Protocol Begin]\nMask=DEADBEEF\n[Protocol End]\n");
    EXPECT_EQ(s.Codings[0].Protocol.Mask, T6ByteArray{});
    EXPECT_EQ(s.Codings[1].Protocol.Mask, (T6ByteArray{0xEF, 0xBE, 0xAD, 0xDE, 0, 0}));
}

// The second read writes from index 0 and drops the leftover entry. A single complete block
// reports TooFew, but that block is still stored.
TEST(Definitions, RereadingOverwritesFromStartAndShrinks) {
    AnalysisState s;
    readProtocolDefinitionsText(s, kTwo);
    s.Codings[0].Protocol.Bits = 99;
    const auto r = readProtocolDefinitionsText(s, "[Protocol Begin]\nName=Nur eins\nBits=7\n[Protocol End]\n");
    EXPECT_EQ(r.status, DefinitionsStatus::TooFew);
    ASSERT_EQ(s.Codings.size(), 1u);
    EXPECT_EQ(s.Codings[0].Protocolname, "Nur eins");
    EXPECT_EQ(s.Codings[0].Protocol.Bits, 7);
    // Each block starts from cleared fields, so nothing carries over from the entry the earlier
    // read put at this index.
    EXPECT_EQ(s.Codings[0].Protocol.Mask, T6ByteArray{});  // cleared, not the old FF0000
}

// A block cut off before its End marker is still appended to Codings. It is not counted in
// complete, so two finished blocks still give Ok.
TEST(Definitions, BlockWithoutEndStaysButIsNotCounted) {
    AnalysisState s;
    std::string text = kTwo;
    text += "[Protocol Begin]\nNummer=2\nName=offen\n";
    const auto r = readProtocolDefinitionsText(s, text);
    EXPECT_EQ(r.complete, 2);
    EXPECT_EQ(r.status, DefinitionsStatus::Ok);
    ASSERT_EQ(s.Codings.size(), 3u);
    EXPECT_EQ(s.Codings[2].Protocolname, "offen");
}

// The text is cut just before the second Begin marker, which leaves exactly one complete block.
TEST(Definitions, OneCompleteDefinitionIsTooFew) {
    AnalysisState s;
    std::string text = kTwo;
    text = text.substr(0, text.find("  [Protocol Begin]"));
    const auto r = readProtocolDefinitionsText(s, text);
    EXPECT_EQ(r.status, DefinitionsStatus::TooFew);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(s.Codings.size(), 1u);
}

// Each bad value is tried in turn: non-hex digits, an empty value, a decimal too large to read,
// and a mask of nine hex digits, which is wider than the four bytes DEADBEEF fills. Reading stops
// at the bad line: entry 2 keeps Nummer 7 but never gets its Name, and the earlier entries stay.
TEST(Definitions, MalformedNumberReportsLineAndKeepsEarlierDefinitions) {
    const std::string good = kTwo;
    const int badLine = static_cast<int>(std::count(good.begin(), good.end(), '\n')) + 3;
    for (const char* bad : {"Bits=3x", "Pulse3=", "Mask=FG", "Nummer=99999999999", "Mask=123456789"}) {
        SCOPED_TRACE(bad);
        AnalysisState s;
        const std::string text =
            good + "[Protocol Begin]\nNummer=7\n" + bad + "\nName=nie gelesen\n[Protocol End]\n";
        const auto r = readProtocolDefinitionsText(s, text);
        EXPECT_EQ(r.status, DefinitionsStatus::BadNumber);
        EXPECT_EQ(r.line, badLine);
        EXPECT_NE(r.message.find("Zeile " + std::to_string(badLine)), std::string::npos);
        ASSERT_EQ(s.Codings.size(), 3u);
        EXPECT_EQ(s.Codings[0].Protocolname, "NEC Standard");
        EXPECT_EQ(s.Codings[2].Nummer, 7);
        EXPECT_TRUE(s.Codings[2].Protocolname.empty());
    }
}

// Values are decimal with an optional sign and leading space, then cut to a byte: -1 becomes 255,
// +20 becomes 20 and 256 becomes 0.
TEST(Definitions, NegativeAndSignedDecimalsTruncateToByte) {
    AnalysisState s;
    readProtocolDefinitionsText(s, "[Protocol Begin]\nBits=-1\nPulse1=+20\nSpace7= 256\n[Protocol End]\n");
    EXPECT_EQ(s.Codings[0].Protocol.Bits, 255);
    EXPECT_EQ(s.Codings[0].Protocol.One.Pulse, 20);
    EXPECT_EQ(s.Codings[0].Protocol.Seven.Space, 0);
}

// A UTF-8 byte order mark in front of the first line must not stop the first Begin marker from
// being found.
TEST(Definitions, ByteOrderMarkDoesNotHideFirstBlock) {
    AnalysisState s;
    const auto r = readProtocolDefinitionsText(s, std::string("\xEF\xBB\xBF") + kTwo);
    EXPECT_EQ(r.complete, 2);
    EXPECT_EQ(s.Codings[0].Protocolname, "NEC Standard");
}

// End markers and key lines outside a block are skipped, so no entry is created.
TEST(Definitions, EndOutsideBlockIsIgnored) {
    AnalysisState s;
    const auto r = readProtocolDefinitionsText(s, "[Protocol End]\nMask=FF\n[Protocol End]\n");
    EXPECT_EQ(r.complete, 0);
    EXPECT_TRUE(s.Codings.empty());
}

// A path that does not exist gives Missing, with the fixed question text as the message; that text
// contains a blank CRLF line.
TEST(Definitions, MissingFileAsksTheQuestion) {
    AnalysisState s;
    const auto r = readProtocolDefinitions(s, "/nonexistent/dir/protocols.def");
    EXPECT_EQ(r.status, DefinitionsStatus::Missing);
    EXPECT_EQ(r.message, kDefinitionsMissingQuestion);
    EXPECT_NE(std::string(kDefinitionsMissingQuestion).find("nicht möglich!\r\n\r\nWollen"), std::string::npos);
}

// The temp directory name includes the process id. Passing the directory itself instead of the
// file gives Unreadable rather than Missing.
TEST(Definitions, ReadsFromFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("rivo_defs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "protocols.def";
    std::ofstream(file, std::ios::binary) << kTwo;
    AnalysisState s;
    EXPECT_TRUE(readProtocolDefinitions(s, file).ok());
    EXPECT_EQ(readProtocolDefinitions(s, dir).status, DefinitionsStatus::Unreadable);
    std::filesystem::remove_all(dir);
}

// The index of the last entry with the given Nummer is returned. When no entry has that Nummer,
// the result is 0.
TEST(CodingIndex, LastMatchWinsAndUnknownIsZero) {
    AnalysisState s;
    s.Codings.resize(4);
    s.Codings[0].Nummer = 5;
    s.Codings[1].Nummer = 3;
    s.Codings[2].Nummer = 3;
    s.Codings[3].Nummer = 1;
    EXPECT_EQ(getCodingIndex(s, 3), 2);
    EXPECT_EQ(getCodingIndex(s, 1), 3);
    EXPECT_EQ(getCodingIndex(s, 0), 0);
    EXPECT_EQ(getCodingIndex(s, 300), 0);
}

// ProtocolsClearItem resets the decoded fields and sets Pause to 36 but leaves System alone.
// RepeatDelay and RepeatInterval are kept at firmware 32 and set to 54 and 16 at firmware 33.
TEST(ProtocolList, ClearKeepsSystemAndRepeatDependsOnFirmware) {
    AnalysisState s;
    TProtocol p;
    p.Modulation = 3;
    p.Seven = {9, 9};
    p.Code = {1, 2, 3, 4, 5, 6};
    p.System = {7, 7, 7, 7, 7, 7};
    p.Mode = 6;
    p.Pause = 1;
    p.RepeatDelay = 5;
    p.RepeatInterval = 6;
    s.FirmwareVersion = 32;
    ProtocolsClearItem(s, p);
    EXPECT_EQ(p.Modulation, 0);
    EXPECT_EQ(p.Seven, TBit{});
    EXPECT_EQ(p.Code, T6ByteArray{});
    EXPECT_EQ(p.System, (T6ByteArray{7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(p.Mode, 0);
    EXPECT_EQ(p.Pause, 36);
    EXPECT_EQ(p.RepeatDelay, 5);
    EXPECT_EQ(p.RepeatInterval, 6);
    s.FirmwareVersion = 33;
    ProtocolsClearItem(s, p);
    EXPECT_EQ(p.RepeatDelay, 54);
    EXPECT_EQ(p.RepeatInterval, 16);
}

// ProtocolsAddItem returns the new index of a cleared entry. ProtocolsDelItem shifts later entries
// down and ignores an index past the end. initTProtocol resizes the list to the given count of
// cleared entries, and a count of 0 empties it.
TEST(ProtocolList, AddDeleteAndInit) {
    AnalysisState s;
    s.FirmwareVersion = 16;
    EXPECT_EQ(ProtocolsAddItem(s), 0);
    s.Protocols[0].Bits = 10;
    EXPECT_EQ(ProtocolsAddItem(s), 1);
    s.Protocols[1].Bits = 11;
    EXPECT_EQ(ProtocolsAddItem(s), 2);
    EXPECT_EQ(s.Protocols[2].Pause, 36);
    EXPECT_EQ(s.Protocols[2].RepeatDelay, 0);
    ProtocolsDelItem(s, 0);
    ASSERT_EQ(s.Protocols.size(), 2u);
    EXPECT_EQ(s.Protocols[0].Bits, 11);
    ProtocolsDelItem(s, 5);
    EXPECT_EQ(s.Protocols.size(), 2u);
    initTProtocol(s, 3);
    ASSERT_EQ(s.Protocols.size(), 3u);
    EXPECT_EQ(s.Protocols[0].Bits, 0);
    initTProtocol(s, 0);
    EXPECT_TRUE(s.Protocols.empty());
}
