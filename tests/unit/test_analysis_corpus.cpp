// Every press of the development corpus and a few thousand arbitrary captures
// through every decoder: nothing may crash, read outside a buffer (checked by
// the sanitizer build) or disturb the session's capture; presses of protocols
// with known content must decode to the bits that were sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "DetectFixtures.h"
#include "analysis/Capture.h"
#include "analysis/Decoders.h"

using namespace rivo::analysis;
using rivo::test::loadLengths;
using Ticks = std::vector<int>;
namespace fs = std::filesystem;

namespace {

using Decoder = void (*)(AnalysisState&, TProtocol&);
// Each decoder is run in turn by decodeAll on the same loaded state; the name only labels a
// failure.
const std::pair<const char*, Decoder> kDecoders[] = {
    {"PDM", decodePDM},       {"PWM", decodePWM},       {"PWDM", decodePWDM},   {"ITV", decodeITV},
    {"RAW", decodeRAW},       {"BiPhase", decodeBiPhase}, {"RC5", decodeRC5},   {"RC6", decodeRC6},
    {"Sonavis", decodeSonavis}, {"Serial", decodeSerial}, {"IMON", decodeIMON},
};

// Gives the session's Log a target that swallows each line, only counting it.
struct NullLog : AnalysisLog {
    int count = 0;
    void line(const std::string&) override { ++count; }
};

fs::path corpusDir() {
    // The environment variable wins only when it names an existing directory; otherwise the
    // build's path is used.
    if (const char* env = std::getenv("RIVO_CORPUS_DIR"); env && fs::is_directory(env)) return env;
    return RIVO_CORPUS_DIR;
}

struct Press {
    std::string where;
    std::string protocol;
    std::string bits;
    Ticks ticks;
};

// Reads every .jsonl file under the corpus directory, one JSON press per line. Files are sorted so
// presses come in a fixed order. A non-string protocol or bits leaves that field empty.
std::vector<Press> loadCorpus() {
    std::vector<Press> presses;
    const fs::path dir = corpusDir();
    // No presses come back, and the callers' ASSERT_FALSE then fails.
    if (dir.empty()) return presses;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".jsonl") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) {
            const auto j = nlohmann::json::parse(line);
            Press p;
            p.where = f.filename().string() + " / " + j.value("key", "");
            if (j["protocol"].is_string()) p.protocol = j["protocol"];
            if (j["bits"].is_string()) p.bits = j["bits"];
            p.ticks = j["ticks"].get<Ticks>();
            presses.push_back(std::move(p));
        }
    }
    return presses;
}

// Byte 5 is the most significant and byte 0 the least: {0x34, 0x12, 0, 0, 0, 0} gives 0x1234.
std::uint64_t codeValue(const T6ByteArray& c) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = v << 8 | c[static_cast<std::size_t>(i)];
    return v;
}

// The first character becomes the highest bit: "101" gives 5. The 48-bit mask keeps only the last
// 48 characters.
std::uint64_t receivedOrder(const std::string& bits) {
    std::uint64_t v = 0;
    for (char b : bits) v = (v << 1 | (b == '1' ? 1u : 0u)) & 0xFFFFFFFFFFFFull;
    return v;
}

// Runs every decoder on the loaded capture and checks that none of them
// changes the capture or its tables.
void decodeAll(AnalysisState& s, const std::string& where) {
    // Copies only the CaptureTables part of the session as the reference for every decoder.
    const CaptureTables before = s;
    for (const auto& [name, decode] : kDecoders) {
        TProtocol p;
        // Whether a Separator is set depends on the label's length. It is set for one label in
        // three, taking whatever length sits at position 35, so the decoders also run with a
        // separator.
        p.Separator = static_cast<std::uint8_t>(where.size() % 3 == 0 ? lengthAt(s, 35) : 0);
        decode(s, p);
        const CaptureTables& now = s;
        // Only the buffer, its length and the four length tables are compared.
        ASSERT_TRUE(now.IR_Buffer == before.IR_Buffer && now.IR_BufferLength == before.IR_BufferLength &&
                    now.PulseLengths == before.PulseLengths && now.SpaceLengths == before.SpaceLengths &&
                    now.HeaderPulseLengths == before.HeaderPulseLengths &&
                    now.HeaderSpaceLengths == before.HeaderSpaceLengths)
            << name << " changed the capture of " << where;
    }
}

}  // namespace

