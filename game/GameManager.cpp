#include "game/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/analytics/FacebookManager.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelReward.h"
#include "helpers/EventManager.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {
/// The count of the level after a win; it stays at its maximum instead of overflowing.
int32_t NextLevelCount(int32_t count) {
    return count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
}
} // namespace

engine::Ref<GameManager> GameManager::s_instance;

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("m_data", &GameManager::m_data);
}

const GameManagerData& GameManager::Data() {
    static const GameManagerData kDefaults;
    GameManager* instance = s_instance.Get();
    return instance && instance->m_data ? *instance->m_data : kDefaults;
}

GameProgressManager* GameManager::Progress() {
    GameManager* instance = s_instance.Get();
    return instance ? instance->m_progress.get() : nullptr;
}

game::SaveDataManager* GameManager::SaveDataManager() {
    GameManager* instance = s_instance.Get();
    return instance ? instance->m_saveDataManager.get() : nullptr;
}

helpers::ScenePrefabManager* GameManager::ScenePrefabManager() {
    GameManager* instance = s_instance.Get();
    return instance ? instance->m_scenePrefabManager.Get() : nullptr;
}

int GameManager::CurrentLevelIndex() {
    helpers::ScenePrefabManager* manager = ScenePrefabManager();
    return manager ? manager->CurrentSceneIndex() : -1;
}

engine::Transform* GameManager::CurrentSceneTransform() {
    helpers::ScenePrefabManager* manager = ScenePrefabManager();
    engine::GameObject* live = manager ? manager->CurrentScene() : nullptr;
    return live ? &live->GetTransform() : nullptr;
}

void GameManager::Awake() {
    if (s_instance.Get() && s_instance.Get() != this) {
        // The first game manager stays the only one; this copy does nothing, ever.
        SetEnabled(false);
        engine::Destroy(&GetGameObject());
        return;
    }
    s_instance = this;
    m_isInstance = true;
    engine::DontDestroyOnLoad(&GetGameObject());
    engine::Application::SetTargetFrameRate(kTargetFrameRate);

    m_scenePrefabManager = GetComponent<helpers::ScenePrefabManager>();
    m_uiManager = GetGameObject().GetComponentInChildren<IGameUIManager>(true);

    LevelManager::OnLevelCompleted.Subscribe(this, &GameManager::OnLevelCompleted);
    if (IGameUIManager* ui = m_uiManager.Get()) {
        ui->WinContinueCallback().Subscribe(this, &GameManager::OnWinContinue);
        ui->LoseRetryCallback().Subscribe(this, &GameManager::OnLoseRetry);
    }

    m_saveDataManager = std::make_unique<game::SaveDataManager>();
    m_saveDataManager->Create();
    m_saveDataManager->Load();
    m_progress = std::make_unique<GameProgressManager>();
    m_progress->Create();
    m_progress->Load();
    engine::QualitySettings::SetQualityLevel(m_saveDataManager->Data().m_settings.graphicsQuality, true);
}

void GameManager::Start() {
    if (!m_isInstance) {
        return;
    }
    if (helpers::ScenePrefabManager* levels = m_scenePrefabManager.Get()) {
        // A level already made live before this first frame (a test harness placing its own level)
        // is kept rather than copied a second time.
        if (levels->CurrentSceneIndex() < 0) {
            levels->Init(m_saveDataManager->Data().m_levelIndex);
        }
    } else {
        engine::Debug::LogError("GameManager needs a ScenePrefabManager on its object to load levels");
    }
    if (IGameUIManager* ui = m_uiManager.Get()) {
        IGameUIManager::InitSettings settings;
        settings.privacyPolicySaveData = m_saveDataManager.get();
        ui->InitGameUI(settings);
    }
}

void GameManager::Update() {
    if (!m_isInstance) {
        return;
    }
    helpers::EventManager::Process(kEventProcessBudget);
    // A saved level beyond the project's levels (a record of another build) stands for the nearest
    // one; compared as saved it would differ for ever and the quality would be set again every frame.
    const int levels = static_cast<int>(engine::ProjectSettings::Current().qualityLevels.size());
    const int saved =
        std::clamp(m_saveDataManager->Data().m_settings.graphicsQuality, 0, std::max(levels - 1, 0));
    if (engine::QualitySettings::GetQualityLevel() != saved) {
        engine::QualitySettings::SetQualityLevel(saved, true);
    }
}

