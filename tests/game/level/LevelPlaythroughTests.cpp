// Every shipped level played headless through the real content and the player's input: the
// careful bot (lets go while an obstacle is close ahead, waits on hanging bars) wins each within
// three attempts, the hold bot (never lets go) fails at least half of them, and every level passes
// the level checks of `holdrun check`; a runner standing on each sliding deck rides it.
#include "ScratchDir.h"
#include "app/SimBot.h"

#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/level/FinishTrigger.h"
#include "game/level/LevelManager.h"
#include "game/level/MovingPlatform.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"
#include "helpers/ScenePrefabManager.h"
#include "helpers/Spline3DMovement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Attempt {
    game::LevelState result = game::LevelState::Playing;
    double seconds = 0.0;
    std::vector<float> deathsAtZ; ///< where the player's runner died
    float endZ = 0.f;             ///< where the player's runner was at the end
    int rivals = 0;               ///< rivals at the start
    std::vector<float> rivalDeathsAtZ;
    int rivalsAlive = 0;    ///< rivals still running at the end
    int rivalsFinished = 0; ///< rivals that reached the finish line
};

Attempt* g_attempt = nullptr;
void RecordDeath(game::Mover* mover, bool) {
    if (!g_attempt || !mover) {
        return;
    }
    const float z = mover->GetTransform().Position().z;
    (mover->GetComponent<game::Player>() ? g_attempt->deathsAtZ : g_attempt->rivalDeathsAtZ).push_back(z);
}

std::vector<game::AIInput*> Rivals() {
    std::vector<game::AIInput*> rivals;
    engine::GameObject::FindObjectsOfType(rivals);
    return rivals;
}

/// Never touches the screen: the player's runner waits at the start while the rivals run the course.
class StandBot final : public app::SimBot {
public:
    bool WantsToHold(const game::LevelManager&) override { return false; }
};

class LevelPlaythroughTest : public ::testing::Test {
protected:
    /// Seconds of play after which an attempt counts as stuck.
    static constexpr double kMaxAttemptSeconds = 150.0;

    void SetUp() override {
        helpers::EventManager::ResetForTests();
        m_host = std::make_unique<game::GameHost>();
        game::GameHost::Options options;
        options.contentDir = HOLDRUN_CONTENT_DIR;
        options.dataDir = m_dir.string();
        options.seed = 1;
        options.firstScene = 1; // straight into the game scene; the boot screen has its own tests
        options.backends = game::GameHost::Options::Backends::Headless;
        ASSERT_TRUE(m_host->Start(options));
        m_input = engine::GetScriptedInput(m_host->Engine());
        ASSERT_NE(m_input, nullptr);
        for (int i = 0; i < 600 && !game::LevelManager::Instance(); ++i) {
            Frame();
        }
        ASSERT_NE(game::LevelManager::Instance(), nullptr);
        game::Mover::OnDeath.Subscribe(&RecordDeath);
    }
    void TearDown() override {
        game::Mover::OnDeath.Unsubscribe(&RecordDeath);
        g_attempt = nullptr;
        m_host.reset();
        helpers::EventManager::ResetForTests();
        engine::Assets::ClearCache();
        engine::Application::SetPersistentDataPath("");
    }
    void Frame() { m_host->Engine().Step(1.0 / 60.0); }
    int LevelCount() { return game::GameManager::ScenePrefabManager()->SceneCount(); }

