#include "engine/core/Engine.h"

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace engine {

Engine* Engine::s_current = nullptr;

Engine::Engine(EngineConfig config)
    : m_settings(std::move(config.settings)), m_clock(config.clock), m_sceneSource(config.scenes) {
    assert(!s_current && "Only one engine may run at a time. Destroy the previous engine::Engine first.");
    s_current = this;
    if (!m_clock) {
        m_ownClock = std::make_unique<SimulatedClock>();
        m_clock = m_ownClock.get();
    }
    ProjectSettings::SetCurrent(m_settings);
    Time::Reset(m_settings.fixedTimestep, m_settings.maximumDeltaTime);
    Time::s_clock = m_clock;
    Time::s_clockStart = m_clock->Now();
    m_lastFrameClock = Time::s_clockStart;
    Random::InitState(config.randomSeed);
    Application::ResetForEngine(m_settings);
    QualitySettings::ResetForEngine(m_settings);
    m_activeScene = std::make_unique<Scene>(0, "Untitled");
    m_dontDestroyScene = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
    m_hooks[kUpdate].reserve(1024);
    m_hooks[kFixedUpdate].reserve(256);
    m_hooks[kLateUpdate].reserve(256);
    m_startQueue.reserve(256);
    m_activationOrder.reserve(256);
    m_destroyQueue.reserve(64);
    m_destroyBatch.reserve(64);
    m_coroutines.reserve(64);
}

Engine::~Engine() {
    // Every object gets its OnDisable and OnDestroy while the systems still exist. Objects that
    // those hooks create are torn down in the next round; a hook that keeps creating objects
    // cannot hold the shutdown up for ever.
    constexpr int kTeardownRounds = 4;
    for (int round = 0; round < kTeardownRounds; ++round) {
        if (m_activeScene->RootCount() == 0 && m_dontDestroyScene->RootCount() == 0) {
            break;
        }
        DestroySceneContents(*m_activeScene);
        DestroySceneContents(*m_dontDestroyScene);
    }
    for (Scene* scene : {m_activeScene.get(), m_dontDestroyScene.get()}) {
        while (!scene->m_roots.empty()) {
            scene->m_roots.pop_back();
        }
    }
    m_pendingLoad = PendingLoad{};
    SweepCoroutines();
    for (CoroutineEntry& e : m_coroutines) {
        if (e.handle) {
            e.handle.destroy();
        }
    }
    m_coroutines.clear();
    while (!m_systems.empty()) {
        std::replace(m_systemsByType.begin(), m_systemsByType.end(), m_systems.back().get(),
                     static_cast<EngineSystem*>(nullptr));
        m_systems.pop_back();
    }
    Time::s_clock = nullptr;
    s_current = nullptr;
}

size_t Engine::NextSystemTypeId() {
    static size_t s_next = 0;
    return s_next++;
}

EngineSystem& Engine::AddSystemOfType(size_t typeId, std::unique_ptr<EngineSystem> system) {
    assert(system && "AddSystem needs a system");
    if (typeId >= m_systemsByType.size()) {
        m_systemsByType.resize(typeId + 1, nullptr);
    }
    assert(!m_systemsByType[typeId] && "One system of each type: this type was added already");
    if (EngineSystem* kept = m_systemsByType[typeId]) {
        Debug::LogError(
            "A second system of one type was added; the first one stays and the second is dropped");
        return *kept;
    }
    m_systemsByType[typeId] = system.get();
    EngineSystem& added = *system;
    const SystemRank rank = system->Rank();
    auto after =
        std::upper_bound(m_systems.begin(), m_systems.end(), rank,
                         [](SystemRank r, const std::unique_ptr<EngineSystem>& s) { return r < s->Rank(); });
    m_systems.insert(after, std::move(system));
    return added;
}

Engine& Engine::Get() {
    if (!s_current) {
        std::fprintf(stderr, "No engine is running. Create an engine::Engine before using scene objects.\n");
        std::abort();
    }
    return *s_current;
}

// ---------------------------------------------------------------------------------------------
// The frame.

void Engine::RunFrame() {
    m_inFrame = true;
    AdvanceTime();

    // 1. Platform events and input sampling.
    for (auto& system : m_systems) {
        system->PollEvents();
    }

    // 2. Start of every component that became active since the last frame.
    RunPendingStarts();

    // 3. Fixed steps: FixedUpdate, the physics step and its callbacks, routines waiting for it.
    const int fixedSteps = FixedStepsDue();
    for (int step = 0; step < fixedSteps; ++step) {
        Time::s_fixedTime += Time::s_fixedDeltaTime;
        Time::s_inFixedStep = true;
        CallHook<kFixedUpdate>();
        for (auto& system : m_systems) {
            system->FixedStep();
        }
        ++m_physicsStepsDone;
        ResumeCoroutines(true);
        Time::s_inFixedStep = false;
    }

    // 4. Start of components that became active during the fixed steps, then Update and routines.
    RunPendingStarts();
    CallHook<kUpdate>();
    ResumeCoroutines(false);

    // 5. Tweens and animation state machines.
    for (auto& system : m_systems) {
        system->Advance();
    }

    // 6. LateUpdate.
    CallHook<kLateUpdate>();

    // 7. Rendering.
    for (auto& system : m_systems) {
        system->Render();
    }

    // 8. Deferred destruction, then a requested scene load.
    FlushDestroyed();
    ApplySceneLoad();
    CompactHookLists();
    m_inFrame = false;
}

void Engine::Step(double dt) {
    auto* simulated = dynamic_cast<SimulatedClock*>(m_clock);
    if (!simulated) {
        Debug::LogError("Engine::Step needs a simulated clock; with a real clock call RunFrame");
        return;
    }
    simulated->Advance(dt);
    RunFrame();
}

void Engine::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames && !m_quitRequested; ++i) {
        Step(dt);
    }
}

