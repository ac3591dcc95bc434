// A headless engine for tests: simulated clock, default project settings, log captured.
#pragma once

#include "ScratchDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { CreateEngine(engine::EngineConfig{}); }
    void TearDown() override { m_engine.reset(); }

    void CreateEngine(engine::EngineConfig config) {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>(std::move(config));
    }
    /// Runs frames of dt seconds on the simulated clock.
    void Frames(int count, double dt = 1.0 / 60.0) { m_engine->StepFrames(count, dt); }

    engine::Engine& Engine() { return *m_engine; }

    engine::LogCapture m_log;
    std::unique_ptr<engine::Engine> m_engine;
};

/// The engine with a persistent data folder of the test's own, fresh and empty.
class DataFolderEngineFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Application::SetPersistentDataPath(m_dir.string());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Application::SetPersistentDataPath("");
    }
    ScratchDir m_dir{"holdrun-data"};
};

} // namespace testing_support
