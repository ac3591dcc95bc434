// UI canvas: the per-frame costs of the game's screens built from the content templates (the HUD,
// the win screen and a message box open at once) on a 540 × 960 screen, headless: building the
// overlay draw list (labels already rasterised), one frame of pointer processing with the pointer
// moving over the screens, and the first rasterising of a label. Counter: heap allocations per
// iteration (the per-frame paths should make none). The HUD alone, as the game shows it while a
// level runs, gives the UI's cost per frame: a frame of its own updates and pointer processing plus
// the overlay, with a label moving every frame as the HUD's animated hint does. The reward widgets
// from their templates (a coin counter counting with coins in flight from its pool, a fill bar
// following a moving target and five floating labels over moving world objects) give theirs.
#include "engine/content/Assets.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "game/GameHost.h"
#include "helpers/ui/UIElement.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFadingText.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"
#include "helpers/ui/widgets/UISpaceConverter.h"
#include "testing/AssetOrNull.h"
#include "testing/RenderScene.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

/// A headless engine with one canvas (event system and UI manager) at the phone's screen size.
struct CanvasEngine {
    std::unique_ptr<Engine> engine;
    helpers::UIManager* manager = nullptr;

    CanvasEngine() {
        Debug::SetConsoleEnabled(false);
        game::GameHost::RegisterAllTypes();
        Assets::SetRoot(HOLDRUN_CONTENT_DIR);
        Screen::SetSize(540, 960);
        engine = std::make_unique<Engine>();
        engine->AddSystem(std::make_unique<InputSystem>());
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<EventSystem>();
        manager = canvas->AddComponent<helpers::UIManager>();
    }

    /// Runs a second of frames and one overlay build, so that what is measured is steady.
    void WarmUp() {
        engine->StepFrames(60);
        OverlayDrawList warm;
        UIRenderer::Instance().BuildOverlay(warm, 540, 960);
    }
};

struct Screens : CanvasEngine {
    Screens() {
        manager->m_blackBackgroundPrefab =
            testing_support::AssetOrNull(Assets::Load<Prefab>("ui/BlackBackground.prefab.json"));
        manager->m_messageBoxPrefab =
            testing_support::AssetOrNull(Assets::Load<Prefab>("ui/MessageBox.prefab.json"));
        manager->Init(nullptr, nullptr, 2, 1, -1);
        auto hud = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/HUD.prefab.json"));
        auto win = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/WinScreen.prefab.json"));
        manager->ActivateUniqueUIElement(hud.get(), helpers::UILifeTime::Permanent, false, 0);
        manager->ActivateUniqueUIElement(win.get(), helpers::UILifeTime::Permanent, false, 1);
        manager->OpenMessageBox("Quit?", "Do you really want to stop running?", 12, nullptr, {}, false);
        WarmUp();
    }
};

/// The game's HUD alone on the canvas, as during a run.
struct Hud : CanvasEngine {
    RectTransform* moving = nullptr;

    Hud() {
        manager->Init(nullptr, nullptr, 2, 1, -1);
        auto hud = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/HUD.prefab.json"));
        helpers::UIElement* element =
            manager->ActivateUniqueUIElement(hud.get(), helpers::UILifeTime::Permanent, false, 0);
        if (element) {
            if (Transform* label = element->GetTransform().Find("LevelText")) {
                moving = label->GetGameObject().GetComponent<RectTransform>();
            }
        }
        WarmUp();
    }
};

Screens& Shared() {
    static Screens screens;
    return screens;
}