TEST(CorpusDecoding, EveryPressThroughEveryDecoder) {
    const auto presses = loadCorpus();
    ASSERT_FALSE(presses.empty()) << "no corpus at " << corpusDir();
    EXPECT_GT(presses.size(), 800u);
    AnalysisState s;  // one session: later presses see stale bytes of earlier ones
    NullLog log;
    s.Log = &log;
    // Every press is decoded at tolerance 2 and again at 5.
    for (int tolerance : {2, 5}) {
        s.Tolerance = static_cast<std::uint8_t>(tolerance);
        for (const Press& p : presses) {
            loadLengths(s, p.ticks);
            decodeAll(s, p.where);
            // An ASSERT inside decodeAll returns only from that helper, so the test stops here at
            // the first changed capture.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(CorpusDecoding, KnownProtocolsDecodeToTheBitsSent) {
    const auto presses = loadCorpus();
    ASSERT_FALSE(presses.empty()) << "no corpus at " << corpusDir();
    int checked = 0;
    for (const Press& press : presses) {
        if (press.protocol.empty()) continue;
        SCOPED_TRACE(press.where + " " + press.protocol);
        AnalysisState s;
        loadLengths(s, press.ticks);
        TProtocol p;
        // RC5's 14 bits: field at 1, address at 3..7, command at 8..13. Field 1, address 5,
        // command 12 gives 12 | 0 << 6 | 5 << 7 = 652.
        if (press.protocol.starts_with("RC5")) {
            decodeRC5(s, p);
            const std::string& b = press.bits;
            ASSERT_EQ(b.size(), 14u);
            const unsigned field = b[1] == '1', address = std::stoul(b.substr(3, 5), nullptr, 2),
                           command = std::stoul(b.substr(8, 6), nullptr, 2);
            EXPECT_EQ(codeValue(p.Code), command | (field ^ 1u) << 6 | address << 7);
        } else if (press.protocol == "RC6") {
            // Start, three mode bits, trailer, then the data bits.
            decodeRC6(s, p);
            const std::string& b = press.bits;
            ASSERT_GT(b.size(), 5u);
            EXPECT_EQ(p.Mode, std::stoul(b.substr(1, 3), nullptr, 2));
            // The data width is taken from the capture's size. More than 40 lengths means 32 bits,
            // otherwise 16, so the label must hold 5 plus that many bits.
            const std::size_t dataBits = press.ticks.size() > 40 ? 32 : 16;
            ASSERT_EQ(b.size() - 5, dataBits);
            EXPECT_EQ(codeValue(p.Code), receivedOrder(b.substr(5)));
        } else if (press.protocol.starts_with("SIRC")) {
            // SIRC-20's short gap lets repeats into one capture; those are
            // read as one long frame, so only single frames are compared.
            if (press.ticks.size() != 2 * press.bits.size() + 1) continue;
            decodePWM(s, p);
            EXPECT_EQ(p.Bits, press.bits.size());
            EXPECT_EQ(codeValue(p.Code), receivedOrder(press.bits));
        } else {  // NEC, NECext, Samsung32, Kaseikyo: pulse distance with header
            // The decoded bit count must equal the label's length.
            decodePDM(s, p);
            EXPECT_EQ(p.Bits, press.bits.size());
            EXPECT_EQ(codeValue(p.Code), receivedOrder(press.bits));
        }
        ++checked;
    }
    // More than 500 labelled presses must have been compared, not skipped.
    EXPECT_GT(checked, 500);
}

TEST(ArbitraryCaptures, NoDecoderLeavesTheBuffers) {
    // A fixed seed makes every round the same on each run.
    std::mt19937 rng(20261213);
    AnalysisState s;
    NullLog log;
    s.Log = &log;
    for (int round = 0; round < 3000; ++round) {
        // Stored captures range from empty to 128 lengths.
        const int stored = std::uniform_int_distribution<int>(0, 128)(rng);
        Ticks t(static_cast<std::size_t>(stored));
        // Mostly a few length classes (like real frames), sometimes any byte.
        const bool wild = round % 4 == 0;
        std::vector<int> classes;
        for (int i = 0; i < 4; ++i) classes.push_back(std::uniform_int_distribution<int>(0, 60)(rng));
        for (int& v : t)
            v = wild ? std::uniform_int_distribution<int>(0, 255)(rng)
                     : classes[std::uniform_int_distribution<std::size_t>(0, 3)(rng)];
        // Every fifth round announces a length between the stored one and 254, so decoders meet
        // captures announced longer than stored.
        const int announced = round % 5 == 0 ? std::uniform_int_distribution<int>(stored, 254)(rng) : stored;
        s.Tolerance = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 12)(rng));
        loadLengths(s, t, announced);
        decodeAll(s, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
        // For each bi-phase variant the bit count must stay within 0 and (3 * 128 + 2) / 2 = 193.
        for (int type : {kBiphasePlain, kBiphaseRC5, kBiphaseSonavis}) {
            const int bits = getBiphaseBitcount(s, type);
            EXPECT_GE(bits, 0);
            EXPECT_LE(bits, (3 * 128 + 2) / 2);
        }
    }
}
