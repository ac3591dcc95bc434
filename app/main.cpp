// holdrun: plays the game in a window, and the developer commands around it (sim, screenshot, check).
#include "CommandLine.h"
#include "Sim.h"

#include "engine/content/ContentCheck.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/StartupTimings.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "helpers/ScenePrefabManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Taken during static initialisation, as close to the process's start as this program can see.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// Printed to stdout for help, and to stderr with exit code 2 when the options cannot be parsed or
// the command is unknown.
const char* kUsage = R"(holdrun: a one-finger runner. Hold to run, lift to stop.

Usage:
  holdrun [play] [options]     play the game in a window
  holdrun sim [options]        play headless with a bot and print a summary
  holdrun screenshot [options] render frames of a scene or a level offscreen and write the last one as PNG
  holdrun check [options]      load every asset and scene under the content folder and report problems
  holdrun <command> --help     options of a command

Common options:
  --content DIR                the content folder (default: the source tree's content/)
  --data-dir DIR               the persistent data folder (save file, preferences)
)";

const char* kPlayUsage = R"(holdrun play: play the game in a window (540 x 960, resizable).

Hold the left mouse button, a finger or Space to run; lift to stop. F3 shows collider outlines
and trigger volumes, F12 saves a screenshot into the data folder's Screenshots folder.
Options:
  --frames N                   stop after N frames (1 to 1000000000)
  --fullscreen                 full screen instead of a window
  --gles                       ask for OpenGL ES 3.0 instead of OpenGL 3.3 core
  --no-vsync                   do not wait for the display between frames
  --print-startup              print the time from process start to the first presented frame,
                               then the share of each start-up phase (startup_phase_ms NAME MS)
  --first-frame FILE.png       also write the first presented frame to a PNG file
  --seed S                     random seed, 0 to 4294967295 (default 1)
  --content DIR, --data-dir DIR
)";

// The default of 30 frames promised here is applied in Screenshot, not in this text; change both
// together.
const char* kScreenshotUsage =
    R"(holdrun screenshot: render frames offscreen on a simulated clock and write the last one.
Options:
  --scene NAME                 a scene of the project by name (e.g. Game) or build index
  --level N                    the game scene with level template N (0 to 1000000) loaded
  --frames N                   frames to run before the picture, 1 to 1000000000 (default 30)
  --frames-per-second F        simulated frame rate, 1 to 1000 (default 60)
  --out FILE.png               where to write the picture (required)
  --width W, --height H        picture size in pixels, 16 to 8192 each (default 540 x 960)
  --seed S                     random seed, 0 to 4294967295 (default 1)
  --debug-lines                draw collider outlines and trigger volumes too
  --content DIR, --data-dir DIR (default data folder: a fresh temporary one)
)";

const char* kCheckUsage = R"(holdrun check: load every asset and scene under the content folder.
Prints each problem as file:line:column: message and exits with 1 if there is any.
Options:
  --content DIR
)";

using app::Options;

// The type a signal handler may portably write. Play reads it before each frame, so an interrupt
// lets the current frame finish.
volatile std::sig_atomic_t s_interrupted = 0;

/// Prints (when asked) and logs where the time to the first frame went, one line per phase; the
/// part of the total that no phase claims is "other".
void ReportStartup(double totalMs, bool print) {
    engine::StartupTimings::Finish();
    double claimed = 0;
    std::string line = "Start-up phases (ms):";
    auto report = [&](const char* name, double ms) {
        line += std::string(" ") + name + " " + std::to_string(ms);
        if (print) {
            std::printf("startup_phase_ms %s %.2f\n", name, ms);
        }
    };
    for (int p = 0; p < int(engine::StartupPhase::Count); ++p) {
        const auto phase = static_cast<engine::StartupPhase>(p);
        const double ms = engine::StartupTimings::Milliseconds(phase);
        claimed += ms;
        report(engine::ToString(phase), ms);
    }
    // Clamped at zero, since phases may add up to more than the total: with 120 ms in all, 100 ms
    // claimed leaves 20, and 121 ms claimed leaves 0 rather than -1.
    report("other", std::max(0.0, totalMs - claimed));
    engine::Debug::Log(line);
}

double MillisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
        .count();
}

// Exits with 0 when nothing is reported and 1 otherwise, so scripts can rely on the code. The
// types are registered and the content root set before the run, which loads assets and scenes.
int Check(const Options& o) {
    game::GameHost::RegisterAllTypes();
    engine::Assets::SetRoot(o.contentDir);
    // Keeps the engine's console log from mixing with the problem lines printed below.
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

// Runs the windowed game until a signal, a quit request or the frame limit ends it, then prints
// the frame times. Returns 2 if the host does not start, otherwise 0. The clock is declared before
// the host, which is given its address, so it is destroyed after it.
int Play(const Options& o) {
    // The handlers only set the flag; the loop then ends normally, and the quit notification and
    // the summary still happen.
    std::signal(SIGINT, [](int) { s_interrupted = 1; });
    std::signal(SIGTERM, [](int) { s_interrupted = 1; });
    engine::RealClock clock;
    game::GameHost host;
    game::GameHost::Options hostOptions{o.contentDir, o.dataDir, o.seed, &clock, 0};
    hostOptions.backends = game::GameHost::Options::Backends::Windowed;
    hostOptions.window.fullscreen = o.fullscreen;
    hostOptions.window.gles = o.gles;
    hostOptions.window.vsync = o.vsync;
    if (!host.Start(hostOptions)) {
        std::fprintf(stderr, "holdrun: the game could not start (bad content, no window or no OpenGL?)\n");
        return 2;
    }
    engine::Engine& engine = host.Engine();
    engine::RenderSystem* renderer = engine.GetSystem<engine::RenderSystem>();
    const engine::PlatformSystem* platform = engine.GetSystem<engine::PlatformSystem>();
    // Switched on before the first frame runs, since the picture is saved only after that frame
    // has been presented.
    if (renderer && !o.firstFrameOut.empty()) {
        renderer->SetKeepPresentedFrames(true);
    }
    long frame = 0;
    bool firstFrameReported = false;
    // Room for 600 entries with --frames 600, and for 65536 with no limit or a larger one.
    std::vector<double> frameMillis; // each frame's work, without the wait for the frame rate
    // A bounded start: the list grows as frames are played, whatever --frames asks for.
    frameMillis.reserve(static_cast<size_t>(o.frames > 0 ? std::min(o.frames, 1L << 16) : 1L << 16));
    // A negative frame count means no limit.
    while (!s_interrupted && !engine.IsQuitRequested() && (o.frames < 0 || frame < o.frames)) {
        const double start = clock.Now();
        {
            // The inner block closes this scope before ReportStartup reads the phases further
            // down.
            engine::StartupTimings::Scope timing(engine::StartupPhase::FirstFrame);
            engine.RunFrame();
        }
        ++frame;
        // The clock counts in seconds: 0.016 becomes 16 ms.
        frameMillis.push_back((clock.Now() - start) * 1000.0);
        // A frame that has run need not have been presented, so the report waits for the
        // renderer's own count to rise. The flag makes it happen once.
        if (!firstFrameReported && renderer && renderer->PresentedFrameCount() > 0) {
            firstFrameReported = true;
            const double ms = MillisecondsSinceStart();
            engine::Debug::Log("First frame presented " + std::to_string(ms) + " ms after start");
            if (o.printStartup) {
                std::printf("startup_ms %.2f\n", ms);
            }
            ReportStartup(ms, o.printStartup);
            // Output to a pipe or file is buffered; flushing lets a reader see the start-up
            // figures while the game is still running.
            std::fflush(stdout);
            if (!o.firstFrameOut.empty()) {
                // A picture that cannot be written is reported, but the game plays on and the exit
                // code stays the same.
                if (!renderer->SavePresentedFrame(o.firstFrameOut)) {
                    std::fprintf(stderr, "holdrun: cannot write %s\n", o.firstFrameOut.c_str());
                }
                // One picture is all that was asked for, so later frames need not be kept.
                renderer->SetKeepPresentedFrames(false);
            }
        }
        // The target frame rate caps the loop; with vsync the buffer swap paces it as well.
        const int target = engine::Application::TargetFrameRate();
        // A target of zero or less means no cap.
        if (target > 0) {
            // Measured from the frame's start, so its own work is deducted: at 60 frames per
            // second, 5 ms of work leaves about 11.7 ms to sleep. After 20 ms the wait is negative
            // and skipped; the lost time is not made up later, because the next pass reads a new
            // start.
            const double wait = start + 1.0 / target - clock.Now();
            if (wait > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
    }
    // The platform system may already have given the quit notification; asking first avoids
    // sending it twice. Without a platform system it is sent here.
    if (!platform || !platform->QuitNotified()) {
        engine.NotifyApplicationQuit();
    }
    std::printf("Ran %ld frames.", frame);
    // With the first frame left out, a run of one frame has nothing to average, and the mean would
    // divide by zero.
    if (frameMillis.size() > 1) {
        // The first frame carries the start-up; the figures are of the frames after it.
        std::vector<double> sorted(frameMillis.begin() + 1, frameMillis.end());
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double ms : sorted) {
            total += ms;
        }
        // The index stays below the size: 199 values give 199 * 99 / 100 = 197, two from the end
        // in steps of one. Up to 100 values the result is the largest: 50 give 49, the last index.
        std::printf(" Frame time: mean %.2f ms, 99th percentile %.2f ms.",
                    total / static_cast<double>(sorted.size()), sorted[sorted.size() * 99 / 100]);
    }
    std::printf("\n");
    return 0;
}

/// The build index of a scene given by index or by name (its file name without ".scene.json").
int FindScene(const engine::ProjectSettings& settings, const std::string& nameOrIndex) {
    // A number is tried first, so a scene whose name is all digits can be reached only by its
    // index. An index past the end gives -1, as an unknown name does. The upper limit passed to
    // ParseCount keeps the cast to int in range.
    long index = 0;
    if (app::ParseCount(nameOrIndex, 0, std::numeric_limits<int>::max(), index)) {
        return index < static_cast<long>(settings.scenes.size()) ? static_cast<int>(index) : -1;
    }
    // Names are compared without regard to case, so "game" finds "Game". The lambda takes unsigned
    // char because std::tolower is undefined for negative values other than EOF.
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string wanted = lower(nameOrIndex);
    // If two scenes share a bare name, the one with the lower build index wins.
    for (size_t i = 0; i < settings.scenes.size(); ++i) {
        if (lower(engine::FileSystem::BareName(settings.scenes[i])) == wanted) {
            return int(i);
        }
    }
    return -1;
}

// Starts an offscreen host, loads one scene, steps it by a fixed time and saves the last frame.
// Wrong options, a missing temporary folder or a failed start return 2; an unknown scene or level,
// or a picture that cannot be saved, returns 1. The options are taken by value because the data
// folder may be filled in below.
int Screenshot(Options o) {
    if (o.out.empty()) {
        std::fprintf(stderr, "holdrun screenshot: --out FILE.png is required\n\n%s", kScreenshotUsage);
        return 2;
    }
    // Both sides are equal exactly when neither or both of --scene and --level were given: true ==
    // true for neither, false == false for both. One alone passes.
    if (o.scene.empty() == (o.level < 0)) {
        std::fprintf(stderr, "holdrun screenshot: give either --scene NAME or --level N\n\n%s",
                     kScreenshotUsage);
        return 2;
    }
    const long frames = o.frames < 0 ? 30 : o.frames;
    // Without a data folder of its own the picture is taken on a fresh save, leaving the player's alone.
    std::optional<engine::FileSystem::TemporaryFolder> tempDir;
    // The temporary folder is declared before the host, so it is destroyed after it and stays
    // available while the host shuts down.
    if (o.dataDir.empty()) {
        tempDir.emplace("holdrun-screenshot");
        if (tempDir->Path().empty()) {
            std::fprintf(stderr,
                         "holdrun screenshot: cannot make a temporary data folder; pass --data-dir\n");
            return 2;
        }
        o.dataDir = tempDir->Path();
    }
    game::GameHost host;
    // No real clock is passed, unlike in Play: each Step is handed its time, so the speed of the
    // machine does not set the simulated time.
    game::GameHost::Options hostOptions{o.contentDir, o.dataDir, o.seed, nullptr, -1};
    hostOptions.backends = game::GameHost::Options::Backends::Offscreen;
    hostOptions.offscreenWidth = o.width;
    hostOptions.offscreenHeight = o.height;
    if (!host.Start(hostOptions)) {
        std::fprintf(stderr, "holdrun screenshot: the engine could not start (bad content or no OpenGL?)\n");
        return 2;
    }
    engine::Engine& engine = host.Engine();
    engine::RenderSystem* renderer = engine.GetSystem<engine::RenderSystem>();
    renderer->SetDebugLinesVisible(o.debugLines);
    // At 60 frames per second each step is about 0.0167 s, so the default 30 frames cover half a
    // second of game time.
    const double dt = 1.0 / o.framesPerSecond;
    // A level is shown inside the scene named "Game", so --level needs the project to have one.
    const std::string sceneName = o.scene.empty() ? "Game" : o.scene;
    const int scene = FindScene(engine.Settings(), sceneName);
    if (scene < 0) {
        std::fprintf(stderr, "holdrun screenshot: the project has no scene '%s'\n", sceneName.c_str());
        return 1;
    }
    engine.LoadScene(scene);
    // Includes the extra step taken for --level, so the total matches --frames: with 30, one step
    // comes before the level is loaded and 29 after it.
    long done = 0;
    if (o.level >= 0) {
        // The game manager loads the saved level on its first frame; the asked-for one replaces it.
        engine.Step(dt);
        ++done;
        helpers::ScenePrefabManager* levels = game::GameManager::ScenePrefabManager();
        // The loader is looked up after the first step, once the scene has had a frame to set
        // itself up.
        if (!levels) {
            std::fprintf(stderr, "holdrun screenshot: the game scene has no level loader\n");
            return 1;
        }
        // Levels count from zero, so with 10 of them 9 is the last accepted. The check also comes
        // before the cast to int below.
        if (o.level >= levels->SceneCount()) {
            std::fprintf(stderr, "holdrun screenshot: there is no level %ld (the game has %d)\n", o.level,
                         levels->SceneCount());
            return 1;
        }
        levels->Load(int(o.level));
        // The HUD's label counts levels from the record in memory; it is not saved here.
        if (game::SaveDataManager* save = game::GameManager::SaveDataManager()) {
            save->Data().m_levelIndex = static_cast<int32_t>(o.level);
            save->Data().m_levelCount = static_cast<int32_t>(o.level);
        }
    }
    for (; done < frames; ++done) {
        engine.Step(dt);
    }
    if (!renderer->SavePresentedFrame(o.out)) {
        return 1;
    }
    std::printf("wrote %s (%d x %d, %ld frames)\n", o.out.c_str(), renderer->Width(), renderer->Height(),
                frames);
    return 0;
}

} // namespace

// Exit codes: 2 for bad options or an unknown command, otherwise whatever the chosen command
// returns.
int main(int argc, char** argv) {
    // Charges the time from static initialisation to this point to the Process phase, so it does
    // not end up under "other" in the start-up report.
    engine::StartupTimings::Add(engine::StartupPhase::Process,
                                std::chrono::steady_clock::now() - kProcessStart);
    // Taken out before ParseOptions, because sim receives its raw arguments and deals with its own
    // options, --help included.
    if (argc > 1 && std::string(argv[1]) == "sim") {
        return app::SimCommand(std::vector<std::string>(argv + 2, argv + argc));
    }
    Options o;
    std::string error;
    if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        std::fprintf(stderr, "holdrun: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (o.command == "play") {
        if (o.help) {
            // Play can be the chosen command without being typed. "holdrun play --help" prints the
            // play options, while a plain "holdrun --help" that arrives here prints the general
            // usage; the other half is an empty string.
            std::printf("%s%s", argc > 1 && std::string(argv[1]) == "play" ? "" : kUsage,
                        argc > 1 && std::string(argv[1]) == "play" ? kPlayUsage : "");
            return 0;
        }
        return Play(o);
    }
    if (o.command == "screenshot") {
        if (o.help) {
            std::printf("%s", kScreenshotUsage);
            return 0;
        }
        return Screenshot(o);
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