void Engine::AdvanceTime() {
    const double now = m_clock->Now();
    const double unscaled = std::max(0.0, now - m_lastFrameClock);
    m_lastFrameClock = now;
    Time::s_unscaledDeltaTime = static_cast<float>(unscaled);
    Time::s_unscaledTime = now - Time::s_clockStart;
    // The cap applies to the scaled delta, so a stall never runs more fixed steps than the maximum
    // delta covers, whatever the time scale.
    const double scaled = std::min(unscaled * static_cast<double>(Time::s_timeScale),
                                   static_cast<double>(Time::s_maximumDeltaTime));
    Time::s_deltaTime = static_cast<float>(scaled);
    Time::s_time += scaled;
    ++Time::s_frameCount;
}

int Engine::FixedStepsDue() const {
    // Fixed time catches up with scaled time; the maximum delta already bounds the count.
    const double step = Time::s_fixedDeltaTime;
    if (step <= 0.0) {
        return 0;
    }
    const double behind = Time::s_time - Time::s_fixedTime;
    return behind + 1e-7 >= step ? static_cast<int>((behind + 1e-7) / step) : 0;
}

void Engine::RunPendingStarts() {
    for (size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* c = m_startQueue[i];
        if (!c) {
            continue;
        }
        m_startQueue[i] = nullptr;
        c->m_startQueueIndex = -1;
        if (c->m_started || !c->IsActiveAndEnabled() || c->IsDestroyPending() ||
            c->GetGameObject().IsDestroyPending()) {
            continue;
        }
        c->m_started = true;
        c->Start();
        if (c->m_enabledState && c->IsActiveAndEnabled()) {
            AddToHookLists(*c);
        }
    }
    m_startQueue.clear();
}

template <Engine::HookIndex kHook> void Engine::CallHook() {
    std::vector<Component*>& list = m_hooks[kHook];
    // Components added during the loop wait for the next frame; removed ones leave a null.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c) {
            continue;
        }
        if constexpr (kHook == kUpdate) {
            c->Update();
        } else if constexpr (kHook == kFixedUpdate) {
            c->FixedUpdate();
        } else {
            c->LateUpdate();
        }
    }
}

