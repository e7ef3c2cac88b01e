// Learning real remotes must not unlearn what the analysis read before:
// every labelled press of the development corpus that decoded to a protocol
// (tests/data/corpus_labelled_decodes.tsv, recorded before) decodes to the
// same modulation, the same protocol name and the same code, as the first
// frame of a teach-in with the program's definitions. Presses that decoded
// without a definition, or not at all, may now do better.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/CodingMatch.h"
#include "analysis/Definitions.h"
#include "analysis/DetectionStream.h"
#include "util/Text.h"

using namespace rivo::analysis;
namespace fs = std::filesystem;

namespace {

fs::path corpusDir() {
    if (const char* env = std::getenv("RIVO_CORPUS_DIR"); env && *env) return env;
    return RIVO_CORPUS_DIR;
}

struct Expected {
    std::string file, key, modulation, protocol, code;
};

std::vector<Expected> expectedDecodes() {
    std::vector<Expected> rows;
    std::ifstream in(RIVO_TESTDATA_DIR "/corpus_labelled_decodes.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Expected e;
        std::getline(fields, e.file, '\t');
        std::getline(fields, e.key, '\t');
        std::getline(fields, e.modulation, '\t');
        std::getline(fields, e.protocol, '\t');
        std::getline(fields, e.code, '\t');
        rows.push_back(e);
    }
    return rows;
}

}  // namespace

TEST(CorpusDecodes, LabelledPressesKeepTheirProtocolAndCode) {
    const fs::path dir = corpusDir();
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir << " (set RIVO_CORPUS_DIR)";
    const auto rows = expectedDecodes();
    ASSERT_GT(rows.size(), 500u) << "table of the labelled presses not found";

    AnalysisState defs;
    ASSERT_TRUE(readProtocolDefinitions(defs, std::string(RIVO_SOURCE_DATA_DIR) + "/protocols.def").ok());
    std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> presses;  // file -> key -> ticks
    int compared = 0;
    for (const Expected& e : rows) {
        if (e.protocol == "-" || e.protocol == "unlisted") continue;
        auto& keys = presses[e.file];
        if (keys.empty()) {
            std::ifstream in(dir / e.file);
            std::string line;
            while (std::getline(in, line)) {
                const auto j = nlohmann::json::parse(line);
                keys.emplace(j.value("key", ""), j["ticks"].get<std::vector<std::uint8_t>>());
            }
        }
        const auto ticks = keys.find(e.key);
        ASSERT_NE(ticks, keys.end()) << e.file << " has no key " << e.key;
        SCOPED_TRACE(e.file + " / " + e.key);

        AnalysisState s;
        s.Codings = defs.Codings;
        DetectionCounters c;
        startProtocolDetection(s, c);
        storeCapture(s, ticks->second);
        ASSERT_TRUE(analyseCapture(s));
        const TProtocol& p = s.Protocols[static_cast<std::size_t>(s.ProtocolIndex)];
        EXPECT_EQ(std::to_string(p.Modulation), e.modulation);
        EXPECT_FALSE(isUnlistedCoding(s, p.Coding));
        EXPECT_EQ(codingName(s, p.Coding), e.protocol);
        EXPECT_EQ(rivo::util::codeText(p.Code), e.code);
        ++compared;
    }
    EXPECT_GT(compared, 500);
}
