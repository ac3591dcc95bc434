// Engine: owns the scenes, the services plugged into the frame (physics, input, rendering...) and
// the frame itself. RunFrame() is the one place that fixes the order of a frame:
//   1. platform events and input sampling
//   2. Start of components that became active since the last frame
//   3. zero or more fixed steps: FixedUpdate, one physics step with its trigger and collision
//      callbacks, then routines waiting for the fixed step
//   4. Start of components that became active during the fixed steps, Update, then routines
//   5. tweens and animation state machines advance
//   6. LateUpdate
//   7. rendering (nothing in headless runs)
//   8. deferred destruction, then a requested scene load
// Main thread only. One engine at a time; Engine::Get() reaches it.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Clock.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Object;

/// Where a system stands within every step of the frame. Within a step the engine calls the systems
/// in this order, whatever order they were added in (systems of one rank: in the order added), and
/// destroys them in the reverse order.
enum class SystemRank : uint8_t {
    Platform,  ///< window and OS events, first, so that input sees this frame's events
    Input,     ///< latches what the platform delivered
    Audio,     ///< the audio device's events
    Services,  ///< platform services such as SDKs, answering in the event poll
    Physics,   ///< the fixed step
    Animation, ///< poses, before tweens, so that a tween of an animated value has the last word
    Tweens,
    Developer, ///< developer keys, reading this frame's input
    Render,    ///< drawing what the frame made, last
};

/// A service that takes part in the frame. Each hook runs at its step of RunFrame().
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// This system's place within each step of the frame.
    virtual SystemRank Rank() const = 0;
    /// Step 1: platform events and input sampling.
    virtual void PollEvents() {}
    /// Step 3, after every FixedUpdate: the physics step and its callbacks.
    virtual void FixedStep() {}
    /// Step 5: tweens and animation state machines.
    virtual void Advance() {}
    /// Step 7: drawing.
    virtual void Render() {}
};

struct EngineConfig {
    ProjectSettings settings;
    /// The frame clock; null: the engine's own simulated clock, advanced by Step().
    IClock* clock = nullptr;
    /// Where scenes come from; null: LoadScene creates empty scenes.
    ISceneSource* scenes = nullptr;
    uint32_t randomSeed = 1;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine, or null.
    static Engine* Current() { return s_current; }
    /// The running engine; asserts when there is none.
    static Engine& Get();

    void RunFrame();
    /// Advances the simulated clock (the engine's own or an injected one) by dt seconds, then runs one frame.
    void Step(double dt = 1.0 / 60.0);
    void StepFrames(int frames, double dt = 1.0 / 60.0);
    void RequestQuit() { m_quitRequested = true; }
    bool IsQuitRequested() const { return m_quitRequested; }
    bool IsInFrame() const { return m_inFrame; }

    /// Systems are owned by the engine, run in the order of their ranks and are destroyed after
    /// every scene object. One system of each type.
    template <class S> S& AddSystem(std::unique_ptr<S> system) {
        return static_cast<S&>(AddSystemOfType(SystemTypeId<S>(), std::move(system)));
    }
    /// The system of exactly type S that was added, or null. The one way to reach a service; it
    /// costs an index, so hot paths may call it freely.
    template <class S> S* GetSystem() const {
        const size_t id = SystemTypeId<S>();
        return id < m_systemsByType.size() ? static_cast<S*>(m_systemsByType[id]) : nullptr;
    }
    /// GetSystem<S>() of the running engine, for code that holds no engine: null when no engine runs.
    template <class S> static S* RunningSystem() { return s_current ? s_current->GetSystem<S>() : nullptr; }
    /// The systems in the order the frame calls them.
    std::span<const std::unique_ptr<EngineSystem>> Systems() const { return m_systems; }

    /// Tell every active component (OnApplicationPause / OnApplicationFocus / OnApplicationQuit).
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationFocus(bool focused);
    void NotifyApplicationQuit();

