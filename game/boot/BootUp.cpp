/*
 * Runs two real-time timers in turn: the one started in Start delays the scene load, and its end
 * starts the one that paces the bar. A background load leaves an operation whose progress later
 * updates turn into the fill amount; a direct load leaves none, so the fill stays at 0.
 */
#include "game/boot/BootUp.h"

#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace game {

void BootUp::Reflect(engine::TypeBuilder<BootUp>& t) {
    t.Field("m_delayLoadScene", &BootUp::m_delayLoadScene);
    t.Field("m_loadAsync", &BootUp::m_loadAsync);
    t.Field("m_loadingBar", &BootUp::m_loadingBar);
    t.Field("m_smooth", &BootUp::m_smooth);
    t.Field("m_maxSmoothLoadingTime", &BootUp::m_maxSmoothLoadingTime);
}

void BootUp::Start() {
    m_delayTimer.Start(m_delayLoadScene, true);
    if (m_loadingBar) {
        m_fillAmount = 0.f;
    }
}

void BootUp::Update() {
    m_delayTimer.UpdateRealTime();
    m_loadingTimer.UpdateRealTime();

    if (m_delayTimer.Elapsed()) {
        m_delayTimer.Stop();
        if (m_loadAsync) {
            m_asyncOperation = engine::SceneManager::LoadSceneAsync(kGameSceneBuildIndex);
        } else {
            engine::SceneManager::LoadScene(kGameSceneBuildIndex);
        }
        m_loadingTimer.Start(m_maxSmoothLoadingTime, true);
    }

    if (m_asyncOperation) {
        if (m_loadingBar) {
            // With a load progress of 0.9 and the loading timer halfway, the smoothed fill is 0.9
            // * 0.5 = 0.45.
            float fill = std::max(m_fillAmount, m_asyncOperation->Progress());
            if (m_smooth) {
                fill *= m_loadingTimer.Progress();
            }
            m_fillAmount = std::clamp(fill, 0.f, 1.f);
        }
        if (m_asyncOperation->IsDone()) {
            m_asyncOperation->allowSceneActivation = true;
            if (m_loadingBar) {
                m_fillAmount = 1.f;
            }
        }
    }
}

} // namespace game
