/*
 * Tests reading recorded captures from text. parseCaptureText drops blank and comment lines but
 * keeps each kept line's number in the file. parseCaptureLine accepts either separated numbers or
 * a JSON object with a "ticks" array. A bad line comes back with an error and no ticks rather than
 * throwing, and readCaptureFile reports a missing file the same way.
 */
#include <gtest/gtest.h>

#include "analysis/CaptureFile.h"

using namespace rivo::analysis;
using Ticks = std::vector<std::uint8_t>;

TEST(CaptureFile, CommasBlanksAndComments) {
    auto lines = parseCaptureText(
        "# header comment\n"
        "\n"
        "10, 20,30\t40  # trailing comment\n"
        "  255 0 7\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[0].ticks, (Ticks{10, 20, 30, 40}));
    EXPECT_EQ(lines[1].lineNumber, 4);
    EXPECT_EQ(lines[1].ticks, (Ticks{255, 0, 7}));
}

TEST(CaptureFile, CorpusJsonLineTakesTheTicks) {
    auto line = parseCaptureLine(
        R"({"remote": "x.ir", "key": "Down", "bits": null, "ticks": [58, 12, 31]})", 1);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->error, "");
    EXPECT_EQ(line->ticks, (Ticks{58, 12, 31}));
}

struct BadLine {
    const char* text;
};
class MalformedCaptureLine : public ::testing::TestWithParam<BadLine> {};

// Even a bad line yields a result, carrying the line number it was given, here 7.
TEST_P(MalformedCaptureLine, IsReportedNotThrown) {
    auto line = parseCaptureLine(GetParam().text, 7);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->error.empty());
    EXPECT_TRUE(line->ticks.empty());
    EXPECT_EQ(line->lineNumber, 7);
}

// Covered: values past a byte or negative, non-numbers, overflow, JSON with bad, missing, empty or
// fractional ticks, broken JSON, and separators alone.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedCaptureLine,
                         ::testing::Values(BadLine{"10, 256"}, BadLine{"10, -1"}, BadLine{"1x, 2"},
                                           BadLine{"99999999999999999999"}, BadLine{"{\"ticks\": [1, 300]}"},
                                           BadLine{"{\"ticks\": \"1,2\"}"}, BadLine{"{\"key\": 1}"},
                                           BadLine{"{broken"}, BadLine{"{\"ticks\": []}"},
                                           BadLine{"{\"ticks\": [1.5]}"}, BadLine{", ,"}));

// 255 lengths are refused and 254 are accepted, so 254 is the most one line may hold.
TEST(CaptureFile, MoreThanTheDeviceCanAnnounceIsRefused) {
    std::string text;
    for (int i = 0; i < 255; ++i) text += "10 ";
    auto line = parseCaptureLine(text, 1);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->error.empty());
    // Dropping the first "10 " leaves 254 lengths.
    text = text.substr(3);  // 254 lengths
    EXPECT_EQ(parseCaptureLine(text, 1)->ticks.size(), 254u);
}

TEST(CaptureFile, MissingFileIsAnError) {
    auto r = readCaptureFile("/nonexistent/captures.txt");
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.lines.empty());
}