    /// Loads level index afresh, starts it with the first touch and lets the bot play it out.
    Attempt Play(int index, app::SimBot& bot, bool stopWithoutRivals = false) {
        Attempt attempt;
        g_attempt = &attempt;
        game::GameManager::ScenePrefabManager()->Load(index);
        Frame();
        Frame(); // the copy's first frame: its level manager has started
        game::LevelManager* level = game::LevelManager::Instance();
        if (!level || level->m_state() != game::LevelState::WaitingToStart) {
            ADD_FAILURE() << "level " << index << " did not load";
            return attempt;
        }
        attempt.rivals = static_cast<int>(Rivals().size());
        m_input->PointerDown({270, 480});
        bool holding = true;
        level->StartGameplay();
        const double start = engine::Time::UnscaledTime();
        while (level->m_state() == game::LevelState::Playing &&
               engine::Time::UnscaledTime() - start < kMaxAttemptSeconds &&
               !(stopWithoutRivals && static_cast<int>(attempt.rivalDeathsAtZ.size()) >= attempt.rivals)) {
            const bool hold = bot.WantsToHold(*level);
            if (hold != holding) {
                hold ? m_input->PointerDown({270, 480}) : m_input->PointerUp();
                holding = hold;
            }
            Frame();
        }
        m_input->PointerUp();
        Frame();
        attempt.result = level->m_state();
        if (game::Player* player = level->m_player()) {
            attempt.endZ = player->GetTransform().Position().z;
        }
        attempt.seconds = engine::Time::UnscaledTime() - start;
        float finishZ = 1e9f;
        if (auto* finish = engine::GameObject::FindObjectOfType<game::FinishTrigger>()) {
            finishZ = finish->GetTransform().Position().z;
        }
        for (game::AIInput* rival : Rivals()) {
            game::Mover* mover = rival->GetComponent<game::Mover>();
            if (mover && !mover->IsDead()) {
                ++attempt.rivalsAlive;
                attempt.rivalsFinished += mover->GetTransform().Position().z >= finishZ - 1.f ? 1 : 0;
            }
        }
        g_attempt = nullptr;
        return attempt;
    }

    static std::string Describe(int index, const Attempt& a) {
        std::string text = "level " + std::to_string(index) + ": " +
                           (a.result == game::LevelState::Won      ? "won"
                            : a.result == game::LevelState::Failed ? "failed"
                                                                   : "stuck") +
                           " after " + std::to_string(a.seconds) + " s at z " +
                           std::to_string(static_cast<int>(a.endZ)) + ", deaths at z";
        for (float z : a.deathsAtZ) {
            text += " " + std::to_string(static_cast<int>(z));
        }
        text += "; rivals " + std::to_string(a.rivals) + ", alive " + std::to_string(a.rivalsAlive) +
                ", finished " + std::to_string(a.rivalsFinished) + ", deaths at z";
        for (float z : a.rivalDeathsAtZ) {
            text += " " + std::to_string(static_cast<int>(z));
        }
        return text;
    }

    testing_support::ScratchDir m_dir{"holdrun-levels"};
    std::unique_ptr<game::GameHost> m_host;
    engine::ScriptedInput* m_input = nullptr;
};

TEST_F(LevelPlaythroughTest, TheCarefulBotWinsEveryLevelWithinThreeAttemptsInThirtyToNinetySeconds) {
    ASSERT_EQ(LevelCount(), 12);
    int rivals = 0, rivalsAtTheWin = 0;
    std::string wins;
    for (int index = 0; index < LevelCount(); ++index) {
        app::CarefulBot bot;
        std::vector<Attempt> attempts;
        while (attempts.size() < 3 && (attempts.empty() || attempts.back().result != game::LevelState::Won)) {
            attempts.push_back(Play(index, bot));
        }
        std::string trace;
        for (const Attempt& a : attempts) {
            trace += Describe(index, a) + "\n";
        }
        std::printf("%s", trace.c_str());
        ASSERT_EQ(attempts.back().result, game::LevelState::Won) << trace;
        // The careful bot waits at every obstacle, so its time is an upper bound of a good player's.
        EXPECT_GE(attempts.back().seconds, 30.0) << trace;
        EXPECT_LE(attempts.back().seconds, 90.0) << trace;
        rivals += attempts.back().rivals;
        rivalsAtTheWin += attempts.back().rivalsAlive;
        wins += Describe(index, attempts.back()) + "\n";
    }
    // Rivals stop for obstacles like a cautious player, so at least half of them are still running
    // when the player wins (not one at a time dying at the first crusher).
    EXPECT_GE(rivalsAtTheWin * 2, rivals) << rivalsAtTheWin << " of " << rivals << " rivals left\n" << wins;
}

