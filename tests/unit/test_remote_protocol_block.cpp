/*
 * Tests the 42-byte protocol block against a table of every TProtocol byte and the block byte it
 * belongs to. allFields gives each field an accessor that returns a reference, so one loop can
 * write a marker into a field and another can read it back. encodeProtocolBlock takes a firmware
 * number and uses it to choose what goes in bytes 34 and 35. decodeProtocolBlock takes no firmware
 * and fills both meanings of those bytes. The store commands wrap the block or a name in a prefix
 * chosen by firmware.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "remote/ProfileStorage.h"
#include "remote/ProtocolBlock.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;

namespace {

// Every byte of the record, by name, with the block byte it must land in for
// firmware 2.0 (32) and 2.1 (33); nullopt where the block does not carry it.
struct Field {
    std::string name;
    // Returns a reference into the given protocol, so the same entry can both set and read a
    // field.
    std::function<std::uint8_t&(TProtocol&)> at;
    // Used for every firmware below 33. nullopt means that form of the block never carries the
    // field.
    std::optional<int> byteFw32;
    std::optional<int> byteFw33;
};

std::vector<Field> allFields() {
    std::vector<Field> f = {
        {"Coding", [](TProtocol& p) -> std::uint8_t& { return p.Coding; }, 0, 0},
        {"Modulation", [](TProtocol& p) -> std::uint8_t& { return p.Modulation; }, 1, 1},
        {"Bits", [](TProtocol& p) -> std::uint8_t& { return p.Bits; }, 2, 2},
        {"Header.Pulse", [](TProtocol& p) -> std::uint8_t& { return p.Header.Pulse; }, 3, 3},
        {"Header.Space", [](TProtocol& p) -> std::uint8_t& { return p.Header.Space; }, 4, 4},
        {"Separator", [](TProtocol& p) -> std::uint8_t& { return p.Separator; }, 5, 5},
        {"ToggleBit", [](TProtocol& p) -> std::uint8_t& { return p.ToggleBit; }, 6, 6},
        {"preDataBits", [](TProtocol& p) -> std::uint8_t& { return p.preDataBits; }, 7, 7},
        {"CodeCount", [](TProtocol& p) -> std::uint8_t& { return p.CodeCount; }, 8, 8},
        {"EPS", [](TProtocol& p) -> std::uint8_t& { return p.EPS; }, 9, 9},
        {"NRC17", [](TProtocol& p) -> std::uint8_t& { return p.NRC17; }, 32, 32},
        {"Mode", [](TProtocol& p) -> std::uint8_t& { return p.Mode; }, 33, 33},
        {"Pause", [](TProtocol& p) -> std::uint8_t& { return p.Pause; }, 34, std::nullopt},
        {"RepeatDelay", [](TProtocol& p) -> std::uint8_t& { return p.RepeatDelay; }, std::nullopt, 34},
        {"RepeatInterval", [](TProtocol& p) -> std::uint8_t& { return p.RepeatInterval; }, std::nullopt, 35},
        {"Template", [](TProtocol& p) -> std::uint8_t& { return p.Template; }, std::nullopt, std::nullopt},
    };
    // Eight pulse/space pairs fill bytes 10 to 25: pair s sits at 10 + 2s and 11 + 2s, so pair 7
    // ends at byte 25.
    for (int s = 0; s < 8; ++s) {
        f.push_back({"symbol" + std::to_string(s) + ".Pulse",
                     [s](TProtocol& p) -> std::uint8_t& { return p.symbol(s).Pulse; }, 10 + 2 * s, 10 + 2 * s});
        f.push_back({"symbol" + std::to_string(s) + ".Space",
                     [s](TProtocol& p) -> std::uint8_t& { return p.symbol(s).Space; }, 11 + 2 * s, 11 + 2 * s});
    }
    // Mask takes bytes 26 to 31 and System takes 36 to 41, the end of the block; Code is never
    // encoded.
    for (int i = 0; i < 6; ++i) {
        f.push_back({"Mask[" + std::to_string(i) + "]", [i](TProtocol& p) -> std::uint8_t& { return p.Mask[i]; },
                     26 + i, 26 + i});
        f.push_back({"System[" + std::to_string(i) + "]",
                     [i](TProtocol& p) -> std::uint8_t& { return p.System[i]; }, 36 + i, 36 + i});
        f.push_back({"Code[" + std::to_string(i) + "]", [i](TProtocol& p) -> std::uint8_t& { return p.Code[i]; },
                     std::nullopt, std::nullopt});
    }
    return f;
}

// The tests expect every byte except the one under test to be zero; Pause is the field zeroed here
// before a marker goes in.
TProtocol zeroProtocol() {
    TProtocol p;
    p.Pause = 0;
    return p;
}

}  // namespace

TEST(ProtocolBlock, EveryFieldLandsInItsOwnByte) {
    // Firmware 16 and 32 use the first layout and 33 and 34 the second, since only fw >= 33
    // switches it. Each field alone gets 0xA5, so a field spilling into another byte shows as a
    // nonzero byte where zero is expected.
    for (std::uint8_t fw : {16, 32, 33, 34}) {
        for (const auto& field : allFields()) {
            TProtocol p = zeroProtocol();
            field.at(p) = 0xA5;
            auto block = encodeProtocolBlock(p, fw);
            auto expected = fw >= 33 ? field.byteFw33 : field.byteFw32;
            for (int i = 0; i < 42; ++i) {
                std::uint8_t want = expected && *expected == i ? 0xA5 : 0;
                EXPECT_EQ(block[i], want) << field.name << " firmware " << int(fw) << " byte " << i;
            }
        }
    }
}

TEST(ProtocolBlock, EveryByteReadsIntoItsFieldsOnly) {
    // A device block fills Pause and RepeatDelay from byte 34 and
    // RepeatInterval from byte 35, whatever the firmware.
    for (int i = 0; i < 42; ++i) {
        ProtocolBlock block{};
        block[i] = 0x5A;
        TProtocol p = zeroProtocol();
        decodeProtocolBlock(block, p);
        for (const auto& field : allFields()) {
            // Decoding does not know the firmware, so a field counts as carried if either layout
            // puts it at byte i. For example, byte 34 must show 0x5A in both Pause and
            // RepeatDelay.
            bool carried = (field.byteFw32 && *field.byteFw32 == i) || (field.byteFw33 && *field.byteFw33 == i);
            EXPECT_EQ(field.at(p), carried ? 0x5A : 0) << field.name << " from byte " << i;
        }
    }
}

TEST(ProtocolBlock, ByteThirtyFourMeansPauseAndDelayOnRead) {
    ProtocolBlock block{};
    block[34] = 36;
    TProtocol p;
    decodeProtocolBlock(block, p);
    EXPECT_EQ(p.Pause, 36);
    EXPECT_EQ(p.RepeatDelay, 36);
}

TEST(ProtocolBlock, CodeAndTemplateSurviveARead) {
    TProtocol p;
    p.Code = {1, 2, 3, 4, 5, 6};
    p.Template = 1;
    ProtocolBlock block;
    // With every byte 0xFF, Coding takes that value. Code and Template have no byte, so they keep
    // what the protocol held.
    block.fill(0xFF);
    decodeProtocolBlock(block, p);
    EXPECT_EQ(p.Code, (rivo::analysis::T6ByteArray{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.Template, 1);
    EXPECT_EQ(p.Coding, 0xFF);
}

TEST(ProtocolBlock, RoundTripKeepsEveryStoredField) {
    TProtocol p;
    int v = 1;
    // Each field gets its own value. v * 7 wraps above 255: the 37th field gets 259 mod 256 = 3.
    // Since 7 is odd, no two of the 50 fields share a value.
    for (auto& field : allFields()) field.at(p) = static_cast<std::uint8_t>(v++ * 7);
    for (std::uint8_t fw : {32, 33}) {
        TProtocol back;
        decodeProtocolBlock(encodeProtocolBlock(p, fw), back);
        for (const auto& field : allFields()) {
            auto byte = fw >= 33 ? field.byteFw33 : field.byteFw32;
            // Pause and RepeatDelay are skipped because a read fills both from byte 34. They are
            // checked below against whichever one the firmware stored.
            if (!byte || field.name == "Pause" || field.name == "RepeatDelay") continue;
            EXPECT_EQ(field.at(back), field.at(p)) << field.name << " firmware " << int(fw);
        }
        std::uint8_t stored34 = fw >= 33 ? p.RepeatDelay : p.Pause;
        EXPECT_EQ(back.Pause, stored34);
        EXPECT_EQ(back.RepeatDelay, stored34);
        // Firmware 32 leaves byte 35 zero, so RepeatInterval comes back as 0.
        EXPECT_EQ(back.RepeatInterval, fw >= 33 ? p.RepeatInterval : 0);
    }
}

// The command is a prefix followed by the 42-byte block. The prefix is three bytes at firmware 16
// (45 in all) and six bytes at 32 and 33 (48 in all), so block byte n sits at 3 + n or 6 + n.
TEST(StoreCommands, ProtocolCommandPerFirmware) {
    TProtocol p;
    p.Coding = 7;
    p.Pause = 36;
    p.RepeatDelay = 54;
    p.RepeatInterval = 16;
    p.System = {9, 8, 7, 6, 5, 4};

    auto fw16 = storeProtocolCommand(p, 16);
    ASSERT_EQ(fw16.size(), 45u);
    EXPECT_EQ(fw16.substr(0, 3), "FPS");
    EXPECT_EQ(fw16[3], 7);

    auto fw32 = storeProtocolCommand(p, 32);
    ASSERT_EQ(fw32.size(), 48u);
    EXPECT_EQ(fw32.substr(0, 6), "FPSQJV");
    EXPECT_EQ(fw32[6 + 34], 36);
    // RepeatInterval is set to 16, yet firmware 32 writes a zero at byte 35. 6 + 41 is the last
    // System byte, 4.
    EXPECT_EQ(fw32[6 + 35], 0);
    EXPECT_EQ(fw32[6 + 41], 4);

    auto fw33 = storeProtocolCommand(p, 33);
    ASSERT_EQ(fw33.size(), 48u);
    EXPECT_EQ(fw33.substr(0, 6), "FPSQJV");
    EXPECT_EQ(fw33[6 + 34], 54);
    EXPECT_EQ(fw33[6 + 35], 16);
}

TEST(StoreCommands, NameCommandHasNoTerminator) {
    // The name follows the prefix directly, with no length or end mark, so an empty name gives the
    // bare prefix. Firmware 16 gets the three-byte prefix, and both 18 and 33 get the six-byte
    // one.
    EXPECT_EQ(storeNameCommand("", 16), "FNS");
    EXPECT_EQ(storeNameCommand("", 33), "FNSQJV");
    EXPECT_EQ(storeNameCommand("K\xE4"
                               "che",
                               18),
              "FNSQJVK\xE4"
              "che");
}