void Engine::CompactHookLists() {
    for (int k = 0; k < 3; ++k) {
        if (!m_hooksDirty[k]) {
            continue;
        }
        std::vector<Component*>& list = m_hooks[k];
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (Component* c = list[i]) {
                c->m_hookIndex[k] = static_cast<int32_t>(out);
                list[out++] = c;
            }
        }
        list.resize(out);
        m_hooksDirty[k] = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Component bookkeeping.

void Engine::ChangeActivation(std::span<GameObject* const> tops, bool deactivateAll) {
    // First every object that changes takes its new state, so that each hook below sees the whole
    // tree (every root of a scene, in a load) as it is going to be.
    const size_t begin = m_activationOrder.size();
    auto mark = [this](auto& self, GameObject& o, bool active) -> void {
        o.m_activeInHierarchy = active;
        m_activationOrder.push_back({&o, active});
        for (const std::unique_ptr<GameObject>& child : o.m_children) {
            if (child->m_activeInHierarchy != active && (!active || child->m_activeSelf)) {
                self(self, *child, active);
            }
        }
    };
    for (GameObject* top : tops) {
        const bool active = !deactivateAll && top->ShouldBeActiveInHierarchy();
        if (active != top->m_activeInHierarchy) {
            mark(mark, *top, active);
        }
    }
    // Then the hooks, parent first, children in order. Hooks may add components, destroy objects or
    // change the activity again: the walk goes by index through weak references, and stops on an
    // object whose state a hook changed (that change has run the hooks it needed).
    for (size_t i = begin; i < m_activationOrder.size(); ++i) {
        const ActivationEntry entry = m_activationOrder[i];
        GameObject* o = entry.object.Get();
        for (size_t c = 0; o && c < o->m_components.size() && o->m_activeInHierarchy == entry.active; ++c) {
            if (entry.active) {
                ActivateComponent(*o->m_components[c]);
            } else {
                DeactivateComponent(*o->m_components[c]);
            }
        }
    }
    m_activationOrder.resize(begin);
}

void Engine::ActivateComponent(Component& c) {
    if (!c.m_awoken) {
        c.m_awoken = true;
        c.Awake();
    }
    // Awake may have disabled the component or deactivated its object.
    if (!c.m_enabledState && c.IsActiveAndEnabled()) {
        c.m_enabledState = true;
        c.OnEnable();
        if (c.m_enabledState) {
            OnComponentEnabled(c);
        }
    }
}

void Engine::DeactivateComponent(Component& c) {
    if (!c.m_enabledState) {
        return;
    }
    c.m_enabledState = false;
    OnComponentDisabled(c);
    c.OnDisable();
}

void Engine::OnComponentEnabled(Component& c) {
    if (!c.m_started) {
        if (c.m_startQueueIndex < 0) {
            c.m_startQueueIndex = static_cast<int32_t>(m_startQueue.size());
            m_startQueue.push_back(&c);
        }
    } else {
        AddToHookLists(c);
    }
}

void Engine::OnComponentDisabled(Component& c) {
    RemoveFromHookLists(c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        StopAllCoroutines(*b);
    }
}

void Engine::ForgetComponent(Component& c) {
    RemoveFromHookLists(c);
    if (c.m_startQueueIndex >= 0) {
        m_startQueue[static_cast<size_t>(c.m_startQueueIndex)] = nullptr;
        c.m_startQueueIndex = -1;
    }
    StopAllCoroutines(c);
}

void Engine::AddToHookLists(Component& c) {
    const uint32_t mask = c.GetType().hookMask;
    const uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if ((mask & bits[k]) && c.m_hookIndex[k] < 0) {
            c.m_hookIndex[k] = static_cast<int32_t>(m_hooks[k].size());
            m_hooks[k].push_back(&c);
        }
    }
}

