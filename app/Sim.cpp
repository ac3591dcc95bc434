// holdrun sim: the game booted headless on a simulated clock, played by a bot through the scripted
// input, with a line per level attempt and a JSON summary of the run.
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
#include "engine/sdk/AdsSdk.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "game/ui/GameUIManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace app {
namespace {

const char* kSimUsage =
    R"(holdrun sim: boot the game headless on a simulated clock and play levels with a bot,
continuing after each win and retrying after each failure as a player would. Prints one line per
level attempt and ends with one line of JSON.
Exits with 1 when the run went wrong, a save file that could not be written included.
Options:
  --levels N                   level attempts to finish, 1 to 10000 (default 10)
  --frames N                   stop after N frames even if attempts are left, 1 to 10000000
  --bot NAME                   hold: holds the whole time; careful: lets go while an obstacle is
                               close ahead (default careful)
  --seed S                     random seed, 0 to 4294967295 (default 1)
  --data-dir DIR               persistent folder (default: a fresh temporary one, removed after)
  --frames-per-second F        simulated frame rate, 1 to 1000 (default 60)
  --content DIR                the content folder (default: the source tree's content/)
)";

/// Simulated seconds without reaching a level before the run is given up as broken.
constexpr double kMaxBootSeconds = 60.0;
/// Simulated seconds one attempt may take before the sim restarts the level (a stuck runner).
constexpr double kMaxAttemptSeconds = 300.0;
/// Longest wait for a win or lose screen after its delay before the sim gives up.
constexpr double kMaxScreenWaitSeconds = 30.0;

/// Frame times kept before the list has to grow; it grows outside the measured part of a frame.
constexpr size_t kFrameSamplesReserved = 1 << 16;

} // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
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
        bool ok = true;
        if (arg == "--content") {
            o.contentDir = v;
        } else if (arg == "--data-dir") {
            o.dataDir = v;
        } else if (arg == "--bot") {
            ok = MakeSimBot(v) != nullptr;
            if (ok) {
                o.bot = v;
            } else {
                error = "unknown bot '" + v + "' (hold, careful)";
            }
        } else if (arg == "--levels") {
            ok = ReadCount(arg, v, 1, kMaxSimLevels, o.levels, error);
        } else if (arg == "--frames") {
            ok = ReadCount(arg, v, 1, kMaxSimFrames, o.frames, error);
        } else if (arg == "--frames-per-second") {
            ok = ReadFramesPerSecond(arg, v, o.framesPerSecond, error);
        } else if (arg == "--seed") {
            ok = ReadSeed(arg, v, o.seed, error);
        } else {
            error = "unknown option " + arg;
            return false;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

namespace {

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

/// The interstitials the ads SDK showed in the run.
struct AdCount {
    long interstitials = 0;

    static AdCount& Current() {
        static AdCount count;
        return count;
    }
    static void OnShown(engine::AdFormat format, const std::string&) {
        if (format == engine::AdFormat::Interstitial) {
            Current().interstitials += 1;
        }
    }
};

class CallbackSubscription {
public:
    CallbackSubscription() {
        game::LevelManager::OnLevelCompleted.Subscribe(&LevelOutcome::OnCompleted);
        game::LevelManager::OnLevelFailed.Subscribe(&LevelOutcome::OnFailed);
        game::Mover::OnDeath.Subscribe(&LevelOutcome::OnDeath);
        if ((m_ads = engine::IAdsSdk::Get())) {
            m_ads->OnAdShown.Subscribe(&AdCount::OnShown);
        }
    }
    ~CallbackSubscription() {
        game::LevelManager::OnLevelCompleted.Unsubscribe(&LevelOutcome::OnCompleted);
        game::LevelManager::OnLevelFailed.Unsubscribe(&LevelOutcome::OnFailed);
        game::Mover::OnDeath.Unsubscribe(&LevelOutcome::OnDeath);
        if (m_ads && engine::IAdsSdk::Get() == m_ads) {
            m_ads->OnAdShown.Unsubscribe(&AdCount::OnShown);
        }
    }

private:
    engine::IAdsSdk* m_ads = nullptr;
};

int Run(SimOptions o) {
    std::optional<engine::FileSystem::TemporaryFolder> tempDir;
    if (o.dataDir.empty()) {
        tempDir.emplace("holdrun-sim");
        if (tempDir->Path().empty()) {
            std::fprintf(stderr, "holdrun sim: cannot make a temporary data folder; pass --data-dir\n");
            return 2;
        }
        o.dataDir = tempDir->Path();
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
        AdCount::Current() = {};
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
        frameMicros.reserve(kFrameSamplesReserved);
        // Allocations are counted over the frames of levels being played (from the first touch to
        // the result), and only inside the engine's step; loading a level between them allocates by
        // design, and so does the growth of this list of frame times. A respawn makes a new runner
        // and may allocate: the frame it happens in and the next one (the new runner's first frame)
        // count apart, as "respawn_allocs" (their total), and stay out of "allocs_per_frame",
        // which is the other playing frames' allocations over all the playing frames.
        long playingFrames = 0;
        uint64_t playingAllocations = 0;
        uint64_t respawnAllocations = 0;
        bool respawnedLastFrame = false;
        // The bot's own time, apart from the engine's frame: its decisions are what a player's finger
        // would give for free.
        double botSeconds = 0;
        long botDecisions = 0;
        // The game keeps quiet about a save it could not write; a run that lost its saves fails.
        bool saveFailed = false;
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
        // A tap on a button (the consent window's "accept all", an ad's or the review prompt's
        // close, the win or lose screen's button): down this frame, up the next, as a finger does.
        // The frame that lifts the finger does nothing else; lifting it from a screen's button
        // starts the next level's wait.
        enum class Tap { None, Button, Screen };
        Tap pendingTap = Tap::None;
        auto tap = [&](engine::Vector2 at, Tap kind) {
            input->PointerDown(at);
            pendingTap = kind;
        };
        // An ad or the review prompt over the game is answered first: the player waits for its
        // close button and taps it. True while one is open (the phase waits).
        auto answerOverlay = [&] {
            if (!game::GameAdTimeManager::IsOverlayOpen()) {
                return false;
            }
            engine::Vector2 close;
            if (game::GameAdTimeManager::TryGetOverlayClosePosition(close)) {
                tap(close, Tap::Button);
            }
            return true;
        };

        while (attempts < o.levels && !engine.IsQuitRequested() &&
               (o.frames < 0 || static_cast<long>(frameMicros.size()) < o.frames)) {
            const double now = engine::Time::UnscaledTime();
            game::LevelManager* live = game::LevelManager::Instance();
            if (pendingTap != Tap::None) {
                input->PointerUp();
                if (pendingTap == Tap::Screen) {
                    level = nullptr;
                    phase = Phase::LevelLoaded;
                }
                pendingTap = Tap::None;
            } else {
                switch (phase) {
                case Phase::Booting:
                    if (live && game::GameManager::Instance()) {
                        phase = Phase::LevelLoaded; // the touch waits for the level's first frame
                        level = nullptr;
                    } else if (now > kMaxBootSeconds) {
                        std::fprintf(stderr, "holdrun sim: no level after %.0f s of booting\n",
                                     kMaxBootSeconds);
                        exitCode = 1;
                    }
                    break;
                case Phase::LevelLoaded:
                    // The consent window of a first start comes first: the player taps "accept all" and
                    // touches the HUD only once the window has gone.
                    if (game::GameUIManager* ui = game::GameUIManager::Instance();
                        ui && ui->IsPrivacyPolicyWindowActive()) {
                        engine::Vector2 acceptAll;
                        if (ui->TryGetPrivacyPolicyAcceptAllPosition(acceptAll)) {
                            tap(acceptAll, Tap::Button);
                        }
                        break;
                    }
                    if (answerOverlay()) {
                        break;
                    }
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
                    const bool timedOut = outcome.result == LevelOutcome::Result::None &&
                                          now - attemptStart > kMaxAttemptSeconds;
                    if (outcome.result != LevelOutcome::Result::None || timedOut) {
                        setHolding(false, touchPoint);
                        ++attempts;
                        const char* result =
                            timedOut ? "timeout"
                                     : (outcome.result == LevelOutcome::Result::Win ? "win" : "fail");
                        lastWasWin = outcome.result == LevelOutcome::Result::Win;
                        (lastWasWin ? wins : fails) += 1;
                        std::printf("level %d %s time %.2f s deaths %d\n", levelIndex, result,
                                    now - attemptStart, outcome.playerDeaths);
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
                        const auto b0 = std::chrono::steady_clock::now();
                        const bool hold = bot->WantsToHold(*live);
                        botSeconds +=
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
                        ++botDecisions;
                        setHolding(hold, touchPoint);
                    }
                    break;
                }
                case Phase::WaitingForScreen: {
                    // The win or lose screen opens after its delay; the player taps continue or retry.
                    game::GameUIManager* ui = game::GameUIManager::Instance();
                    engine::Vector2 button;
                    if (answerOverlay()) {
                        break;
                    }
                    if (ui && ui->TryGetScreenButtonPosition(lastWasWin, button)) {
                        tap(button, Tap::Screen);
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
            }
            if (exitCode != 0 || attempts >= o.levels) {
                break;
            }
            const bool playing = phase == Phase::Playing;
            const uint64_t respawnsBefore = game::LevelManager::RespawnCount();
            const uint64_t allocationsBefore = AllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            engine.Step(dt);
            const auto t1 = std::chrono::steady_clock::now();
            const uint64_t allocationsAfter = AllocationCount();
            frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            const bool respawned = game::LevelManager::RespawnCount() != respawnsBefore;
            if (playing) {
                ++playingFrames;
                (respawned || respawnedLastFrame ? respawnAllocations : playingAllocations) +=
                    allocationsAfter - allocationsBefore;
            }
            respawnedLastFrame = respawned;
            if (const game::SaveDataManager* save = game::GameManager::SaveDataManager()) {
                saveFailed = saveFailed || save->LastSaveFailed();
            }
            if (const game::GameProgressManager* progress = game::GameManager::Progress()) {
                saveFailed = saveFailed || progress->LastSaveFailed();
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const game::GameProgressManager* progress = game::GameManager::Progress();
        const int64_t coins = progress ? progress->Coins() : 0;
        std::vector<double> sorted = frameMicros;
        std::sort(sorted.begin(), sorted.end());
        const double p99 =
            sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        const double allocsPerFrame =
            playingFrames > 0 ? static_cast<double>(playingAllocations) / static_cast<double>(playingFrames)
                              : 0.0;
        const double botMicrosPerFrame =
            botDecisions > 0 ? botSeconds * 1e6 / static_cast<double>(botDecisions) : 0.0;
        std::printf("{\"attempts\":%ld,\"wins\":%ld,\"fails\":%ld,\"sim_seconds\":%.3f,\"wall_seconds\":%.3f,"
                    "\"frames\":%zu,\"p99_frame_us\":%.1f,\"allocs_per_frame\":%.3f,\"respawn_allocs\":%llu,"
                    "\"bot_us_per_frame\":%.2f,\"coins\":%lld,\"interstitials\":%ld}\n",
                    attempts, wins, fails, static_cast<double>(engine::Time::UnscaledTime()), wall,
                    frameMicros.size(), p99, allocsPerFrame,
                    static_cast<unsigned long long>(respawnAllocations), botMicrosPerFrame,
                    static_cast<long long>(coins), AdCount::Current().interstitials);
        std::fflush(stdout);
        if (saveFailed && exitCode == 0) {
            std::fprintf(stderr, "holdrun sim: the game could not write its save file in %s\n",
                         o.dataDir.c_str());
            exitCode = 1;
        }
    }
    return exitCode;
}

} // namespace

int SimCommand(const std::vector<std::string>& args) {
    SimOptions o;
    std::string error;
    if (!ParseSimOptions(args, o, error)) {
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
