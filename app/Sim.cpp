#include "Sim.h"

#include "AllocationCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/GameHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace app {
namespace {

const char* kSimUsage = R"(holdrun sim: run the game headless on a simulated clock and print a JSON summary.
Options:
  --frames N                   frames to run (default 600)
  --frames-per-second F        simulated frame rate (default 60)
  --seed S                     random seed (default 1)
  --data-dir DIR               persistent folder (default: a fresh temporary one)
  --content DIR                the content folder (default: the source tree's content/)
)";

struct SimOptions {
    std::string contentDir = HOLDRUN_CONTENT_DIR;
    std::string dataDir;
    long frames = 600;
    double framesPerSecond = 60.0;
    uint32_t seed = 1;
    bool help = false;
};

bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && end != text.c_str();
}

bool Parse(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown option " + arg;
            return false;
        }
        const std::string& v = args[++i];
        double number = 0;
        if (arg == "--content") {
            o.contentDir = v;
        } else if (arg == "--data-dir") {
            o.dataDir = v;
        } else if (arg == "--frames") {
            if (!ParseNumber(v, number) || number < 0) {
                error = "--frames needs a number of frames";
                return false;
            }
            o.frames = static_cast<long>(number);
        } else if (arg == "--frames-per-second") {
            if (!ParseNumber(v, number) || number <= 0) {
                error = "--frames-per-second needs a positive number";
                return false;
            }
            o.framesPerSecond = number;
        } else if (arg == "--seed") {
            if (!ParseNumber(v, number) || number < 0) {
                error = "--seed needs a non-negative number";
                return false;
            }
            o.seed = static_cast<uint32_t>(number);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

int Run(SimOptions o) {
    std::string tempDir;
    if (o.dataDir.empty()) {
        char pattern[] = "/tmp/holdrun-sim-XXXXXX";
        if (char* made = mkdtemp(pattern)) {
            tempDir = made;
            o.dataDir = tempDir;
        }
    }
    const long frames = o.frames;
    game::GameHost host;
    game::GameHost::Options hostOptions{o.contentDir, o.dataDir, o.seed, nullptr, 0};
    if (!host.Start(hostOptions)) {
        return 2;
    }
    engine::Engine& engine = host.Engine();
    const double dt = 1.0 / o.framesPerSecond;
    std::vector<double> frameMicros;
    frameMicros.reserve(static_cast<size_t>(frames));
    // Steady state: allocations are counted after the first second (scene start-up allocates).
    const long warmup = std::min(frames, static_cast<long>(o.framesPerSecond));
    uint64_t allocsAtWarmup = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    for (long f = 0; f < frames && !engine.IsQuitRequested(); ++f) {
        if (f == warmup) {
            allocsAtWarmup = AllocationCount();
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.Step(dt);
        const auto t1 = std::chrono::steady_clock::now();
        frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const uint64_t allocsAfter = AllocationCount();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::vector<double> sorted = frameMicros;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    const long steadyFrames = static_cast<long>(frameMicros.size()) - warmup;
    const double allocsPerFrame =
        steadyFrames > 0 ? static_cast<double>(allocsAfter - allocsAtWarmup) / static_cast<double>(steadyFrames) : 0.0;
    std::printf("{\"frames\":%zu,\"sim_seconds\":%.3f,\"wall_seconds\":%.3f,\"p99_frame_us\":%.1f,"
                "\"allocs_per_frame\":%.3f}\n",
                frameMicros.size(), engine::Time::UnscaledTime(), wall, p99, allocsPerFrame);
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return 0;
}

} // namespace

int SimCommand(const std::vector<std::string>& args) {
    SimOptions o;
    std::string error;
    if (!Parse(args, o, error)) {
        std::fprintf(stderr, "holdrun sim: %s\n\n%s", error.c_str(), kSimUsage);
        return 2;
    }
    if (o.help) {
        std::printf("%s", kSimUsage);
        return 0;
    }
    return Run(o);
}

} // namespace app