    Scene& ActiveScene() { return *m_activeScene; }
    Scene& DontDestroyOnLoadScene() { return *m_dontDestroyScene; }
    int SceneCount() const;
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    const ProjectSettings& Settings() const { return m_settings; }
    /// Physics steps completed since start-up.
    uint64_t PhysicsStepCount() const { return m_physicsStepsDone; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend void Destroy(Object*, float);
    friend void DestroyImmediate(Object*);
    friend void DontDestroyOnLoad(GameObject*);

    enum HookIndex { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2 };

    struct DestroyRequest {
        uint32_t slot;
        uint32_t generation;
        double dueTime;
    };
    struct CoroutineEntry {
        Behaviour* owner;
        Coroutine::Handle handle;
        CoroutineId id;
        int64_t suspendedFrame;
        uint64_t physicsStepTarget;
        bool stopped;
    };
    /// An object whose activeInHierarchy changed, waiting for its components' hooks.
    struct ActivationEntry {
        Ref<GameObject> object;
        bool active;
    };
    struct PendingLoad {
        int buildIndex = -1;
        std::shared_ptr<AsyncOperation> operation;
        std::vector<std::unique_ptr<GameObject>> preparedRoots;
        bool prepared = false;
        /// Background loads this one replaced; they report done when it ends.
        std::vector<std::shared_ptr<AsyncOperation>> superseded;
        /// The load ended (activated or failed): its operation and those it replaced are done.
        void ReportDone() const;
    };

    /// A small number per system type, handed out on first use, that indexes m_systemsByType.
    static size_t NextSystemTypeId();
    template <class S> static size_t SystemTypeId() {
        static const size_t id = NextSystemTypeId();
        return id;
    }
    /// The system kept: the one given, or the one of its type that was there already.
    EngineSystem& AddSystemOfType(size_t typeId, std::unique_ptr<EngineSystem> system);

    // The frame's steps.
    void AdvanceTime();
    int FixedStepsDue() const;
    void RunPendingStarts();
    template <HookIndex kHook> void CallHook();
    void ResumeCoroutines(bool fixedStepPass);
    void FlushDestroyed();
    void ApplySceneLoad();
    /// A new load request takes the place of the pending one.
    void ReplacePendingLoad(int buildIndex);
    /// The pending load failed: it and the loads it replaced report done.
    void EndPendingLoad();
    void CompactHookLists();

    // Component bookkeeping, called by GameObject and Behaviour.
    void ChangeActivation(std::span<GameObject* const> tops, bool deactivateAll);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void OnComponentEnabled(Component& c);
    void OnComponentDisabled(Component& c);
    void ForgetComponent(Component& c);
    void AddToHookLists(Component& c);
    void RemoveFromHookLists(Component& c);
    void QueueDestroy(Object& object, float delay);
    void DestroyNow(Object& object);
    void TeardownHooks(GameObject& root);
    void RunDestroyHooks(GameObject& root);
    CoroutineId StartCoroutine(Behaviour& owner, Coroutine routine);
    void StopCoroutine(Behaviour& owner, CoroutineId id);
    void StopAllCoroutines(const Component& owner);
    void StopEntry(CoroutineEntry& entry);
    void SweepCoroutines();
    void DestroySceneContents(Scene& scene);
    void ActivateRoots(Scene& scene);
    template <class F> void ForEachActiveComponent(F&& fn);

    static Engine* s_current;

    ProjectSettings m_settings;
    std::unique_ptr<SimulatedClock> m_ownClock;
    IClock* m_clock;
    ISceneSource* m_sceneSource;
    double m_lastFrameClock = 0.0;
    bool m_inFrame = false;
    bool m_quitRequested = false;
    uint64_t m_physicsStepsDone = 0;

    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<Scene> m_dontDestroyScene;
    PendingLoad m_pendingLoad;

    std::vector<Component*> m_hooks[3];
    bool m_hooksDirty[3] = {false, false, false};
    std::vector<Component*> m_startQueue;
    /// Objects of the activation changes in progress; a change made by a hook works on the tail.
    std::vector<ActivationEntry> m_activationOrder;
    std::vector<DestroyRequest> m_destroyQueue;
    std::vector<DestroyRequest> m_destroyBatch;
    std::vector<DestroyRequest> m_delayedDestroys;
    std::vector<CoroutineEntry> m_coroutines;
    CoroutineId m_nextCoroutineId = 1;
    Coroutine::Handle m_runningCoroutine;
    int m_coroutineResumeDepth = 0;

    /// Sorted by rank (stable); the frame walks it front to back, the destructor back to front.
    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    /// Indexed by system type id; null where no system of the type was added.
    std::vector<EngineSystem*> m_systemsByType;
};

} // namespace engine
