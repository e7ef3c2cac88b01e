/*
 * Runs the built terminal program's "analyze" command through the shell and checks what it prints
 * and which exit code it returns. runCli collects standard output into a CliRun, and jsonLines
 * turns the --json output into one parsed object per line, the last one being the summary; readAll
 * reads back the stderr file a run was pointed at. The later tests write signal pictures with
 * --svg and check them through xmllint: svgSummaries counts shapes in many files with one process,
 * and xpath pulls out single texts. Tests share only the fixed test-data paths, and each makes its
 * own TempDir when it needs files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SimProcess.h"

namespace {

// Result of one child run; status stays -1 when popen fails or the child did not exit normally, so
// tests expecting 0, 1 or 2 fail then.
struct CliRun {
    int status = -1;
    std::string out;
};

// Runs the terminal program with the arguments (already quoted) and
// collects its standard output; standard error goes to the given file.
CliRun runCli(const std::string& args, const std::string& errFile = "/dev/null") {
    // The program path and the stderr file are wrapped in single quotes so paths with spaces
    // survive the shell; args must arrive already quoted, as every test passes them in '...'.
    std::string cmd = std::string("'") + RIVO_CLI_PATH + "' " + args + " 2>'" + errFile + "'";
    CliRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // The last line may lack a newline; it is then taken up to the end of the text.
        if (eol == std::string::npos) eol = text.size();
        // Empty lines, such as after a trailing newline, are skipped; a line that is not JSON
        // makes parse throw, which fails the test.
        if (eol > pos) lines.push_back(nlohmann::json::parse(text.substr(pos, eol - pos)));
        pos = eol + 1;
    }
    return lines;
}

const std::string kDefs = std::string(RIVO_TESTDATA_DIR) + "/analysis_protocols.def";
const std::string kCaptures = std::string(RIVO_TESTDATA_DIR) + "/analysis_captures.txt";

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    // A missing file gives an empty string, which the tests read as "no message".
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(CliAnalyze, JsonLinesPerFrameAndTheStoredProtocol) {
    CliRun r = runCli("analyze --json --definitions '" + kDefs + "' '" + kCaptures + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 9u) << r.out;  // 8 frames + summary

    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(lines[0]["decoded"], true);
    EXPECT_EQ(lines[0]["modulation"], 2);
    EXPECT_EQ(lines[0]["modulation_name"], "Pulse Width Modulation");
    EXPECT_EQ(lines[0]["coding"], 4);
    EXPECT_EQ(lines[0]["coding_name"], "Sony SIRC 12");
    EXPECT_EQ(lines[0]["bits"], 12);
    EXPECT_EQ(lines[0]["code"], "100800000000");  // command 1, device 1: last bit received is bit 0

    EXPECT_EQ(lines[2]["frame"], 3);
    EXPECT_EQ(lines[2]["decoded"], false);
    EXPECT_TRUE(lines[2]["code"].is_null());

    std::vector<std::string> codes;
    for (int i = 0; i < 8; ++i) {
        if (i == 2) continue;
        EXPECT_EQ(lines[i]["coding"], 4) << i;
        codes.push_back(lines[i]["code"]);
    }
    std::sort(codes.begin(), codes.end());
    // After sorting, std::unique returns end only when no two neighbours are equal, so the seven
    // decoded frames must give seven distinct codes.
    EXPECT_EQ(std::unique(codes.begin(), codes.end()), codes.end()) << "every key gives its own code";

    // The sixth decoded frame (line 7 of the list) completes detection.
    EXPECT_EQ(lines[6]["success"], true);
    // Frame 3 failed, so index 6 (frame 7) is the sixth decoded frame; success must turn true
    // exactly there and not one frame earlier.
    EXPECT_EQ(lines[5]["success"], false);

    const auto& sum = lines.back();
    EXPECT_EQ(sum["summary"], true);
    EXPECT_EQ(sum["stored"], true);
    EXPECT_EQ(sum["name"], "Sony SIRC 12");
    EXPECT_EQ(sum["Modulation"], 2);
    EXPECT_EQ(sum["Coding"], 4);
    EXPECT_EQ(sum["Bits"], 12);
    EXPECT_EQ(sum["Header"]["Pulse"], 57);
    EXPECT_EQ(sum["Zero"]["Pulse"], 14);
    EXPECT_EQ(sum["One"]["Pulse"], 28);
    // The stored code is the code of the frame that completed detection.
    EXPECT_EQ(sum["Code"], lines[6]["code"]);
    EXPECT_EQ(sum["Mask"], "7F0000000000");
    EXPECT_EQ(sum["Mode"], 255);
}

TEST(CliAnalyze, TextOutputNamesTheProtocol) {
    CliRun r = runCli("analyze --definitions '" + kDefs + "' '" + kCaptures + "'");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("nicht dekodierbar"), std::string::npos);
    EXPECT_NE(r.out.find("Erkanntes Protokoll: Sony SIRC 12"), std::string::npos);
    EXPECT_NE(r.out.find("Code 100800000000"), std::string::npos);
}

TEST(CliAnalyze, MalformedLinesAreReportedAndSkipped) {
    rivo::test::TempDir dir;
    const std::string file = dir.file("caps.txt");
    std::ofstream(file) << "57,14,28\n1,2,x\n300\n";
    const std::string err = dir.file("err.txt");
    CliRun r = runCli("analyze --json --definitions '" + kDefs + "' '" + file + "'", err);
    EXPECT_EQ(r.status, 1);
    auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(lines[1]["summary"], true);
    EXPECT_EQ(lines[1]["stored"], false);
    std::string errors = readAll(err);
    EXPECT_NE(errors.find("caps.txt:2:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("caps.txt:3:"), std::string::npos) << errors;
}

TEST(CliAnalyze, MissingFilesFailWithAMessage) {
    rivo::test::TempDir dir;
    const std::string err = dir.file("err.txt");
    EXPECT_EQ(runCli("analyze --definitions '" + dir.file("none.def") + "' '" + kCaptures + "'", err).status, 2);
    EXPECT_FALSE(readAll(err).empty());
    // This run redirects into the same err.txt with 2>, which truncates it, so the search below
    // sees only this run's message.
    EXPECT_EQ(runCli("analyze --definitions '" + kDefs + "' '" + dir.file("none.txt") + "'", err).status, 2);
    EXPECT_NE(readAll(err).find("none.txt"), std::string::npos);
}

// --- Signal pictures and the annotated analysis -------------------------------

namespace {

// An XPath expression over an SVG file through xmllint, which also proves
// the file is well-formed XML (it refuses anything else).
CliRun xpath(const std::string& file, const std::string& expression) {
    CliRun r;
    // stderr is merged into the output so a parse error shows in out; the expression sits in
    // double quotes, so it may hold single quotes but no double ones.
    std::string cmd = "xmllint --noout --xpath \"" + expression + "\" '" + file + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// local-name() matches rect elements whatever namespace the SVG declares, which a plain //rect
// would miss in a namespaced document.
std::string svgOf(const std::string& kind) { return "//*[local-name()='rect'][@class='" + kind + "']"; }

// Per SVG file its marks, its spaces and its frame text ("3|4|text"), from one
// xmllint run over all of them: a run per file and figure made this test
// thousands of processes.
std::vector<std::string> svgSummaries(const std::vector<std::string>& files) {
    // Per file the result reads e.g. "12|13|Bits 1010…": mark count, space count, then the frame
    // text.
    std::string expression = "concat(count(" + svgOf("mark") + "), '|', count(" + svgOf("space") +
                             "), '|', string(//*[local-name()='text'][@class='frame']))";
    std::string cmd = "xmllint --noout --xpath \"" + expression + "\"";
    for (const auto& f : files) cmd += " '" + f + "'";
    CliRun r;
    FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return {};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // A non-zero exit, such as one file that is not well-formed, gives an empty list, which the
    // caller's size check then reports.
    if (::pclose(p) != 0) return {};
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Each file is expected as one newline-terminated line; text after the last newline is
    // dropped.
    for (std::size_t eol; (eol = r.out.find('\n', pos)) != std::string::npos; pos = eol + 1)
        lines.push_back(r.out.substr(pos, eol - pos));
    return lines;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(RIVO_CORPUS_DIR))
        if (e.is_regular_file() && e.path().extension() == ".jsonl") files.push_back(e.path().string());
    // Sorted so the run order and failure messages do not depend on directory order.
    std::sort(files.begin(), files.end());
    return files;
}

// Frames are numbered from 1.
std::string numbered(const std::string& dir, int frame) { return dir + "/signal-" + std::to_string(frame) + ".svg"; }

}  // namespace

// Every recorded capture of the corpus: one well-formed SVG each, with one
// mark shape per stored pulse and the bits the analysis listed as text.
TEST(CliAnalyze, SvgOfEveryCorpusCaptureHasItsMarksAndBits) {
    const auto files = corpusFiles();
    ASSERT_GT(files.size(), 10u);
    int checked = 0, withBits = 0;
    for (const auto& file : files) {
        rivo::test::TempDir dir;
        CliRun r = runCli("analyze --json --explain --svg '" + dir.path() + "/signal.svg' '" + file + "'");
        // Both 0 and 1 are accepted, since a capture may contain frames that do not decode.
        ASSERT_LE(r.status, 1) << file;
        auto lines = jsonLines(r.out);
        ASSERT_GE(lines.size(), 2u) << file;
        // The last JSON line is the summary, so every line before it is a frame.
        const int frames = static_cast<int>(lines.size()) - 1;
        std::vector<std::string> svgs;
        for (int i = 0; i < frames; ++i) {
            // With one frame the SVG goes to the given path; with more, each frame gets
            // signal-N.svg beside it, e.g. three frames give signal-1.svg to signal-3.svg.
            svgs.push_back(frames == 1 ? dir.path() + "/signal.svg" : numbered(dir.path(), i + 1));
            ASSERT_TRUE(std::filesystem::exists(svgs.back())) << svgs.back();
        }
        const auto summaries = svgSummaries(svgs);
        ASSERT_EQ(summaries.size(), svgs.size()) << file << ": an SVG is not well-formed";
        for (int i = 0; i < frames; ++i) {
            const auto& explain = lines[static_cast<std::size_t>(i)]["explain"];
            const std::string& svg = svgs[static_cast<std::size_t>(i)];
            int marks = 0, spaces = 0;
            std::string bits;
            for (const auto& d : explain["durations"]) {
                (d["kind"] == "mark" ? marks : spaces)++;
                bits += d["bits"].get<std::string>();
            }
            const std::string& summary = summaries[static_cast<std::size_t>(i)];
            const auto bar = summary.find('|'), bar2 = summary.find('|', bar + 1);
            ASSERT_NE(bar2, std::string::npos) << svg << ": " << summary;
            EXPECT_EQ(std::stoi(summary.substr(0, bar)), marks) << svg;
            EXPECT_EQ(std::stoi(summary.substr(bar + 1, bar2 - bar - 1)), spaces) << svg;
            CliRun shown = xpath(svg, "//*[local-name()='text'][@class='bits']/text()");
            std::string shownBits;
            // Only 0 and 1 are kept, so spacing or line breaks between the bit texts in the SVG do
            // not matter.
            for (char c : shown.out)
                if (c == '0' || c == '1') shownBits += c;
            EXPECT_EQ(shownBits, bits) << svg;
            if (explain["decoded"] == true && !explain["bits"].get<std::string>().empty()) {
                // Searching from the second bar keeps the match inside the frame text.
                EXPECT_NE(summary.find("Bits " + explain["bits"].get<std::string>(), bar2), std::string::npos) << svg;
                ++withBits;
            }
            ++checked;
        }
    }
    std::printf("[ svg      ] %d captures, %d with decoded bits\n", checked, withBits);
    // More than half the frames must carry decoded bits; with integer division, 21 frames need at
    // least 11.
    EXPECT_GT(withBits, checked / 2);
}

TEST(CliAnalyze, ExplainShowsEachLengthAndTheFailure) {
    rivo::test::TempDir dir;
    const std::string file = dir.path() + "/captures.txt";
    {
        // An NEC frame and one with a pulse of three times the others: as
        // NEC but for that pulse, no modulation fits it.
        std::vector<int> nec = {213, 106};
        // After the 213,106 header come 32 pairs: 13 ticks, then 40 ticks when i % 4 == 1 and 13
        // otherwise; a closing 13 ends the frame.
        for (int i = 0; i < 32; ++i) nec.insert(nec.end(), {13, i % 4 == 1 ? 40 : 13});
        nec.push_back(13);
        std::vector<int> damaged = nec;
        // Index 6 is the first value of the third pair (0–1 header, 2–3 and 4–5 the first two
        // pairs); 39 is three times 13, which the explanation must report as "Position 6, 39
        // Ticks".
        damaged[6] = 39;
        std::ofstream out(file);
        for (const auto* t : {&nec, &damaged}) {
            // Values are written comma-separated with one frame per line, the form of the capture
            // file.
            for (std::size_t i = 0; i < t->size(); ++i) out << (i ? "," : "") << (*t)[i];
            out << "\n";
        }
    }
    CliRun r = runCli("analyze --explain --definitions '" + kDefs + "' '" + file + "'");
    EXPECT_LE(r.status, 1);
    EXPECT_NE(r.out.find("Pos  Art"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Header"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Fehler: Modulation nicht erkannt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Position 6, 39 Ticks"), std::string::npos) << r.out;
}

TEST(CliAnalyze, SvgThatCannotBeWrittenIsAnError) {
    // The folder does not exist, so the SVG cannot be written, and the run must exit with 2 rather
    // than succeed with the analysis alone.
    CliRun r = runCli("analyze --svg /nonexistent-folder/x.svg --definitions '" + kDefs + "' '" + kCaptures + "'");
    EXPECT_EQ(r.status, 2);
}
