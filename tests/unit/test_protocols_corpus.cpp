// The labelled key presses of the development corpus (remotes whose database
// entry named the protocol) against data/protocols.def: each press is taken
// for the protocol its label names, and the keys of a remote come out as
// distinct codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "ProtocolNames.h"
#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"

using namespace rivo::analysis;
namespace fs = std::filesystem;

namespace {

const auto& kLabelNames = rivo::test::definitionNames();

// The corpus is part of the tests' data; RIVO_CORPUS_DIR in the
// environment points elsewhere.
fs::path corpusDir() {
    if (const char* env = std::getenv("RIVO_CORPUS_DIR")) return env;
    return RIVO_CORPUS_DIR;
}

struct Press {
    std::string label, key;
    std::uint32_t address = 0, command = 0;
    std::vector<std::uint8_t> ticks;
};

std::vector<Press> labelledPresses(const fs::path& file) {
    std::vector<Press> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("protocol") || !j["protocol"].is_string()) continue;
        Press p;
        p.label = j["protocol"].get<std::string>();
        p.key = j.value("key", "");
        p.address = j.value("address", 0u);
        p.command = j.value("command", 0u);
        p.ticks = j["ticks"].get<std::vector<std::uint8_t>>();
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

// Each remote's labelled presses go through protocol detection in file order,
// one press per key, as a person teaching the remote would press them. A
// frame may stay without coding only until the first frame with one (a
// pulse-distance remote's first frame is read bit-serially); every frame with
// a coding must be taken for the labelled protocol, the keys must give
// distinct codes, and a remote with six presses or more must be detected.
TEST(ProtocolCorpus, LabelledRemotesAreDetectedWithOneCodePerKey) {
    const fs::path dir = corpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << "no corpus at " << dir;

    int presses = 0, remotes = 0, detected = 0, undecodable = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".jsonl") continue;
        const std::vector<Press> labelled = labelledPresses(entry.path());
        if (labelled.empty()) continue;
        std::set<std::string> labels;
        for (const auto& p : labelled) labels.insert(p.label);
        if (labels.size() > 1) continue;  // a remote that mixes protocols cannot be taught as one
        auto names = kLabelNames.find(*labels.begin());
        ASSERT_NE(names, kLabelNames.end()) << "unmapped label " << *labels.begin();
        ++remotes;

        AnalysisState s;
        ASSERT_TRUE(readProtocolDefinitions(s, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
        DetectionStream stream(s);
        bool coded = false;
        std::map<std::pair<int, std::uint64_t>, T6ByteArray> codeOfKey;
        std::map<std::pair<int, T6ByteArray>, std::string> keyOfCode;
        for (const Press& p : labelled) {
            ++presses;
            const std::string where = entry.path().filename().string() + " key " + p.key;
            FrameReport r = stream.feed(p.ticks);
            // A 20-bit Sony code with many 1 bits leaves less than 255 ticks
            // before its repeat, so the capture holds several frames; the
            // analysis reads the first. Every press must decode.
            if (!r.decoded) {
                ADD_FAILURE() << where << " not decoded";
                ++undecodable;
                continue;
            }
            const int coding = r.entry.Coding;
            if (isUnlistedCoding(s, r.entry.Coding)) {
                EXPECT_FALSE(coded) << where << " lost its coding";
                continue;
            }
            coded = true;
            EXPECT_TRUE(names->second.count(r.codingName))
                << where << " (" << p.label << ") taken for '" << r.codingName << "'";
            auto [k, newKey] = codeOfKey.emplace(std::make_pair(coding, std::uint64_t(p.address) << 32 | p.command),
                                                 r.entry.Code);
            EXPECT_TRUE(newKey || k->second == r.entry.Code) << where << ": one key, two codes";
            if (newKey) {
                auto [other, newCode] = keyOfCode.emplace(std::make_pair(coding, r.entry.Code), p.key);
                EXPECT_TRUE(newCode) << where << " has the code of key " << other->second;
            }
        }
        if (labelled.size() >= 6) {
            EXPECT_TRUE(stream.stored().has_value()) << entry.path().filename() << " not detected";
            if (stream.stored()) {
                ++detected;
                EXPECT_TRUE(names->second.count(stream.storedName()))
                    << entry.path().filename() << " detected as " << stream.storedName();
            }
        }
    }
    EXPECT_GT(presses, 500) << "the corpus holds 580 labelled presses";
    std::printf("[ corpus   ] %d labelled presses of %d single-protocol remotes (%d not decoded), "
                "%d remotes detected\n",
                presses, remotes, undecodable, detected);
}
