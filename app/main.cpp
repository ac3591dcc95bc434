// holdrun: plays the game, and the developer commands around it (sim, check).
#include "AllocationCounter.h"
#include "Sim.h"

#include "engine/content/ContentCheck.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "game/GameHost.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kUsage = R"(holdrun: a one-finger runner. Hold to run, lift to stop.

Usage:
  holdrun [play] [options]     play the game
  holdrun sim [options]        play headless with a bot and print a summary
  holdrun check [options]      load every asset and scene under the content folder and report problems
  holdrun <command> --help     options of a command

Common options:
  --content DIR                the content folder (default: the source tree's content/)
  --data-dir DIR               the persistent data folder (save file, preferences)
)";

const char* kPlayUsage = R"(holdrun play: play the game.

There is no window yet: this runs the headless game loop on the real clock until interrupted.
Options:
  --frames N                   stop after N frames
  --content DIR, --data-dir DIR
)";

const char* kCheckUsage = R"(holdrun check: load every asset and scene under the content folder.
Prints each problem as file:line:column: message and exits with 1 if there is any.
Options:
  --content DIR
)";

struct Options {
    std::string command = "play";
    std::string contentDir = HOLDRUN_CONTENT_DIR;
    std::string dataDir;
    bool dataDirGiven = false;
    long frames = -1;
    double framesPerSecond = 60.0;
    uint32_t seed = 1;
    bool help = false;
};

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    int i = 1;
    if (i < argc && argv[i][0] != '-') {
        o.command = argv[i++];
    }
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        double number = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--content") {
            const char* v = value("--content");
            if (!v) return false;
            o.contentDir = v;
        } else if (arg == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return false;
            o.dataDir = v;
            o.dataDirGiven = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v || !ParseNumber(v, number) || number < 0) {
                error = error.empty() ? "--frames needs a number of frames" : error;
                return false;
            }
            o.frames = static_cast<long>(number);
        } else if (arg == "--frames-per-second") {
            const char* v = value("--frames-per-second");
            if (!v || !ParseNumber(v, number) || number <= 0) {
                error = error.empty() ? "--frames-per-second needs a positive number" : error;
                return false;
            }
            o.framesPerSecond = number;
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            if (!v || !ParseNumber(v, number) || number < 0) {
                error = error.empty() ? "--seed needs a non-negative number" : error;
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

volatile std::sig_atomic_t s_interrupted = 0;

int Check(const Options& o) {
    game::GameHost::RegisterAllTypes();
    engine::Assets::SetRoot(o.contentDir);
    engine::Debug::SetConsoleEnabled(false);
    const std::vector<engine::ContentError> problems = engine::ContentCheck::Run();
    for (const engine::ContentError& p : problems) {
        std::printf("%s\n", p.ToString().c_str());
    }
    if (problems.empty()) {
        std::printf("content is fine: %s\n", o.contentDir.c_str());
        return 0;
    }
    std::printf("%zu problem%s found\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}

int Play(const Options& o) {
    std::printf("No window yet: running the headless game loop on the real clock (Ctrl+C to stop).\n");
    std::signal(SIGINT, [](int) { s_interrupted = 1; });
    engine::RealClock clock;
    game::GameHost host;
    if (!host.Start({o.contentDir, o.dataDir, 1, &clock, 0})) {
        return 2;
    }
    engine::Engine& engine = host.Engine();
    engine::Application::SetTargetFrameRate(60);
    long frame = 0;
    while (!s_interrupted && !engine.IsQuitRequested() && (o.frames < 0 || frame < o.frames)) {
        const double start = clock.Now();
        engine.RunFrame();
        ++frame;
        const double wait = start + 1.0 / 60.0 - clock.Now();
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    engine.NotifyApplicationQuit();
    std::printf("Ran %ld frames.\n", frame);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "sim") {
        return app::SimCommand(std::vector<std::string>(argv + 2, argv + argc));
    }
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "holdrun: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (o.command == "play") {
        if (o.help) {
            std::printf("%s%s", argc > 1 && std::string(argv[1]) == "play" ? "" : kUsage,
                        argc > 1 && std::string(argv[1]) == "play" ? kPlayUsage : "");
            return 0;
        }
        return Play(o);
    }
    if (o.command == "check") {
        if (o.help) {
            std::printf("%s", kCheckUsage);
            return 0;
        }
        return Check(o);
    }
    std::fprintf(stderr, "holdrun: unknown command '%s'\n\n%s", o.command.c_str(), kUsage);
    return 2;
}