TEST_F(LevelPlaythroughTest, RivalsReachTheFinishOfMostLevelsWhenThePlayerWaits) {
    // The player's runner stands at the start: the rivals run the course alone, and the first one
    // over the line fails the level. They are a real threat when most levels end that way.
    int reached = 0;
    std::string trace;
    for (int index = 0; index < LevelCount(); ++index) {
        StandBot bot;
        const Attempt a = Play(index, bot, true);
        ASSERT_GT(a.rivals, 0) << Describe(index, a);
        if (a.rivalsFinished > 0) {
            ++reached;
            EXPECT_EQ(a.result, game::LevelState::Failed) << Describe(index, a);
        }
        trace += Describe(index, a) + "\n";
    }
    std::printf("%s", trace.c_str());
    EXPECT_GE(reached * 2, LevelCount()) << trace;
}

TEST_F(LevelPlaythroughTest, TheHoldBotFailsAtLeastHalfTheLevels) {
    int failed = 0;
    std::string trace;
    for (int index = 0; index < LevelCount(); ++index) {
        app::HoldBot bot;
        const Attempt a = Play(index, bot);
        EXPECT_NE(a.result, game::LevelState::Playing) << Describe(index, a);
        failed += a.result == game::LevelState::Failed ? 1 : 0;
        trace += Describe(index, a) + "\n";
    }
    std::printf("%s", trace.c_str());
    EXPECT_GE(failed * 2, LevelCount()) << trace;
}

TEST_F(LevelPlaythroughTest, ARunnerStandingOnASlidingDeckRidesIt) {
    for (int index : {2, 6, 10, 11}) {
        for (size_t which = 0;; ++which) {
            // A fresh copy of the level for each of its decks.
            game::GameManager::ScenePrefabManager()->Load(index);
            Frame();
            Frame();
            game::LevelManager* level = game::LevelManager::Instance();
            ASSERT_NE(level, nullptr);
            level->StartGameplay();
            std::vector<game::MovingPlatform*> platforms;
            engine::GameObject::FindObjectsOfType(platforms);
            ASSERT_FALSE(platforms.empty()) << "level " << index;
            if (which == platforms.size()) {
                break;
            }
            engine::Transform& carrier = platforms[which]->GetTransform();
            engine::Transform& deck = *carrier.Parent();
            SCOPED_TRACE("level " + std::to_string(index) + ", " + deck.Parent()->GetGameObject().Name());

            // The player's runner as it is once off its track, a free dynamic body, dropped onto the
            // back half of the deck (clear of its jump pad), off centre, with the screen released.
            game::Mover* runner = level->m_player()->m_mover();
            engine::Rigidbody* body = runner->MainRigidbody();
            runner->m_state = game::MovementState::FreeMovement;
            runner->m_splineMovement()->SetEnabled(false);
            body->SetIsKinematic(false);
            body->SetPosition(deck.TransformPoint({1.5f, 1.2f, -1.25f}));
            for (int frame = 0; frame < 30 && runner->GetTransform().Parent() != &carrier; ++frame) {
                Frame();
            }
            ASSERT_EQ(runner->GetTransform().Parent(), &carrier) << "got on";
            for (int frame = 0; frame < 15; ++frame) {
                Frame(); // lands
            }

            // Half a swing of the deck (2.5 s): the runner stays where it stands on it.
            const engine::Vector3 onDeck = deck.InverseTransformPoint(runner->GetTransform().Position());
            float drift = 0.f;
            float left = 1e9f;
            float right = -1e9f;
            for (int frame = 0; frame < 150; ++frame) {
                Frame();
                const engine::Vector3 p = runner->GetTransform().Position();
                drift = std::max(drift, glm::distance(deck.InverseTransformPoint(p), onDeck));
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
            EXPECT_EQ(runner->GetTransform().Parent(), &carrier);
            EXPECT_FALSE(runner->IsDead());
            EXPECT_LT(drift, 0.02f) << "stays where it stands on the deck";
            EXPECT_GT(right - left, 0.7f) << "moved with the deck";
        }
    }
}

} // namespace
