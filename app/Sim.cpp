#include "Sim.h"

#include "AllocationCounter.h"
#include "CommandLine.h"
#include "SimBot.h"

#include "engine/core/Engine.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "game/ui/GameUIManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace app {
namespace {

const char* kSimUsage =
    R"(holdrun sim: boot the game headless on a simulated clock and play levels with a bot,
continuing after each win and retrying after each failure as a player would. Prints one line per
level attempt and ends with one line of JSON.
Options:
  --levels N                   level attempts to finish (default 10)
  --frames N                   stop after N frames even if attempts are left
  --bot NAME                   hold: holds the whole time; careful: lets go while an obstacle is
                               close ahead (default careful)
  --seed S                     random seed (default 1)
  --data-dir DIR               persistent folder (default: a fresh temporary one, removed after)
  --frames-per-second F        simulated frame rate (default 60)
  --content DIR                the content folder (default: the source tree's content/)
)";

/// Simulated seconds without reaching a level before the run is given up as broken.
constexpr double kMaxBootSeconds = 60.0;
/// Simulated seconds one attempt may take before the sim restarts the level (a stuck runner).
constexpr double kMaxAttemptSeconds = 300.0;
/// Longest wait for a win or lose screen after its delay before the sim gives up.
constexpr double kMaxScreenWaitSeconds = 30.0;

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

bool Parse(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        double number = 0;
        if (arg == "--content") {
            o.contentDir = v;
        } else if (arg == "--data-dir") {
            o.dataDir = v;
        } else if (arg == "--bot") {
            if (!MakeSimBot(v)) {
                error = "unknown bot '" + v + "' (hold, careful)";
                return false;
            }
            o.bot = v;
        } else if (arg == "--levels") {
            if (!ParseNumber(v, number) || number < 0 || number != std::floor(number)) {
                error = "--levels needs a whole number of level attempts";
                return false;
            }
            o.levels = static_cast<long>(number);
        } else if (arg == "--frames") {
            if (!ParseNumber(v, number) || number < 0 || number != std::floor(number)) {
                error = "--frames needs a whole number of frames";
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
            if (!ParseNumber(v, number) || number < 0 || number > 4294967295.0 ||
                number != std::floor(number)) {
                error = "--seed needs a whole number from 0 to 4294967295";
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

/// What the level's static callbacks report, read by the sim between frames.
struct LevelOutcome {
    enum class Result { None, Win, Fail };
    Result result = Result::None;
    int playerDeaths = 0;

    static LevelOutcome& Current() {
        static LevelOutcome outcome;
        return outcome;
    }
    static void OnCompleted(int) { Current().result = Result::Win; }
    static void OnFailed(int) { Current().result = Result::Fail; }
    static void OnDeath(game::Mover* mover, bool) {
        if (mover && mover->GetComponent<game::Player>()) {
            Current().playerDeaths += 1;
        }
    }
};

class CallbackSubscription {
public:
    CallbackSubscription() {
        game::LevelManager::OnLevelCompleted.Subscribe(&LevelOutcome::OnCompleted);
        game::LevelManager::OnLevelFailed.Subscribe(&LevelOutcome::OnFailed);
        game::Mover::OnDeath.Subscribe(&LevelOutcome::OnDeath);
    }
    ~CallbackSubscription() {
        game::LevelManager::OnLevelCompleted.Unsubscribe(&LevelOutcome::OnCompleted);
        game::LevelManager::OnLevelFailed.Unsubscribe(&LevelOutcome::OnFailed);
        game::Mover::OnDeath.Unsubscribe(&LevelOutcome::OnDeath);
    }
};

int Run(SimOptions o) {
    std::optional<engine::FileSystem::TemporaryFolder> tempDir;
    if (o.dataDir.empty()) {
        tempDir.emplace("holdrun-sim");
        if (tempDir->path().empty()) {
            std::fprintf(stderr, "holdrun sim: cannot make a temporary data folder; pass --data-dir\n");
            return 2;
        }
        o.dataDir = tempDir->path();
    }
    std::unique_ptr<SimBot> bot = MakeSimBot(o.bot);
    int exitCode = 0;
    {
        game::GameHost host;
        game::GameHost::Options hostOptions;
        hostOptions.contentDir = o.contentDir;
        hostOptions.dataDir = o.dataDir;
        hostOptions.seed = o.seed;
        hostOptions.firstScene = 0;
        hostOptions.backends = game::GameHost::Options::Backends::Headless;
        if (!host.Start(hostOptions)) {
            return 2;
        }
        engine::Engine& engine = host.Engine();
        engine::ScriptedInput* input = engine::GetScriptedInput(engine);
        if (!input) {
            std::fprintf(stderr, "holdrun sim: the headless engine has no scripted input\n");
            return 2;
        }
        LevelOutcome::Current() = {};
        CallbackSubscription subscription;

        enum class Phase { Booting, LevelLoaded, Playing, WaitingForScreen };
        Phase phase = Phase::Booting;
        const double dt = 1.0 / o.framesPerSecond;
        const engine::Vector2 touchPoint{270.f, 480.f};
        bool holding = false;
        long attempts = 0;
        long wins = 0;
        long fails = 0;
        int levelIndex = -1;
        double attemptStart = 0;
        double screenAt = 0;
        bool lastWasWin = false;
        engine::Ref<game::LevelManager> level;

        std::vector<double> frameMicros;
        frameMicros.reserve(
            static_cast<size_t>(std::max<long>(o.levels, 1) * 60 * static_cast<long>(o.framesPerSecond)));
        // Allocations are counted over the frames of levels being played (from the first touch to
        // the result); loading a level between them allocates by design.
        long playingFrames = 0;
        uint64_t playingAllocations = 0;
        const auto wallStart = std::chrono::steady_clock::now();

        auto setHolding = [&](bool hold, engine::Vector2 at) {
            if (hold != holding) {
                if (hold) {
                    input->PointerDown(at);
                } else {
                    input->PointerUp();
                }
                holding = hold;
            }
        };
        // A tap on a screen's button: down this frame, up the next, as a finger does.
        bool tapping = false;

        while (attempts < o.levels && !engine.IsQuitRequested() &&
               (o.frames < 0 || static_cast<long>(frameMicros.size()) < o.frames)) {
            const double now = engine::Time::UnscaledTime();
            game::LevelManager* live = game::LevelManager::Instance();
            switch (phase) {
            case Phase::Booting:
                if (live && game::GameManager::Instance()) {
                    phase = Phase::LevelLoaded; // the touch waits for the level's first frame
                    level = nullptr;
                } else if (now > kMaxBootSeconds) {
                    std::fprintf(stderr, "holdrun sim: no level after %.0f s of booting\n", kMaxBootSeconds);
                    exitCode = 1;
                }
                break;
            case Phase::LevelLoaded:
                // Once the level has run a frame (it is the one seen last time round), the player's first
                // touch starts it, as on the HUD.
                if (live && live == level.Get() && live->m_state() == game::LevelState::WaitingToStart) {
                    // The finger that touches the HUD's background stays down and runs.
                    engine::Vector2 at = touchPoint;
                    game::GameUIManager* ui = game::GameUIManager::Instance();
                    const bool throughHud = ui && ui->TryGetHudTouchPosition(at);
                    setHolding(true, at);
                    if (!throughHud) {
                        live->StartGameplay(); // content without a HUD
                    }
                    levelIndex = game::GameManager::CurrentLevelIndex();
                    LevelOutcome::Current() = {};
                    attemptStart = now;
                    phase = Phase::Playing;
                } else if (live && live != level.Get()) {
                    level = live;
                }
                break;
            case Phase::Playing: {
                const LevelOutcome& outcome = LevelOutcome::Current();
                const bool timedOut =
                    outcome.result == LevelOutcome::Result::None && now - attemptStart > kMaxAttemptSeconds;
                if (outcome.result != LevelOutcome::Result::None || timedOut) {
                    setHolding(false, touchPoint);
                    ++attempts;
                    const char* result =
                        timedOut ? "timeout" : (outcome.result == LevelOutcome::Result::Win ? "win" : "fail");
                    lastWasWin = outcome.result == LevelOutcome::Result::Win;
                    (lastWasWin ? wins : fails) += 1;
                    std::printf("level %d %s time %.2f s deaths %d\n", levelIndex, result, now - attemptStart,
                                outcome.playerDeaths);
                    std::fflush(stdout);
                    if (timedOut) {
                        // Nothing ends a stuck level: the HUD's restart button does.
                        if (game::GameManager* gm = game::GameManager::Instance()) {
                            gm->RestartLevel();
                        }
                        phase = Phase::LevelLoaded;
                        level = nullptr;
                    } else {
                        const game::GameManagerData& data = game::GameManager::Data();
                        screenAt = now + (lastWasWin ? data.m_winScreenDelay : data.m_loseScreenDelay);
                        phase = Phase::WaitingForScreen;
                    }
                } else if (live) {
                    setHolding(bot->WantsToHold(*live), touchPoint);
                }
                break;
            }
            case Phase::WaitingForScreen: {
                // The win or lose screen opens after its delay; the player taps continue or retry.
                game::GameUIManager* ui = game::GameUIManager::Instance();
                engine::Vector2 button;
                if (tapping) {
                    input->PointerUp();
                    tapping = false;
                    level = nullptr;
                    phase = Phase::LevelLoaded;
                } else if (ui && ui->TryGetScreenButtonPosition(lastWasWin, button)) {
                    input->PointerDown(button);
                    tapping = true;
                } else if (!ui && now >= screenAt) {
                    // Content without the game screens: answer them directly.
                    if (game::GameManager* gm = game::GameManager::Instance()) {
                        lastWasWin ? gm->OnWinContinue() : gm->OnLoseRetry();
                    }
                    level = nullptr;
                    phase = Phase::LevelLoaded;
                } else if (now - screenAt > kMaxScreenWaitSeconds) {
                    std::fprintf(stderr, "holdrun sim: the %s screen did not open\n",
                                 lastWasWin ? "win" : "lose");
                    exitCode = 1;
                }
                break;
            }
            }
            if (exitCode != 0 || attempts >= o.levels) {
                break;
            }
            const bool playing = phase == Phase::Playing;
            const uint64_t allocationsBefore = AllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            engine.Step(dt);
            const auto t1 = std::chrono::steady_clock::now();
            frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (playing) {
                ++playingFrames;
                playingAllocations += AllocationCount() - allocationsBefore;
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::vector<double> sorted = frameMicros;
        std::sort(sorted.begin(), sorted.end());
        const double p99 =
            sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        const double allocsPerFrame =
            playingFrames > 0 ? static_cast<double>(playingAllocations) / static_cast<double>(playingFrames)
                              : 0.0;
        std::printf("{\"attempts\":%ld,\"wins\":%ld,\"fails\":%ld,\"sim_seconds\":%.3f,\"wall_seconds\":%.3f,"
                    "\"frames\":%zu,\"p99_frame_us\":%.1f,\"allocs_per_frame\":%.3f}\n",
                    attempts, wins, fails, static_cast<double>(engine::Time::UnscaledTime()), wall,
                    frameMicros.size(), p99, allocsPerFrame);
        std::fflush(stdout);
    }
    return exitCode;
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