void Engine::RemoveFromHookLists(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.m_hookIndex[k] >= 0) {
            m_hooks[k][static_cast<size_t>(c.m_hookIndex[k])] = nullptr;
            c.m_hookIndex[k] = -1;
            m_hooksDirty[k] = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Routines.

CoroutineId Engine::StartCoroutine(Behaviour& owner, Coroutine routine) {
    if (routine.Done()) {
        return 0; // ran to its end without waiting
    }
    CoroutineEntry entry{
        &owner, routine.Release(), m_nextCoroutineId++, Time::FrameCount(), m_physicsStepsDone + 1, false};
    m_coroutines.push_back(entry);
    return entry.id;
}

void Engine::StopEntry(CoroutineEntry& entry) {
    entry.stopped = true;
    entry.owner = nullptr;
    // A routine cannot be destroyed while it runs; the sweep after the resume pass does it.
    if (entry.handle && entry.handle != m_runningCoroutine) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void Engine::StopCoroutine(Behaviour& owner, CoroutineId id) {
    for (CoroutineEntry& e : m_coroutines) {
        if (e.id == id && e.owner == &owner) {
            StopEntry(e);
        }
    }
}

void Engine::StopAllCoroutines(const Component& owner) {
    for (CoroutineEntry& e : m_coroutines) {
        if (e.owner == &owner) {
            StopEntry(e);
        }
    }
}

void Engine::ResumeCoroutines(bool fixedStepPass) {
    ++m_coroutineResumeDepth;
    const size_t count = m_coroutines.size();
    for (size_t i = 0; i < count; ++i) {
        CoroutineEntry& e = m_coroutines[i];
        if (e.stopped || !e.handle) {
            continue;
        }
        const Coroutine::promise_type& p = e.handle.promise();
        bool ready = false;
        if (fixedStepPass) {
            ready = p.wait == WaitKind::FixedUpdate && e.physicsStepTarget <= m_physicsStepsDone;
        } else if (Time::FrameCount() > e.suspendedFrame) {
            switch (p.wait) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                ready = Time::ScaledTime() >= p.waitUntil;
                break;
            case WaitKind::SecondsRealtime:
                ready = Time::RealtimeSinceStartup() >= p.waitUntil;
                break;
            case WaitKind::Until:
                ready = p.until && p.until();
                break;
            default:
                break;
            }
        }
        if (!ready) {
            continue;
        }
        Coroutine::Handle handle = e.handle;
        m_runningCoroutine = handle;
        handle.resume();
        m_runningCoroutine = {};
        // The routine may have started others (the vector may have moved).
        CoroutineEntry& after = m_coroutines[i];
        after.suspendedFrame = Time::FrameCount();
        after.physicsStepTarget = m_physicsStepsDone + 1;
        if (handle.done() || after.stopped) {
            after.stopped = true;
            after.owner = nullptr;
        }
    }
    --m_coroutineResumeDepth;
    SweepCoroutines();
}

void Engine::SweepCoroutines() {
    if (m_coroutineResumeDepth > 0) {
        return;
    }
    size_t out = 0;
    for (size_t i = 0; i < m_coroutines.size(); ++i) {
        CoroutineEntry& e = m_coroutines[i];
        if (e.stopped) {
            if (e.handle) {
                e.handle.destroy();
            }
            continue;
        }
        m_coroutines[out++] = e;
    }
    m_coroutines.resize(out);
}

// ---------------------------------------------------------------------------------------------
// Destruction and scenes.

void Engine::QueueDestroy(Object& object, float delay) {
    if (delay > 0.f) {
        m_delayedDestroys.push_back({object.InstanceSlot(), object.InstanceGeneration(),
                                     static_cast<double>(Time::ScaledTime()) + delay});
        return;
    }
    object.m_destroyPending = true;
    m_destroyQueue.push_back({object.InstanceSlot(), object.InstanceGeneration(), 0.0});
}

void Engine::FlushDestroyed() {
    for (size_t i = 0; i < m_delayedDestroys.size();) {
        if (m_delayedDestroys[i].dueTime <= Time::ScaledTime()) {
            if (Object* o =
                    ObjectRegistry::Resolve(m_delayedDestroys[i].slot, m_delayedDestroys[i].generation)) {
                QueueDestroy(*o, 0.f);
            }
            m_delayedDestroys[i] = m_delayedDestroys.back();
            m_delayedDestroys.pop_back();
        } else {
            ++i;
        }
    }
    // OnDestroy hooks may destroy more; keep going until nothing is left.
    while (!m_destroyQueue.empty()) {
        m_destroyBatch.swap(m_destroyQueue);
        for (const DestroyRequest& request : m_destroyBatch) {
            if (Object* o = ObjectRegistry::Resolve(request.slot, request.generation)) {
                DestroyNow(*o);
            }
        }
        m_destroyBatch.clear();
    }
    SweepCoroutines();
}

void Engine::RunDestroyHooks(GameObject& root) {
    // An OnDestroy may destroy a sibling component or object at once, which erases it from the list
    // being walked. When the entry just visited has moved, the walk starts again from the front:
    // what was visited is skipped there (its components are no longer awoken), so nothing is missed
    // and nothing is told twice.
    auto destroy = [](auto& self, GameObject& o) -> void {
        o.m_destroyPending = true;
        for (size_t i = 0; i < o.m_components.size();) {
            Component* c = o.m_components[i].get();
            if (c->m_awoken) {
                c->m_awoken = false;
                c->OnDestroy();
            }
            i = i < o.m_components.size() && o.m_components[i].get() == c ? i + 1 : 0;
        }
        for (size_t i = 0; i < o.m_children.size();) {
            GameObject* child = o.m_children[i].get();
            self(self, *child);
            i = i < o.m_children.size() && o.m_children[i].get() == child ? i + 1 : 0;
        }
    };
    destroy(destroy, root);
}

void Engine::TeardownHooks(GameObject& root) {
    // OnDisable over the whole tree first, then OnDestroy, as the object goes away.
    GameObject* top = &root;
    ChangeActivation({&top, 1}, true);
    RunDestroyHooks(root);
}

void Engine::DestroyNow(Object& object) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        TeardownHooks(*go);
        if (!go->m_scene && !go->m_parent) {
            return; // a template root is owned by its template
        }
        std::unique_ptr<GameObject> owned = go->DetachFromOwner();
        owned.reset();
        return;
    }
    auto* c = dynamic_cast<Component*>(&object);
    if (!c) {
        return;
    }
    GameObject& go = c->GetGameObject();
    if (c == &go.GetTransform()) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its scene object '" + go.Name() +
                        "'");
        c->m_destroyPending = false;
        return;
    }
    DeactivateComponent(*c);
    if (c->m_awoken) {
        c->m_awoken = false;
        c->OnDestroy();
    }
    auto& list = go.m_components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

