// The commands' options: counts and rates are plain decimal numbers within their stated limits,
// and every command refuses a bad value with an error that names the option and its limits.
#include "app/CommandLine.h"
#include "app/Sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using app::Options;
using app::SimOptions;

namespace {

// Checks ParseCount in three parts: accepted texts, refused texts, and a narrower range whose two
// ends are each missed by one.
TEST(CommandLine, CountsAreDecimalDigitsWithinTheirLimits) {
    // Starting from -7, which is none of the expected values, shows that the first success really
    // wrote its result.
    long out = -7;
    for (const auto& [text, expected] : std::vector<std::pair<std::string, long>>{
             {"0", 0}, {"10", 10}, {"007", 7}, {"4294967295", 4294967295}}) {
        EXPECT_TRUE(app::ParseCount(text, 0, app::kMaxSeed, out)) << text;
        EXPECT_EQ(out, expected) << text;
    }
    // Set back to -7 once and not touched again, so the last check covers all the refusals
    // between.
    out = -7;
    // 4294967296 is one above the limit, and the 26-digit number does not fit in 64 bits, so it
    // has to be refused rather than wrapped into range. 1e3 and 1.0 are whole in value but are not
    // written as digits alone.
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "0x1", "1e3", "1.0", "1e300", "inf", "nan", "abc",
                             "4294967296", "99999999999999999999999999"}) {
        EXPECT_FALSE(app::ParseCount(text, 0, app::kMaxSeed, out)) << text;
    }
    // With limits 1 to 10, 0 and 11 are well-formed and fail on range alone.
    EXPECT_FALSE(app::ParseCount("0", 1, 10, out));
    EXPECT_FALSE(app::ParseCount("11", 1, 10, out));
    EXPECT_EQ(out, -7); // a refused value leaves the output alone
}

// Same plan as for counts, with a fraction allowed.
TEST(CommandLine, RatesAreDecimalNumbersWithinTheirLimits) {
    double out = -7;
    // Both ends of the range, 1 and 1000, are accepted, and 1000.0 shows that a fraction of zero
    // does not push the value over.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, double>>{
             {"1", 1}, {"60", 60}, {"59.94", 59.94}, {"1000", 1000}, {"1000.0", 1000}}) {
        EXPECT_TRUE(app::ParseRate(text, app::kMinFramesPerSecond, app::kMaxFramesPerSecond, out)) << text;
        EXPECT_DOUBLE_EQ(out, expected) << text;
    }
    out = -7;
    // 0.999 and 1000.5 lie just outside the range. 1e3 would be exactly 1000 and "60." would be
    // 60, so those two are refused for their form and not their size. A decimal comma is refused
    // as well.
    for (const char* text : {"", "0", "0.001", "0.999", "1000.5", "1e9", "1e3", "1e300", " 60", "60 ", "+60",
                             "-60", "0x10", "inf", "nan", "60.", ".5", "6,0", "1.2.3"}) {
        EXPECT_FALSE(app::ParseRate(text, app::kMinFramesPerSecond, app::kMaxFramesPerSecond, out)) << text;
    }
    EXPECT_EQ(out, -7);
}

// One row of a refusal table: the arguments as they would follow the program name, and a text the
// error has to contain.
struct BadOptions {
    std::vector<std::string> args;
    /// What the error must say: the option and its limits.
    std::string error;
};

