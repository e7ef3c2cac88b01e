// The firmware image check: every record and the image as a whole, before
// anything reaches the device.
#include <gtest/gtest.h>

#include "HexImages.h"
#include "maintenance/FirmwareTransfer.h"
#include "maintenance/IntelHex.h"

using namespace rivo::maintenance;
using namespace rivo::test;

namespace {

struct RecordCase {
    const char* line;
    bool ok;
    int type;
    const char* why;  // fragment of the reason when refused
};

class HexRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(HexRecordTest, DecodesOrNamesTheFault) {
    const auto& c = GetParam();
    HexRecord rec;
    std::string why;
    EXPECT_EQ(decodeHexRecord(c.line, rec, why), c.ok) << c.line << ": " << why;
    if (c.ok)
        EXPECT_EQ(rec.type, c.type);
    else
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Records, HexRecordTest,
    ::testing::Values(RecordCase{":020000040000FA", true, 4, ""},                 // upper address 0x0000
                      RecordCase{":00000001FF", true, 1, ""},                     // end of file
                      RecordCase{":0408000001020304EA", true, 0, ""},             // data at 0x0800
                      RecordCase{":0408000001020304ea", true, 0, ""},             // lower-case digits
                      RecordCase{":0408000001020304EB", false, 0, "Prüfsumme"},   // checksum off by one
                      RecordCase{"0408000001020304EA", false, 0, "\":\""},        // no colon
                      RecordCase{":04080000010203G4EA", false, 0, "Hexadezimal"}, // not a digit
                      RecordCase{":00000001F", false, 0, "zu kurz"},
                      RecordCase{":0408000001020304", false, 0, "Länge"},         // data cut off
                      RecordCase{":0408000001020304EA00", false, 0, "Länge"},     // trailing bytes
                      RecordCase{":020000021000EC", false, 0, "Satztyp 02"},      // segment address
                      RecordCase{":0400000500000800EF", false, 0, "Satztyp 05"},  // start address
                      RecordCase{":0100000400FB", false, 0, "zwei Datenbytes"},
                      RecordCase{":0100000100FE", false, 0, "Dateiende-Satz enthält"}));

// Data inside the application area, its upper address and EOF.
std::vector<std::string> goodLines() {
    Memory mem;
    fill(mem, 0x0800, 40, [](std::uint32_t a) { return a * 3; });
    return hexLines(mem);
}

TEST(HexImage, AcceptsCrLfLfAndTheEmptyLastLine) {
    for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
        auto r = parseHexImage(joinLines(goodLines(), end));
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.image.chunks.size(), 3u);  // 16 + 16 + 8 bytes
        EXPECT_EQ(r.image.chunks[0].address, 0x0800u);
        EXPECT_EQ(r.image.chunks[2].data.size(), 8u);
        EXPECT_EQ(r.image.lineCount, 6);  // upper, 3 data, EOF, the empty rest
    }
    // Without the final line end too.
    auto lines = goodLines();
    std::string text = joinLines(lines);
    text.resize(text.size() - 2);
    EXPECT_TRUE(parseHexImage(text).ok());
}

struct ImageFault {
    const char* name;
    std::function<std::string()> text;
    int line;  // 0: no single line
    const char* fragment;
};

std::string withLine(std::size_t index, const std::string& replacement, bool insert = false) {
    auto lines = goodLines();
    if (insert)
        lines.insert(lines.begin() + static_cast<long>(index), replacement);
    else
        lines[index] = replacement;
    return joinLines(lines);
}

TEST(HexImage, RefusesADamagedImageNamingTheLine) {
    std::vector<ImageFault> faults{
        {"checksum",
         [] {
             std::string l = goodLines()[2];
             l.back() = l.back() == '0' ? '1' : '0';
             return withLine(2, l);
         },
         3, "Prüfsumme"},
        {"empty line inside", [] { return withLine(2, "", true); }, 3, "Leere Zeile"},
        {"record after end", [] { return joinLines(goodLines()) + hexRecord(0x0900, 0, {1}) + "\r\n"; }, 6,
         "Dateiende"},
        {"no end of file",
         [] {
             auto l = goodLines();
             l.pop_back();
             return joinLines(l);
         },
         0, "Dateiende-Satz fehlt"},
        {"record cut short", [] { return withLine(2, goodLines()[2].substr(0, 25)); }, 3, "Länge"},
        {"unknown type", [] { return withLine(1, ":020000021000EC", true); }, 2, "Satztyp"},
        {"empty text", [] { return std::string(); }, 0, "Dateiende-Satz fehlt"},
        {"only update-mode area",
         [] {
             Memory m;
             fill(m, 0x0000, 0x800, [](std::uint32_t) { return 0x12; });
             return hexImage(m);
         },
         0, "keine Daten"},
        {"only configuration and ID words",
         [] {
             Memory m;
             fill(m, 0x300000, 14, [](std::uint32_t) { return 0x55; });
             fill(m, 0xF00000, 8, [](std::uint32_t) { return 0x66; });
             fill(m, 0x200000, 8, [](std::uint32_t) { return 0x77; });
             return hexImage(m);
         },
         0, "keine Daten"},
    };
    for (const auto& f : faults) {
        auto r = parseHexImage(f.text());
        EXPECT_FALSE(r.ok()) << f.name;
        EXPECT_EQ(r.errorLine, f.line) << f.name << ": " << r.error;
        EXPECT_NE(r.error.find(f.fragment), std::string::npos) << f.name << ": " << r.error;
        if (f.line) {
            EXPECT_NE(r.error.find("Zeile " + std::to_string(f.line)), std::string::npos) << r.error;
        }
        EXPECT_TRUE(r.image.chunks.empty()) << f.name;
    }
}