void BM_UIHudFrame(benchmark::State& state) {
    // Its own engine, gone before the other screens are built: the HUD is measured alone.
    Hud hud;
    OverlayDrawList list;
    uint64_t allocations = 0;
    int i = 0;
    const Vector2 start = hud.moving ? hud.moving->AnchoredPosition() : Vector2{0.f};
    for (auto _ : state) {
        const float t = float(i++ % 120);
        if (hud.moving) {
            hud.moving->SetAnchoredPosition(start + Vector2{0.f, t});
        }
        InputEvent move;
        move.type = InputEvent::Type::MouseMove;
        move.position = Vector2{40.f + 3.f * t, 480.f};
        Input::QueueEvent(move);
        const uint64_t before = app::AllocationCount();
        hud.engine->Step(1.0 / 60.0);
        list.Clear();
        UIRenderer::Instance().BuildOverlay(list, 540, 960);
        allocations += app::AllocationCount() - before;
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = double(list.Vertices().size() / 4);
}
BENCHMARK(BM_UIHudFrame);

/// The reward widgets at work on the canvas: a counter that gets 10 coins every 2.5 s (so it is
/// always waiting, flying or counting), a bar whose target moves every frame, and five "+10" labels
/// that follow moving world objects and float up again and again.
struct RewardWidgets : CanvasEngine {
    helpers::CurrencyDisplayManager* counter = nullptr;
    helpers::UIFlyerSpawner* spawner = nullptr;
    helpers::UIFillImage* fill = nullptr;
    std::vector<helpers::UIFadingText*> texts;
    std::vector<Transform*> followed;
    int64_t coins = 0;
    int frame = 0;

    RewardWidgets() {
        testing_support::AddMainCamera({0.f, 3.f, -10.f}, {0.f, 0.f, 0.f}, Color::Black());
        Transform& root = manager->GetTransform();
        auto load = [](const char* path) {
            return testing_support::AssetOrNull(Assets::Load<Prefab>(path));
        };
        GameObject* start = GameObject::Create("CoinsFrom", &root);
        start->AddComponent<RectTransform>()->SetAnchoredPosition({0.f, -300.f});
        if (auto prefab = load("ui/widgets/CoinCounter.prefab.json")) {
            GameObject* go = Instantiate(*prefab, &root);
            go->GetComponent<RectTransform>()->SetAnchoredPosition({-300.f, 800.f});
            counter = go->GetComponent<helpers::CurrencyDisplayManager>();
            spawner = go->GetComponent<helpers::UIFlyerSpawner>();
            counter->m_flyerSpawnerData.startTransform = &start->GetTransform();
            counter->Create(0);
        }
        if (auto prefab = load("ui/widgets/FillBar.prefab.json")) {
            GameObject* go = Instantiate(*prefab, &root);
            fill = go->GetComponentInChildren<helpers::UIFillImage>();
        }
        if (auto prefab = load("ui/widgets/FloatingText.prefab.json")) {
            for (int i = 0; i < 5; ++i) {
                GameObject* runner = GameObject::Create("Runner");
                followed.push_back(&runner->GetTransform());
                GameObject* go = Instantiate(*prefab, &root);
                auto* follow = go->AddComponent<helpers::UISpaceConverter>();
                follow->m_target = &runner->GetTransform();
                follow->m_offsetToTarget = {0.f, 60.f};
                texts.push_back(go->GetComponentInChildren<helpers::UIFadingText>());
            }
        }
        // Ten seconds: pools made, lists and queues grown to what the stream needs.
        for (int i = 0; i < 600; ++i) {
            Frame();
        }
        WarmUp();
    }

    void Frame() {
        const float t = float(frame++) / 60.f;
        if (counter && frame % 150 == 1) {
            coins += 10;
            counter->OnCurrencyAdded({coins, 10, 0.f});
        }
        if (fill) {
            fill->SetTargetValue(0.5f + 0.5f * std::sin(t));
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            followed[i]->SetPosition({-4.f + 2.f * float(i), std::sin(t + float(i)), 2.f});
            if (texts[i] && texts[i]->Done()) {
                texts[i]->Create("+10", texts[i]->GetTransform().Position(), 0.1f * float(i), false);
            }
        }
        engine->Step(1.0 / 60.0);
    }
};

void BM_UIRewardWidgetsFrame(benchmark::State& state) {
    // Its own engine, like the HUD's: the widgets are measured alone.
    RewardWidgets widgets;
    OverlayDrawList list;
    uint64_t allocations = 0;
    size_t flyersSeen = 0;
    for (auto _ : state) {
        const uint64_t before = app::AllocationCount();
        widgets.Frame();
        list.Clear();
        UIRenderer::Instance().BuildOverlay(list, 540, 960);
        allocations += app::AllocationCount() - before;
        flyersSeen = std::max(flyersSeen, widgets.spawner ? widgets.spawner->FlyerCount() : 0);
        benchmark::DoNotOptimize(widgets.counter ? widgets.counter->TextAnimator().Text().data() : nullptr);
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["flyers_max"] = double(flyersSeen);
    state.counters["quads"] = double(list.Vertices().size() / 4);
}
BENCHMARK(BM_UIRewardWidgetsFrame);

void BM_UIBuildOverlay(benchmark::State& state) {
    Shared();
    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 540, 960);
    uint64_t allocations = 0;
    for (auto _ : state) {
        list.Clear();
        const uint64_t before = app::AllocationCount();
        UIRenderer::Instance().BuildOverlay(list, 540, 960);
        allocations += app::AllocationCount() - before;
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.counters["quads"] = double(list.Vertices().size() / 4);
    state.counters["allocs/iter"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UIBuildOverlay);

void BM_UIPointerFrame(benchmark::State& state) {
    Screens& s = Shared();
    uint64_t allocations = 0;
    int i = 0;
    for (auto _ : state) {
        InputEvent move;
        move.type = InputEvent::Type::MouseMove;
        move.position = Vector2{float(40 + (i++ % 460)), 480.f};
        Input::QueueEvent(move);
        const uint64_t before = app::AllocationCount();
        s.engine->Step(1.0 / 60.0);
        allocations += app::AllocationCount() - before;
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UIPointerFrame);

void BM_UITextRasterise(benchmark::State& state) {
    Shared();
    GameObject* go = GameObject::Create("Label");
    auto* rt = go->AddComponent<RectTransform>();
    rt->m_sizeDelta = {800, 200};
    auto* text = go->AddComponent<Text>();
    text->m_fontSize = 100;
    text->m_alignment = TextAnchor::MiddleCenter;
    int n = 0;
    for (auto _ : state) {
        // A new text each time, as a changing label (a counter) would be.
        text->SetText("LEVEL " + std::to_string(++n));
        benchmark::DoNotOptimize(text->Render({0, 0, 400, 100}, 0.5f).texture.get());
    }
}
BENCHMARK(BM_UITextRasterise);

} // namespace

BENCHMARK_MAIN();
