// The headless game: `holdrun sim`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

/// Limits of the sim's options, stated in its usage text and errors.
constexpr long kMaxSimLevels = 10'000;
/// Each frame keeps its time for the percentile: at most 80 MB of them.
constexpr long kMaxSimFrames = 10'000'000;

struct SimOptions {
    std::string contentDir = HOLDRUN_CONTENT_DIR;
    std::string dataDir;
    long levels = 10;
    /// Frames after which the run ends whatever the attempts; -1: no limit.
    long frames = -1;
    std::string bot = "careful";
    double framesPerSecond = 60.0;
    uint32_t seed = 1;
    bool help = false;
};

/// The arguments after "sim"; false with error set on an unknown option or bot, a missing value
/// or a value out of its limits.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error);

/// Runs `holdrun sim` with the arguments after "sim"; returns the process exit code: 0, 1 when the
/// run went wrong (no level, a screen that never opened, a save that could not be written), 2 for
/// bad options or a game that could not start.
int SimCommand(const std::vector<std::string>& args);

} // namespace app