void Engine::DestroySceneContents(Scene& scene) {
    // The whole scene goes inactive before the first OnDisable, then every object gets OnDestroy.
    // Hooks may move or destroy roots: the second pass goes through weak references.
    std::vector<GameObject*> tops;
    std::vector<Ref<GameObject>> roots;
    tops.reserve(scene.m_roots.size());
    roots.reserve(scene.m_roots.size());
    for (const std::unique_ptr<GameObject>& root : scene.m_roots) {
        tops.push_back(root.get());
        roots.emplace_back(root.get());
    }
    ChangeActivation(tops, true);
    for (const Ref<GameObject>& ref : roots) {
        if (GameObject* root = ref.Get(); root && root->m_scene == &scene) {
            RunDestroyHooks(*root);
        }
    }
    // Only the roots torn down go; objects that the hooks created in this scene stay for the caller.
    std::vector<std::unique_ptr<GameObject>> doomed;
    doomed.reserve(scene.m_roots.size());
    for (std::unique_ptr<GameObject>& root : scene.m_roots) {
        if (root->m_destroyPending) {
            doomed.push_back(std::move(root));
        }
    }
    std::erase(scene.m_roots, nullptr);
    while (!doomed.empty()) {
        doomed.pop_back();
    }
}

int Engine::SceneCount() const {
    return m_sceneSource ? m_sceneSource->SceneCount() : 0;
}

void Engine::ReplacePendingLoad(int buildIndex) {
    // A background load that a newer request replaces still reports done (when the newer load
    // ends), so that nobody waits on it for ever.
    PendingLoad next;
    next.buildIndex = buildIndex;
    next.superseded = std::move(m_pendingLoad.superseded);
    if (m_pendingLoad.operation) {
        next.superseded.push_back(std::move(m_pendingLoad.operation));
    }
    m_pendingLoad = std::move(next);
}

