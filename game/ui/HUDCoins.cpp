#include "game/ui/HUDCoins.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/UIWinCoins.h"
#include "helpers/ObjectPool.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFadingText.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"

namespace game {

void HUDCoins::Reflect(engine::TypeBuilder<HUDCoins>& t) {
    t.Field("m_counter", &HUDCoins::m_counter)
        .Field("m_label", &HUDCoins::m_label)
        .Field("m_floatingTextPrefab", &HUDCoins::m_floatingTextPrefab)
        .Field("m_floatingTextPoolSize", &HUDCoins::m_floatingTextPoolSize)
        .Field("m_floatingTextOffset", &HUDCoins::m_floatingTextOffset)
        .Field("m_floatingTextFormat", &HUDCoins::m_floatingTextFormat);
}

namespace {

/// The win screen's coins when that screen has been made, else null.
UIWinCoins* WinCoinsOrNull() {
    GameUIManager* ui = GameUIManager::Instance();
    static const std::string kWinScreen = "WinScreen";
    helpers::UIElement* screen = ui ? ui->GetUIElement(kWinScreen) : nullptr;
    return screen ? screen->GetGameObject().GetComponentInChildren<UIWinCoins>(true) : nullptr;
}

/// A win's screen is on its way: its delay runs, or it is still opening.
bool WinScreenIsComing(const UIWinCoins* coins) {
    const GameUIManager* ui = GameUIManager::Instance();
    if (ui && ui->WinScreenTimer().State() != helpers::TimerState::Disabled) {
        return true;
    }
    return coins && coins->IsOpening();
}

} // namespace

void HUDCoins::Awake() {
    if (!m_counter) {
        m_counter = GetGameObject().GetComponentInChildren<helpers::CurrencyDisplayManager>(true);
    }
    if (!m_label && m_counter) {
        if (engine::Transform* label = m_counter->GetTransform().Find("Label")) {
            m_label = label->GetGameObject().GetComponent<engine::Text>();
        }
    }
    if (!m_subscribed) {
        GameProgressManager::OnCoinsChanged.Subscribe(this, &HUDCoins::OnCoinsChanged);
        m_subscribed = true;
    }
    CreateOverlay();
}

void HUDCoins::CreateOverlay() {
    const engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>(true);
    if (!canvas) {
        return; // not on a canvas: flyers and texts stay under the counter
    }
    // A canvas of its own beside the UI canvas (not inside it, where it would be drawn in the
    // tree's order), with the same scaler, so positions mean the same on both.
    engine::GameObject* overlay = engine::GameObject::Create("HUDOverlay", canvas->GetTransform().Parent());
    overlay->AddComponent<engine::RectTransform>();
    auto* overlayCanvas = overlay->AddComponent<engine::Canvas>();
    overlayCanvas->m_renderMode = canvas->m_renderMode;
    overlayCanvas->m_worldCamera = canvas->m_worldCamera;
    overlayCanvas->m_sortingOrder = canvas->m_sortingOrder + 1;
    overlayCanvas->m_scaleMode = canvas->m_scaleMode;
    overlayCanvas->m_referenceResolution = canvas->m_referenceResolution;
    overlayCanvas->m_screenMatchMode = canvas->m_screenMatchMode;
    overlayCanvas->m_matchWidthOrHeight = canvas->m_matchWidthOrHeight;
    overlayCanvas->m_scaleFactor = canvas->m_scaleFactor;
    m_overlay = overlay;
    m_overlayCanvas = overlayCanvas;

    if (helpers::CurrencyDisplayManager* counter = m_counter.Get()) {
        if (helpers::UIFlyerSpawner* spawner = counter->m_flyerSpawner.Get()) {
            spawner->m_flyerParent = &overlay->GetTransform();
        }
    }
    if (m_floatingTextPrefab) {
        engine::GameObject* holder = engine::GameObject::Create("FloatingTextPool", &overlay->GetTransform());
        holder->AddComponent<engine::RectTransform>()->StretchToParent();
        auto* pool = holder->AddComponent<helpers::ObjectPool>();
        pool->m_prefab = m_floatingTextPrefab;
        pool->m_capacity = m_floatingTextPoolSize;
        pool->Init();
        m_floatingTextPool = pool;
    }
}

void HUDCoins::Start() {
    const GameProgressManager* progress = GameManager::Progress();
    if (helpers::CurrencyDisplayManager* counter = m_counter.Get()) {
        counter->Create(progress ? progress->Coins() : 0);
    }
}

void HUDCoins::OnCoinsChanged(int64_t newAmount, int64_t change) {
    // Handed to the counter on the next frame, when it is known whether a win screen will show
    // these coins; changes meanwhile merge into one.
    m_hasPending = true;
    m_pendingAmount = newAmount;
    if (change > 0) {
        m_pendingAdded = m_pendingAdded > INT64_MAX - change ? INT64_MAX : m_pendingAdded + change;
    }
}

void HUDCoins::Update() {
    helpers::CurrencyDisplayManager* counter = m_counter.Get();
    if (!m_hasPending || !counter) {
        return;
    }
    UIWinCoins* winCoins = WinCoinsOrNull();
    const bool fly = m_pendingAdded > 0 && winCoins && winCoins->IsOpen() && winCoins->Icon();
    if (!fly && m_pendingAdded > 0 && WinScreenIsComing(winCoins)) {
        return; // the coins leave the win screen once it has opened
    }
    helpers::CurrencyDisplayEventData evt;
    evt.newAmount = m_pendingAmount;
    evt.amountAdded = fly ? m_pendingAdded : 0;
    evt.delay = 0.f;
    if (fly) {
        counter->m_flyerSpawnerData.startTransform = winCoins->Icon();
    }
    counter->OnCurrencyAdded(evt);
    if (m_pendingAdded > 0) {
        // Flown coins float their "+N" as the count starts, when the first ones have arrived.
        FloatText(m_pendingAdded, fly ? counter->m_textUpdateDelay : 0.f);
    }
    m_hasPending = false;
    m_pendingAdded = 0;
}

void HUDCoins::FloatText(int64_t added, float delay) {
    helpers::ObjectPool* pool = m_floatingTextPool.Get();
    const engine::Canvas* canvas = m_overlayCanvas.Get();
    if (!pool || !canvas) {
        return;
    }
    const float scale = canvas->ScaleFactor();
    const helpers::CurrencyDisplayManager* counter = m_counter.Get();
    const engine::Vector3 position =
        (counter ? counter->GetTransform() : GetTransform()).Position() +
        engine::Vector3{m_floatingTextOffset.x * scale, m_floatingTextOffset.y * scale, 0.f};
    helpers::ObjectHandle handle =
        pool->AcquireObject(position, engine::Quat::Identity(), engine::Vector3{1.f});
    engine::GameObject* copy = handle.obj.Get();
    auto* text = copy ? copy->GetComponentInChildren<helpers::UIFadingText>(true) : nullptr;
    if (!text) {
        handle.Free(); // the pool is exhausted (it has logged so), or the template has no fading text
        return;
    }
    text->Create(engine::Format(m_floatingTextFormat, added), position, delay, true, handle);
}

void HUDCoins::LateUpdate() {
    const helpers::CurrencyDisplayManager* counter = m_counter.Get();
    engine::Text* label = m_label.Get();
    if (!counter || !label) {
        return;
    }
    // Written only when the shown number changes: a steady counter makes no new text.
    if (counter->CurrentValue() != m_shownValue) {
        m_shownValue = counter->CurrentValue();
        label->SetText(counter->TextAnimator().Text());
    }
}

void HUDCoins::OnDestroy() {
    if (m_subscribed) {
        GameProgressManager::OnCoinsChanged.Unsubscribe(this, &HUDCoins::OnCoinsChanged);
        m_subscribed = false;
    }
    if (engine::GameObject* overlay = m_overlay.Get()) {
        engine::Destroy(overlay);
    }
}

} // namespace game