void GameManager::OnDestroy() {
    // Only the instance subscribed (in Awake); a second copy leaves everything as it was.
    if (!m_isInstance) {
        return;
    }
    LevelManager::OnLevelCompleted.Unsubscribe(this, &GameManager::OnLevelCompleted);
    if (IGameUIManager* ui = m_uiManager.Get()) {
        ui->WinContinueCallback().Unsubscribe(this, &GameManager::OnWinContinue);
        ui->LoseRetryCallback().Unsubscribe(this, &GameManager::OnLoseRetry);
    }
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

int GameManager::ChooseNextLevel(int levelIndex, int sceneCount) const {
    const SaveData& save = m_saveDataManager->Data();
    if (save.m_numCompletedLevels < sceneCount) {
        return (levelIndex + 1) % sceneCount;
    }
    // Every template has been completed once: any other level at or above the designer's minimum,
    // uniformly. The candidates are counted, never collected, so completing a level allocates nothing.
    const int minimum = Data().m_randomLevelIndexMin;
    auto isCandidate = [&](int i) {
        return i != levelIndex && i >= minimum;
    };
    int count = 0;
    for (int i = 0; i < sceneCount; ++i) {
        count += isCandidate(i) ? 1 : 0;
    }
    if (count == 0) {
        engine::Debug::LogWarning("No level other than the completed one can follow it; it is played again");
        return std::clamp(levelIndex, 0, sceneCount - 1);
    }
    int pick = engine::Random::Range(0, count);
    for (int i = 0; i < sceneCount; ++i) {
        if (isCandidate(i) && pick-- == 0) {
            return i;
        }
    }
    return std::clamp(levelIndex, 0, sceneCount - 1);
}

void GameManager::OnLevelCompleted(int levelIndex) {
    if (!m_isInstance) {
        return;
    }
    helpers::ScenePrefabManager* levels = m_scenePrefabManager.Get();
    const int sceneCount = levels ? levels->SceneCount() : 0;
    if (sceneCount <= 0) {
        engine::Debug::LogError("GameManager cannot choose the next level: there are no level templates");
        return;
    }
    SaveData& save = m_saveDataManager->Data();
    save.m_numCompletedLevels = std::max(save.m_numCompletedLevels, levelIndex + 1);
    save.m_levelIndex = ChooseNextLevel(levelIndex, sceneCount);
    save.m_levelLoop = save.m_levelCount / sceneCount;
    SaveResumingAfterTheWin();
    engine::Transform* level = CurrentSceneTransform();
    m_lastWinCoins = LevelReward::CoinsFor(level ? &level->GetGameObject() : nullptr);
    m_lastWinMultiplied = false;
    m_progress->AddCoins(m_lastWinCoins);
    if (FacebookManager* analytics = FacebookManager::Instance()) {
        analytics->SendLevelFinish(levelIndex, true);
    }
}

bool GameManager::MultiplyLastWinCoins(int factor) {
    if (!m_isInstance || m_lastWinMultiplied || factor < 2 || m_lastWinCoins <= 0) {
        return false;
    }
    m_lastWinMultiplied = true;
    // The product saturates with the coins themselves rather than overflowing.
    const int64_t extra = m_lastWinCoins > std::numeric_limits<int64_t>::max() / (factor - 1)
                              ? std::numeric_limits<int64_t>::max()
                              : m_lastWinCoins * (factor - 1);
    m_progress->AddCoins(extra);
    return true;
}

void GameManager::SaveResumingAfterTheWin() {
    // The file already names the next level, which is what a new run plays after a quit or a kill
    // on the win screen; it gets that level's count with it, so the HUD of that run numbers the
    // level it plays. The live record keeps the won level's count until Continue: this run's HUD
    // and analytics go on numbering the level still on screen, and a restart there replays it.
    // Every save until Continue (a setting changed or a consent given on the win screen) keeps it.
    m_saveDataManager->SetLevelCountToSave(NextLevelCount(m_saveDataManager->Data().m_levelCount));
    m_saveDataManager->Save();
}

void GameManager::OnWinContinue() {
    if (!m_isInstance) {
        return;
    }
    // An interstitial the pacing allows comes first; the next level waits until it has closed.
    if (GameAdTimeManager* ads = GameAdTimeManager::Instance();
        ads && ads->ShowInterstitialOrReviewPrompt([this] { ContinueAfterWin(); })) {
        return;
    }
    ContinueAfterWin();
}

void GameManager::ContinueAfterWin() {
    if (helpers::ScenePrefabManager* levels = m_scenePrefabManager.Get()) {
        levels->Load(m_saveDataManager->Data().m_levelIndex);
    }
    int32_t& count = m_saveDataManager->Data().m_levelCount;
    count = NextLevelCount(count);
    m_saveDataManager->SetLevelCountToSave(std::nullopt);
    m_saveDataManager->Save();
}

void GameManager::RestartLevel() {
    if (!m_isInstance) {
        return;
    }
    if (helpers::ScenePrefabManager* levels = m_scenePrefabManager.Get()) {
        levels->Load(levels->CurrentSceneIndex());
    }
}

} // namespace game
