// BootUp: the boot scene's component. It waits a few seconds of real time behind a loading bar,
// then loads the game scene (build index 1), in the background with the bar following the load's
// progress, or at once. The bar's fill amount is kept here; the widget that draws it reads it.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "helpers/Timer.h"

#include <memory>

namespace game {

class BootUp : public engine::Behaviour {
    ENGINE_COMPONENT(BootUp, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BootUp>& t);

    static constexpr int kGameSceneBuildIndex = 1;

    /// Real time to wait before the game scene starts loading, in seconds.
    float m_delayLoadScene = 5.f;
    /// Load the game scene in the background (with the bar) or at once.
    bool m_loadAsync = true;
    /// The loading bar's object; without one no fill is kept.
    engine::Ref<engine::GameObject> m_loadingBar;
    /// Scale the bar by m_loadingTimer's progress so it cannot jump to full at once.
    bool m_smooth = true;
    /// Duration of m_loadingTimer, in seconds.
    float m_maxSmoothLoadingTime = 2.f;

    /// The bar's fill amount in [0, 1].
    float LoadingBarFill() const { return m_fillAmount; }
    const helpers::Timer& DelayTimer() const { return m_delayTimer; }
    const helpers::Timer& LoadingTimer() const { return m_loadingTimer; }
    /// The background load in progress, or null.
    const engine::AsyncOperation* AsyncOperation() const { return m_asyncOperation.get(); }

    void Start() override;
    void Update() override;

private:
    helpers::Timer m_delayTimer;
    helpers::Timer m_loadingTimer;
    std::shared_ptr<engine::AsyncOperation> m_asyncOperation;
    float m_fillAmount = 0.f;
};

} // namespace game
