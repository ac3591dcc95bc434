// HUDCoins: the HUD's coin counter. It shows the player's coins (a CurrencyDisplayManager beside it,
// created with the saved amount) and follows every change of them: the coins of a win wait for the
// win screen to open and then fly from its coin icon to the counter, which counts up when they
// arrive; coins changed anywhere else count at once, without flyers. Every addition also floats a
// "+N" up from the counter. Flyers and floating texts are drawn on an overlay canvas of their own,
// sorted above the UI canvas, so they pass over the win screen; both come from pools.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace engine {
class Canvas;
class Text;
} // namespace engine

namespace helpers {
class CurrencyDisplayManager;
class ObjectPool;
} // namespace helpers

namespace game {

class UIWinCoins;

class HUDCoins final : public engine::Behaviour {
    ENGINE_COMPONENT(HUDCoins, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<HUDCoins>& t);

    /// The counter; the first one at or below this object when none is set.
    engine::Ref<helpers::CurrencyDisplayManager> m_counter;
    /// The label that shows the counter's value; the counter's child "Label" when none is set.
    engine::Ref<engine::Text> m_label;
    /// The floating "+N" (a template whose label carries a UIFadingText).
    engine::AssetRef<engine::Prefab> m_floatingTextPrefab;
    /// Floating texts alive at once at most.
    int32_t m_floatingTextPoolSize = 4;
    /// Where a floating text starts, from the counter's centre, in canvas units of the reference
    /// resolution (scaled with the canvas).
    engine::Vector2 m_floatingTextOffset{0.f, -90.f};
    /// Composite format of the floating text; {0} is the number of coins added.
    std::string m_floatingTextFormat = "+{0}";

    helpers::CurrencyDisplayManager* Counter() const { return m_counter.Get(); }
    /// The canvas the flyers and floating texts are drawn on (above the UI canvas), or null.
    engine::Canvas* OverlayCanvas() const { return m_overlayCanvas.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnCoinsChanged(int64_t newAmount, int64_t change);
    void CreateOverlay();
    void FloatText(int64_t added, float delay);

    engine::Ref<engine::GameObject> m_overlay;
    engine::Ref<engine::Canvas> m_overlayCanvas;
    engine::Ref<helpers::ObjectPool> m_floatingTextPool;
    bool m_subscribed = false;
    bool m_hasPending = false;
    int64_t m_pendingAmount = 0;
    int64_t m_pendingAdded = 0;
    int64_t m_shownValue = -1;
};

} // namespace game
