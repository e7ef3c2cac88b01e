// Real lircd.conf files from elsewhere (Debian's lirc-compat-remotes): each
// loads or is refused with a message, and for every remote in them the keys
// the terminal shows are the keys lircd serves, in order and with as many
// codes; where the whole code fits the receiver's 48 bits, the values agree
// as numbers too. One lircd per file; one test case per file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "Lircd.h"
#include "lirc/LircDocument.h"
#include "util/Text.h"

using namespace rivo;
using rivo::test::Lircd;
using rivo::test::TempDir;

namespace {

std::string commandOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Every lircd.conf the package installs.
std::vector<std::string> packageFiles() {
    std::vector<std::string> files;
    for (auto& line : util::Explode(commandOutput("dpkg -L lirc-compat-remotes 2>/dev/null"), "\n")) {
        std::string path = util::trim(line);
        if (path.find("/lircd.conf") != std::string::npos && std::filesystem::is_regular_file(path))
            files.push_back(path);
    }
    return files;
}

// A key as a listing shows it: its name and how many codes it has.
struct Key {
    std::string name;
    std::size_t codes;
    bool operator==(const Key&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Key& k) { return o << k.name << "×" << k.codes; }

// irsend LIST REMOTE "": one line "%016llx NAME" per code; a key's codes
// are counted under its first appearance.
struct Listing {
    std::vector<Key> keys;
    std::map<std::string, std::vector<std::uint64_t>> values;
};
Listing parseListing(const std::string& text) {
    Listing l;
    for (auto& raw : util::Explode(text, "\n")) {
        std::string line = util::trim(raw);
        auto blank = line.find(' ');
        if (line.empty() || blank == std::string::npos) continue;
        std::string name = util::trim(line.substr(blank + 1));
        auto& v = l.values[name];
        if (v.empty()) l.keys.push_back({name, 0});
        v.push_back(std::stoull(line.substr(0, blank), nullptr, 16));
        for (auto& k : l.keys)
            if (k.name == name) ++k.codes;
    }
    return l;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (auto& l : util::Explode(text, "\n"))
        if (!util::trim(l).empty()) out.push_back(util::trim(l));
    return out;
}

std::uint64_t codeValue(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

// The keys the reader's message names as cut to the receiver's 48 bits.
std::vector<std::string> cutKeys(const std::string& err) {
    std::vector<std::string> keys;
    auto at = err.find("nur die letzten 48 Bit:");
    if (at == std::string::npos) return keys;
    for (auto& l : util::Explode(err.substr(at), "\n"))
        if (l.rfind("  ", 0) == 0) keys.push_back(util::trim(l));
        else if (!keys.empty()) break;
    return keys;
}

// Compares one remote as the terminal shows it with lircd's listing.
void compareRemote(const std::string& file, const std::string& remote, const Lircd& lircd) {
    SCOPED_TRACE("remote " + remote);
    auto r = test::runCli({"lirc", "show", file, "--remote", remote, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    Listing served = parseListing(lircd.list(remote));
    ASSERT_FALSE(served.keys.empty()) << lircd.log();

    // A line with the zero code is a key without a code here, as the
    // program writes it back.
    std::vector<Key> shown;
    for (const auto& k : j["keys"]) shown.push_back({k["name"], std::max<std::size_t>(1, k["codes"].size())});
    // A code cut to its low 48 bits may leave zero there, which is no code;
    // the message names those keys.
    auto cut = cutKeys(r.err);
    auto isCut = [&](const std::string& key) { return std::find(cut.begin(), cut.end(), key) != cut.end(); };
    EXPECT_EQ(shown.size(), served.keys.size());
    for (std::size_t i = 0; i < std::min(shown.size(), served.keys.size()); ++i)
        if (!(shown[i] == served.keys[i]) &&
            !(shown[i].name == served.keys[i].name && shown[i].codes < served.keys[i].codes && isCut(shown[i].name))) {
            ADD_FAILURE() << "key " << i << ": shown " << shown[i] << ", lircd " << served.keys[i];
            break;
        }

    int bits = j["layout"]["bits"], pre = j["layout"]["pre_data_bits"], post = j["layout"]["post_data_bits"];
    // The whole number fits the receiver's code, or it is the receiver's
    // own layout (48 bits after its 16 bits of pre-data).
    bool receiverLayout = bits == 48 && post == 0 && pre == 16;
    if (bits + pre + post > 48 && !receiverLayout) return;
    std::uint64_t mask = bits >= 64 ? ~0ULL : (1ULL << bits) - 1;
    for (const auto& k : j["keys"]) {
        const auto& values = served.values[k["name"].get<std::string>()];
        std::size_t i = 0;
        for (const auto& c : k["codes"]) {
            ASSERT_LT(i, values.size());
            EXPECT_EQ((codeValue(c) >> post) & mask, values[i]) << k["name"] << " " << c;
            ++i;
        }
    }
}

void checkFile(const std::string& file) {
    TempDir dir;
    auto all = test::runCli({"lirc", "show", file, "--json"});
    if (all.exitCode != 0) {
        // Refused: with a message, not a crash.
        EXPECT_EQ(all.exitCode, 12) << all.err;
        EXPECT_FALSE(util::trim(all.err).empty());
        return;
    }
    auto j = nlohmann::json::parse(all.out);
    std::vector<std::string> remotes = j["remotes"];
    ASSERT_FALSE(remotes.empty());

    Lircd lircd(dir, "real", file);
    ASSERT_TRUE(lircd.running()) << lircd.log();
    auto served = lines(lircd.list(""));
    std::vector<std::string> unique;
    for (const auto& n : remotes)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
    std::vector<std::string> a = unique, b = served;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    EXPECT_EQ(a, b) << lircd.log();
    // Of remotes with the same name, lircd and --remote both take the first.
    for (const auto& name : unique) compareRemote(file, name, lircd);
}

class RealRemoteFile : public ::testing::TestWithParam<std::string> {};

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string rel = std::filesystem::path(info.param).lexically_relative("/usr/share/lirc/remotes").string();
    std::string out;
    for (char c : rel) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out + "_" + std::to_string(info.index);
}

}  // namespace

TEST(LircRealRemotes, PackageHoldsTheFiles) { EXPECT_GE(packageFiles().size(), 60u); }

// The receiver's two layouts side by side, with tokens written every way
// lircd reads them: short, zero-padded beyond the width, upper-case X,
// decimal and octal.
TEST(LircRealRemotes, ReceiverLayoutsAgreeAsNumbers) {
    std::string file = std::string(RIVO_TESTDATA_DIR) + "/lirc/receiver_layouts.conf";
    auto r = test::runCli({"lirc", "show", file, "--remote", "irman", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["remotes"], (std::vector<std::string>{"irman", "uirt2"}));
    EXPECT_EQ(j["keys"][0]["codes"], (std::vector<std::string>{"03B800000000"}));
    checkFile(file);
}

TEST_P(RealRemoteFile, LoadsOrIsRefusedAndServesTheSameKeysAsLircd) { checkFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(LircCompatRemotes, RealRemoteFile, ::testing::ValuesIn(packageFiles()), caseName);