TEST(HexImage, AreasOutsideTheApplicationAreAcceptedAndSkipped) {
    Memory mem;
    fill(mem, 0x07F0, 0x20, [](std::uint32_t a) { return a; });      // straddles the update mode's end
    fill(mem, 0x7FF0, 0x10, [](std::uint32_t) { return 0x21; });     // last row, version byte
    fill(mem, 0x300000, 14, [](std::uint32_t) { return 0x0F; });     // configuration words
    fill(mem, 0xF00000, 16, [](std::uint32_t) { return 0xEE; });     // data memory
    auto r = parseHexImage(hexImage(mem));
    ASSERT_TRUE(r.ok()) << r.error;
    auto packets = buildWritePackets(r.image);
    ASSERT_EQ(packets.size(), 2u);
    auto address = [](const WritePacket& p) { return p[2] | p[3] << 8 | p[4] << 16; };
    EXPECT_EQ(address(packets[0].packet), 0x0800);
    EXPECT_EQ(address(packets[1].packet), 0x7FE0);
    // 0x0800..0x080F from the image, the rest of the block erased-flash 0xFF.
    EXPECT_EQ(packets[0].packet[5], 0x00);
    EXPECT_EQ(packets[0].packet[5 + 15], 0x0F);
    EXPECT_EQ(packets[0].packet[5 + 16], 0xFF);
    EXPECT_EQ(packets[1].packet[5 + 15], 0xFF);
    EXPECT_EQ(packets[1].packet[5 + 16], 0x21);
    EXPECT_EQ(packets[1].packet[5 + 31], 0x21);
}

TEST(WritePackets, FollowTheImageOrderAndLayout) {
    // A record that crosses a block boundary, a block given twice with a
    // gap between, and bytes out of order inside one block.
    std::vector<std::string> lines{
        upperRecord(0),
        hexRecord(0x0818, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),  // 0x0818..0x0823
        hexRecord(0x0900, 0, {0xAA}),
        hexRecord(0x0830, 0, {0xBB}),  // back into the block of 0x0820
        hexRecord(0x0834, 0, {0xCC}),
        eofRecord(),
    };
    auto r = parseHexImage(joinLines(lines));
    ASSERT_TRUE(r.ok()) << r.error;
    auto packets = buildWritePackets(r.image);
    std::vector<int> blocks;
    for (const auto& p : packets) {
        EXPECT_EQ(p.packet[0], 0x02);
        EXPECT_EQ(p.packet[1], 0x20);
        blocks.push_back(p.packet[2] | p.packet[3] << 8 | p.packet[4] << 16);
    }
    EXPECT_EQ(blocks, (std::vector<int>{0x0800, 0x0820, 0x0900, 0x0820}));
    EXPECT_EQ(packets[0].packet[5 + 0x18], 1);
    EXPECT_EQ(packets[0].packet[5 + 0x1F], 8);
    EXPECT_EQ(packets[1].packet[5 + 0x00], 9);
    EXPECT_EQ(packets[1].packet[5 + 0x03], 12);
    EXPECT_EQ(packets[1].packet[5 + 0x04], 0xFF);
    EXPECT_EQ(packets[3].packet[5 + 0x10], 0xBB);
    EXPECT_EQ(packets[3].packet[5 + 0x14], 0xCC);
    EXPECT_EQ(packets[3].packet[5 + 0x00], 0xFF);  // not repeated from the first visit
    // Progress climbs with the record index and stays within 9..100.
    for (std::size_t i = 1; i < packets.size(); ++i) EXPECT_GE(packets[i].progress, packets[i - 1].progress);
    EXPECT_GE(packets.front().progress, 9);
    EXPECT_LE(packets.back().progress, 100);
}

TEST(WritePackets, ALaterImageStartsAtAddressZero) {
    // The first image leaves its upper address at 0x30; a second image
    // without an extended address record must still land at 0x00xxxx.
    Memory first;
    fill(first, 0x0800, 16, [](std::uint32_t) { return 1; });
    fill(first, 0x300000, 4, [](std::uint32_t) { return 2; });
    ASSERT_TRUE(parseHexImage(hexImage(first)).ok());
    std::string second = joinLines({hexRecord(0x1000, 0, {7, 7, 7, 7}), eofRecord()});
    auto r = parseHexImage(second);
    ASSERT_TRUE(r.ok()) << r.error;
    auto packets = buildWritePackets(r.image);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].packet[2], 0x00);
    EXPECT_EQ(packets[0].packet[3], 0x10);
    EXPECT_EQ(packets[0].packet[4], 0x00);
}

TEST(WritePackets, EraseCoversTheApplicationAreaIn480Rows) {
    auto first = erasePacket(0x0800);
    EXPECT_EQ(std::vector<int>(first.begin(), first.end()), (std::vector<int>{0x03, 0x40, 0x00, 0x08, 0x00}));
    auto last = erasePacket(0x7FC0);
    EXPECT_EQ(std::vector<int>(last.begin(), last.end()), (std::vector<int>{0x03, 0x40, 0xC0, 0x7F, 0x00}));
    EXPECT_EQ((kApplicationEnd - kApplicationStart) / 0x40, 480u);
}

}  // namespace