/// Each case refused by parse(args, options, error), with its error.
template <class OptionsType, size_t N, class Parse>
void ExpectRefused(const BadOptions (&cases)[N], Parse parse) {
    // The array is taken by reference so that N is deduced from the table, and a new row needs no
    // count changed.
    for (const BadOptions& c : cases) {
        std::string args;
        for (const std::string& a : c.args) {
            // The quotes make blanks visible in a failure message: the arguments --levels and " 1"
            // print as '--levels' ' 1'.
            args += "'" + a + "' ";
        }
        SCOPED_TRACE(args);
        // Options and error are new for each case, so nothing set by one row can reach the next.
        OptionsType o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error));
        // A substring match, so the parser may add words around the expected text without breaking
        // the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(CommandLine, TheSimRefusesBadOptionsWithTheirLimits) {
    // In the first row --frames 10 is valid, so the refusal has to come from --levels. The last
    // rows cover an option at the end without its value, --level not being taken as short for
    // --levels, and a word without dashes.
    const BadOptions cases[] = {
        {{"--levels", "100000000", "--frames", "10"}, "--levels needs a whole number from 1 to 10000"},
        {{"--levels", "1e300"}, "--levels needs a whole number from 1 to 10000"},
        {{"--levels", "0x1"}, "--levels needs a whole number from 1 to 10000"},
        {{"--levels", " 1"}, "--levels needs a whole number from 1 to 10000"},
        {{"--levels", "0"}, "--levels needs a whole number from 1 to 10000"},
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 10000000"},
        {{"--frames", "1e300"}, "--frames needs a whole number from 1 to 10000000"},
        {{"--frames", "10000001"}, "--frames needs a whole number from 1 to 10000000"},
        {{"--frames-per-second", "1e9"}, "--frames-per-second needs a number from 1 to 1000"},
        {{"--frames-per-second", "0.001"}, "--frames-per-second needs a number from 1 to 1000"},
        {{"--frames-per-second", "nan"}, "--frames-per-second needs a number from 1 to 1000"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--bot", "lazy"}, "unknown bot 'lazy'"},
        {{"--levels"}, "--levels needs a value"},
        {{"--level", "1"}, "unknown option --level"},
        {{"levels"}, "unknown option levels"},
    };
    ExpectRefused<SimOptions>(cases, app::ParseSimOptions);

    SimOptions o;
    std::string error;
    // The largest allowed levels, frames and seed are accepted together, which shows the limits
    // are inclusive: 10000000 frames pass here while 10000001 is refused above.
    ASSERT_TRUE(app::ParseSimOptions({"--levels", "10000", "--frames", "10000000", "--frames-per-second",
                                      "59.94", "--seed", "4294967295", "--bot", "hold"},
                                     o, error))
        << error;
    EXPECT_EQ(o.levels, 10000);
    EXPECT_EQ(o.frames, 10000000);
    EXPECT_DOUBLE_EQ(o.framesPerSecond, 59.94);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.bot, "hold");
}

TEST(CommandLine, PlayAndScreenshotRefuseBadOptionsWithTheirLimits) {
    // The command word comes first in each row. The frame limit is 1000000000 here against
    // 10000000 for the sim, and --level, unknown to the sim, is an option with its own range.
    const BadOptions cases[] = {
        {{"screenshot", "--frames", "0x5"}, "--frames needs a whole number from 1 to 1000000000"},
        {{"screenshot", "--frames", "0"}, "--frames needs a whole number from 1 to 1000000000"},
        {{"play", "--frames", "1e300"}, "--frames needs a whole number from 1 to 1000000000"},
        {{"screenshot", "--frames-per-second", "0.001"}, "--frames-per-second needs a number from 1 to 1000"},
        {{"screenshot", "--frames-per-second", "1e9"}, "--frames-per-second needs a number from 1 to 1000"},
        {{"screenshot", "--level", "-1"}, "--level needs a whole number from 0 to 1000000"},
        {{"screenshot", "--level", " 2"}, "--level needs a whole number from 0 to 1000000"},
        {{"screenshot", "--width", "15"}, "--width needs a whole number from 16 to 8192"},
        {{"screenshot", "--height", "8193"}, "--height needs a whole number from 16 to 8192"},
        {{"screenshot", "--height", "1e3"}, "--height needs a whole number from 16 to 8192"},
        {{"play", "--seed", "0x10"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"screenshot", "--out"}, "--out needs a value"},
        {{"play", "--windowed"}, "unknown option --windowed"},
    };
    ExpectRefused<Options>(cases, app::ParseOptions);

    Options o;
    std::string error;
    // Width 16 and height 8192 sit on the two ends of the size range, next to the refused 15 and
    // 8193 above. Frames are at their upper limit too.
    ASSERT_TRUE(app::ParseOptions({"screenshot", "--level", "3", "--frames", "1000000000", "--width", "16",
                                   "--height", "8192", "--frames-per-second", "30", "--out", "x.png"},
                                  o, error))
        << error;
    EXPECT_EQ(o.command, "screenshot");
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.frames, 1000000000);
    EXPECT_EQ(o.width, 16);
    EXPECT_EQ(o.height, 8192);
    EXPECT_DOUBLE_EQ(o.framesPerSecond, 30);
    EXPECT_EQ(o.out, "x.png");
}

} // namespace
