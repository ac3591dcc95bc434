// What the holdrun commands share: counts and rates read from the command line within stated
// limits, and the options of the play, screenshot and check commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The whole text as a count: decimal digits only (no sign, spaces, "0x" or exponent), from low
/// to high.
bool ParseCount(std::string_view text, long low, long high, long& out);
/// The whole text as a rate: decimal digits with an optional fraction ("60", "59.94"; no sign,
/// spaces or exponent), from low to high.
bool ParseRate(std::string_view text, double low, double high, double& out);

/// ParseCount for the option's value; false with error naming the option and its limits.
bool ReadCount(const std::string& option, std::string_view text, long low, long high, long& out,
               std::string& error);
/// ParseRate for the option's value; false with error naming the option and its limits.
bool ReadRate(const std::string& option, std::string_view text, double low, double high, double& out,
              std::string& error);

/// --seed's value: a count from 0 to kMaxSeed.
bool ReadSeed(const std::string& option, std::string_view text, uint32_t& out, std::string& error);
/// --frames-per-second's value: a rate from kMinFramesPerSecond to kMaxFramesPerSecond.
bool ReadFramesPerSecond(const std::string& option, std::string_view text, double& out, std::string& error);

/// Limits of the options, stated in the usage texts and the errors.
constexpr long kMaxFrames = 1'000'000'000;
constexpr long kMaxLevelIndex = 1'000'000;
constexpr long kMaxSeed = 4'294'967'295;
constexpr long kMinPictureSize = 16;
constexpr long kMaxPictureSize = 8192;
/// Simulated frames per second.
constexpr double kMinFramesPerSecond = 1;
constexpr double kMaxFramesPerSecond = 1000;

/// The options of `holdrun`, `holdrun play`, `holdrun screenshot` and `holdrun check`.
struct Options {
    std::string command = "play";
    std::string contentDir = HOLDRUN_CONTENT_DIR;
    std::string dataDir;
    /// -1: not given.
    long frames = -1;
    double framesPerSecond = 60.0;
    uint32_t seed = 1;
    bool help = false;
    bool fullscreen = false;
    bool gles = false;
    bool vsync = true;
    bool printStartup = false;
    std::string firstFrameOut;
    std::string scene;
    /// -1: not given.
    long level = -1;
    std::string out;
    int width = 540;
    int height = 960;
    bool debugLines = false;
};

/// args: everything after the program's name; a first argument that is not an option is the
/// command. False with error set on an unknown option, a missing value or a value out of its limits.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error);

} // namespace app