void Engine::PendingLoad::ReportDone() const {
    if (operation) {
        operation->m_done = true;
    }
    for (const std::shared_ptr<AsyncOperation>& replaced : superseded) {
        replaced->m_done = true;
    }
}

void Engine::EndPendingLoad() {
    const PendingLoad failed = std::exchange(m_pendingLoad, PendingLoad{});
    failed.ReportDone();
}

void Engine::LoadScene(int buildIndex) {
    ReplacePendingLoad(buildIndex);
    if (!m_inFrame) {
        // Between frames (start-up), the load happens at once.
        ApplySceneLoad();
    }
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    ReplacePendingLoad(buildIndex);
    m_pendingLoad.operation = std::make_shared<AsyncOperation>();
    return m_pendingLoad.operation;
}

void Engine::ActivateRoots(Scene& scene) {
    std::vector<GameObject*> roots;
    roots.reserve(scene.m_roots.size());
    for (const std::unique_ptr<GameObject>& root : scene.m_roots) {
        root->m_transform->MarkWorldDirty();
        roots.push_back(root.get());
    }
    ChangeActivation(roots, false);
}

void Engine::ApplySceneLoad() {
    if (m_pendingLoad.buildIndex < 0) {
        return;
    }
    const int index = m_pendingLoad.buildIndex;
    if (!m_pendingLoad.prepared) {
        if (m_sceneSource && (index >= SceneCount())) {
            Debug::LogError("Scene with build index " + std::to_string(index) + " is not in the build list");
            EndPendingLoad();
            return;
        }
        if (m_sceneSource && !m_sceneSource->BuildScene(index, m_pendingLoad.preparedRoots)) {
            EndPendingLoad();
            return;
        }
        m_pendingLoad.prepared = true;
        if (m_pendingLoad.operation) {
            // A background load shows its prepared state for at least one frame.
            m_pendingLoad.operation->m_progress = 0.9f;
            return;
        }
    }
    if (m_pendingLoad.operation && !m_pendingLoad.operation->allowSceneActivation) {
        return;
    }
    PendingLoad load = std::exchange(m_pendingLoad, PendingLoad{});

    // The new scene is the active one before the old one goes: the old objects' OnDisable and
    // OnDestroy can search, ask for the active scene and create objects, which belong to the new
    // scene. Its own roots are in place but inactive until every old object is gone.
    std::unique_ptr<Scene> previous = std::move(m_activeScene);
    m_activeScene = std::make_unique<Scene>(index, m_sceneSource ? m_sceneSource->SceneName(index)
                                                                 : "Scene " + std::to_string(index));
    Scene& scene = *m_activeScene;
    for (auto& root : load.preparedRoots) {
        root->m_parent = nullptr;
        root->SetSceneRecursive(&scene);
        scene.m_roots.push_back(std::move(root));
    }
    DestroySceneContents(*previous);
    ActivateRoots(scene);
    if (load.operation) {
        load.operation->m_progress = 1.f;
    }
    load.ReportDone();
    SceneManager::activeSceneChanged.Invoke(previous.get(), &scene);
    SceneManager::sceneLoaded.Invoke(&scene);
    previous.reset();
    FlushDestroyed();
}

template <class F> void Engine::ForEachActiveComponent(F&& fn) {
    auto visit = [&fn](auto& self, GameObject& o) -> void {
        if (!o.ActiveInHierarchy()) {
            return;
        }
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (c->IsActiveAndEnabled()) {
                fn(*c);
            }
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) {
            self(self, *o.ChildAt(i));
        }
    };
    for (Scene* scene : {m_activeScene.get(), m_dontDestroyScene.get()}) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            visit(visit, *scene->GetRoot(i));
        }
    }
}

void Engine::NotifyApplicationPause(bool paused) {
    ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::NotifyApplicationFocus(bool focused) {
    ForEachActiveComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::NotifyApplicationQuit() {
    ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); });
}

} // namespace engine
