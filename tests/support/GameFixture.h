// A headless game for scenario tests: the engine with input, physics, animation and tweens, the
// test content (tests/data) with its project settings, a game manager holding the test tuning
// record, and a main camera with the game camera. Levels load through the level loader exactly as
// the game loads them.
#pragma once

#include "ScratchDir.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game {
class GameManagerData;
class LevelManager;
class Mover;
class GameCamera;
} // namespace game

namespace testing_support {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Loads a level template (path under tests/data) as the only level and runs one frame, so its
    /// components have started.
    game::LevelManager& LoadLevel(const std::string& path);
    game::LevelManager& Level();
    void Frames(int count, double dt = 1.0 / 60.0) { m_engine->StepFrames(count, dt); }
    /// Runs frames until the predicate holds or maxSeconds of game time passed; true if it held.
    template <class Pred> bool RunUntil(Pred pred, double maxSeconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < maxSeconds; t += dt) {
            if (pred()) {
                return true;
            }
            Frames(1, dt);
        }
        return pred();
    }
    /// The player's screen press, as the scripted input gives it (effective from the next frame).
    void Hold();
    void Release();
    void StartGameplay();

    game::Mover* PlayerMover();
    game::Mover* FindMover(const std::string& name);
    game::GameCamera* Camera() { return m_camera; }
    /// The scripted input behind Hold and Release, for touches and keys.
    engine::ScriptedInput& Input() { return *m_input; }
    /// The tuning record the game manager holds (tests may change it before loading a level).
    game::GameManagerData& Data();
    engine::Engine& Engine() { return *m_engine; }

    engine::LogCapture m_log;

private:
    std::unique_ptr<engine::Engine> m_engine;
    engine::ScriptedInput* m_input = nullptr;
    game::GameCamera* m_camera = nullptr;
    /// The persistent folder of this test (the game manager loads and saves its record there).
    ScratchDir m_dataDir{"holdrun-gamefixture"};
};

} // namespace testing_support
