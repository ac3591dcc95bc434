// The order of component hooks as timelines over frames.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <functional>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// One log shared by the recorders, the tree probes and the test bodies, so that the order of calls
// across objects can be compared as a single list.
std::vector<std::string> g_calls;

// Writes "label:hook" to g_calls for each hook. The entry is made before the optional callback
// runs, so whatever the callback causes is logged after the hook that caused it.
class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder, Behaviour)
public:
    /// The label of the next recorder created (so that its Awake is already labelled).
    static inline std::string s_nextLabel = "r";
    /// Fixed steps are logged only where a test looks at them.
    static inline bool s_logFixedUpdate = false;
    // Taken once, at construction. Changing s_nextLabel later does not rename recorders that
    // already exist.
    std::string label = s_nextLabel;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onDestroy;

    void Awake() override {
        Log("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override {
        Log("Start");
        if (onStart)
            onStart(*this);
    }
    // The override is there even while logging is off, so the type's hook mask includes the fixed
    // update in every test.
    void FixedUpdate() override {
        if (s_logFixedUpdate)
            Log("FixedUpdate");
    }
    void Update() override {
        Log("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override {
        Log("OnDestroy");
        if (onDestroy)
            onDestroy(*this);
    }

private:
    void Log(const char* hook) { g_calls.push_back(label + ":" + hook); }
};

/// Overrides no per-frame hook: the engine must never visit it.
class Quiet : public Behaviour {
    ENGINE_COMPONENT(Quiet, Behaviour)
};

/// Notes each activation hook with how many probes of its tree are active at that moment.
class TreeProbe : public Behaviour {
    ENGINE_COMPONENT(TreeProbe, Behaviour)
public:
    /// Runs in every probe's Awake (copies do not carry a per-object function).
    static inline std::function<void(TreeProbe&)> s_onAwake;
    void Awake() override {
        // Noted before the callback, so the count shows the tree as the hook found it, not as the
        // callback leaves it.
        Note("Awake");
        if (s_onAwake)
            s_onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    // Counts from the root of the tree, whichever object the probe is on, and passes false to
    // leave out inactive objects. A probe on an active object counts itself: with root, a, a1 and
    // b active, each notes 4.
    void Note(const char* hook) {
        std::vector<TreeProbe*> active;
        GetTransform().Root().GetGameObject().GetComponentsInChildren(active, false);
        g_calls.push_back(GetGameObject().Name() + ":" + hook + " sees " + std::to_string(active.size()));
    }
};

/// A template tree: root with children a (with a1) and b, each probed, and an inactive child c.
std::unique_ptr<GameObject> ProbedTree() {
    // Detached objects run no hooks, so adding probes here logs nothing; the first entries come
    // when a test instantiates the tree.
    auto root = GameObject::CreateDetached("root");
    root->AddComponent<TreeProbe>();
    GameObject* a = root->AdoptChild(GameObject::CreateDetached("a"));
    a->AddComponent<TreeProbe>();
    a->AdoptChild(GameObject::CreateDetached("a1"))->AddComponent<TreeProbe>();
    root->AdoptChild(GameObject::CreateDetached("b"))->AddComponent<TreeProbe>();
    GameObject* c = root->AdoptChild(GameObject::CreateDetached("c"));
    c->AddComponent<TreeProbe>();
    // Five probes exist but at most four are active. A count of 5 in a test would mean that the
    // inactive child had been woken.
    c->SetActive(false);
    return root;
}

// The log and the static switches outlive a single test, so SetUp resets them. s_nextLabel needs
// no reset because AddRecorder sets it before each use.
class LifecycleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
        Recorder::s_logFixedUpdate = false;
        TreeProbe::s_onAwake = nullptr;
    }
    // The label has to be set first: on an active object, Awake and OnEnable run inside
    // AddComponent, before the pointer is returned.
    static Recorder* AddRecorder(GameObject& go, const std::string& label) {
        Recorder::s_nextLabel = label;
        return go.AddComponent<Recorder>();
    }
    // The activity is set before the recorder is added, so an inactive object holds back its
    // Awake. The log is then cleared, dropping the recorder's own Awake and OnEnable along with
    // anything logged earlier.
    Recorder* MakeRecorder(const std::string& label, bool active = true) {
        GameObject* go = GameObject::Create(label);
        go->SetActive(active);
        Recorder* r = AddRecorder(*go, label);
        g_calls.clear();
        return r;
    }
    // Returns the log and leaves it empty, so an expectation covers only the calls since the
    // previous Take.
    static std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, NewActiveObjectAwakensAtOnceAndStartsBeforeItsFirstFixedUpdate) {
    Recorder::s_logFixedUpdate = true;
    GameObject* go = GameObject::Create("a");
    AddRecorder(*go, "a");
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));
    // A frame of 0.02 s is long enough for one fixed step, and Start has to come before it, not
    // merely before Update.
    Frames(1, 0.02);
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    Frames(1, 0.01); // too short for a fixed step
    EXPECT_EQ(Take(), (Calls{"a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectGetsAwakeOnlyWhenFirstActivated) {
    Recorder* r = MakeRecorder("a", false);
    Frames(2);
    EXPECT_TRUE(Take().empty());
    r->GetGameObject().SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));
    Frames(1, 0.01);
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakensButStartsOnlyWhenEnabled) {
    GameObject* go = GameObject::Create("a");
    // Deactivated first so that the recorder can be disabled before any hook runs. When the object
    // wakes, Awake depends on the object alone, while OnEnable and Start also need the component
    // to be enabled.
    go->SetActive(false);
    Recorder* r = AddRecorder(*go, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a:Awake"}));
    Frames(2, 0.01);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (Calls{"a:OnEnable"}));
    Frames(1, 0.01);
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:Update", "a:LateUpdate"}));
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (Calls{"a:OnDisable"}));
    Frames(1, 0.01);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, InstantiateInsideUpdateAwakensAtOnceAndStartsNextFrame) {
    Recorder* spawner = MakeRecorder("spawner");
    std::unique_ptr<GameObject> original = GameObject::CreateDetached("template");
    AddRecorder(*original, "copy"); // outside a scene: no hooks
    GameObject* copy = nullptr;
    spawner->onUpdate = [&](Recorder&) {
        // The callback runs again in the second frame; the guard keeps it to one copy.
        if (!copy) {
            copy = Instantiate(*original);
            // Marks the point where Instantiate returns. Awake and OnEnable of the copy must be
            // logged before it.
            g_calls.push_back("returned");
        }
    };
    Frames(1, 0.01);
    // The copy's LateUpdate waits for its Start, which comes next frame.
    EXPECT_EQ(Take(), (Calls{"spawner:Start", "spawner:Update", "copy:Awake", "copy:OnEnable", "returned",
                             "spawner:LateUpdate"}));
    Frames(1, 0.01);
    // The copy's Start precedes even the spawner's Update: pending starts run before any Update of
    // the frame.
    EXPECT_EQ(Take(), (Calls{"copy:Start", "spawner:Update", "copy:Update", "spawner:LateUpdate",
                             "copy:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyInsideAHookTakesEffectAtTheEndOfTheFrame) {
    Recorder* victim = MakeRecorder("victim");
    Recorder* killer = MakeRecorder("killer");
    // A Ref reads null once its object is gone, whereas the raw victim pointer would dangle after
    // the frame.
    Ref<Recorder> weak = victim;
    Ref<GameObject> weakObject = &victim->GetGameObject();
    bool answeredAfterDestroy = false;
    killer->onUpdate = [&](Recorder&) {
        if (weak) {
            Destroy(&weak->GetGameObject());
            // Still there until the end of the frame.
            answeredAfterDestroy = weak.Get() != nullptr && weak->GetGameObject().Name() == "victim";
        }
    };
    Frames(1, 0.01);
    EXPECT_TRUE(answeredAfterDestroy);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(weakObject.Get(), nullptr);
    const Calls calls = Take();
    // Checked fatally, because size() - 2 is unsigned and would wrap round on a shorter list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "victim:OnDisable");
    EXPECT_EQ(calls.back(), "victim:OnDestroy");
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesActiveChildrenAndReactivatingEnablesThem) {
    Recorder* parent = MakeRecorder("parent");
    GameObject* child = GameObject::Create("child", &parent->GetTransform());
    AddRecorder(*child, "child");
    // Drops the child's Awake and OnEnable, which AddRecorder has just logged.
    Take();
    parent->GetGameObject().SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag stays true while its parent is off. That is what lets it come back with
    // the parent, without a call of its own.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(Take(), (Calls{"parent:OnDisable", "child:OnDisable"}));
    Frames(1, 0.01);
    EXPECT_TRUE(Take().empty());
    parent->GetGameObject().SetActive(true);
    EXPECT_EQ(Take(), (Calls{"parent:OnEnable", "child:OnEnable"}));
}

TEST_F(LifecycleTest, ATreeIsWhollyActiveBeforeItsFirstHookAndWhollyInactiveBeforeItsFirstOnDisable) {
    std::unique_ptr<GameObject> original = ProbedTree();
    GameObject* copy = Instantiate(*original);
    // Parent first, children in order; the inactive child stays out of it.
    EXPECT_EQ(Take(),
              (Calls{"root:Awake sees 4", "root:OnEnable sees 4", "a:Awake sees 4", "a:OnEnable sees 4",
                     "a1:Awake sees 4", "a1:OnEnable sees 4", "b:Awake sees 4", "b:OnEnable sees 4"}));
    // All flags go off before the first OnDisable, hence 0 everywhere. Switching off one object at
    // a time would show falling counts instead.
    copy->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"root:OnDisable sees 0", "a:OnDisable sees 0", "a1:OnDisable sees 0",
                             "b:OnDisable sees 0"}));
    copy->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"root:OnEnable sees 4", "a:OnEnable sees 4", "a1:OnEnable sees 4",
                             "b:OnEnable sees 4"}));
    // Re-activating a branch under an active parent wakes the branch alone, whole.
    GameObject* a = &copy->GetTransform().Find("a")->GetGameObject();
    a->SetActive(false);
    // The 2 are root and b, which stay active; a and a1 are already out of the count when the
    // first of them is told.
    EXPECT_EQ(Take(), (Calls{"a:OnDisable sees 2", "a1:OnDisable sees 2"}));
    a->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a:OnEnable sees 4", "a1:OnEnable sees 4"}));
}

TEST_F(LifecycleTest, AHookThatChangesActivityDuringActivationHasTheLastWord) {
    std::unique_ptr<GameObject> original = ProbedTree();
    // The function runs in every probe's Awake, so the name check limits the change to the root.
    // Root's Awake notes 4, then a goes off and takes a1 with it, so root's OnEnable and both of
    // b's hooks note 2. As a was never enabled, no OnDisable appears either.
    TreeProbe::s_onAwake = [](TreeProbe& self) {
        if (self.GetGameObject().Name() == "root") {
            self.GetTransform().Find("a")->GetGameObject().SetActive(false);
        }
    };
    Instantiate(*original);
    // a and a1 went inactive before their turn: they never wake.
    EXPECT_EQ(Take(),
              (Calls{"root:Awake sees 4", "root:OnEnable sees 2", "b:Awake sees 2", "b:OnEnable sees 2"}));
}

TEST_F(LifecycleTest, ComponentsAddedOrRemovedDuringTheFrameAreHandledSafely) {
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    Recorder* c = MakeRecorder("c");
    // This frame gets the three Start calls out of the way, so the lists below hold only what a's
    // callback changes. Hooks run in creation order, so a acts before b and c have had their turn.
    Frames(1, 0.01);
    Take();
    // a removes c (deferred) and disables b (at once), and adds a new component d.
    a->onUpdate = [&](Recorder& self) {
        if (!self.onUpdate)
            return;
        b->SetEnabled(false);
        Destroy(c);
        AddRecorder(self.GetGameObject(), "d");
        self.onUpdate = nullptr;
    };
    Frames(1, 0.01);
    // b skipped at once; c still updates this frame (deferred destroy); d waits for the next frame.
    EXPECT_EQ(Take(), (Calls{"a:Update", "b:OnDisable", "d:Awake", "d:OnEnable", "c:Update", "a:LateUpdate",
                             "c:LateUpdate", "c:OnDisable", "c:OnDestroy"}));
    // The new component gets its Start first, then takes its place behind a in both Update and
    // LateUpdate.
    Frames(1, 0.01);
    EXPECT_EQ(Take(), (Calls{"d:Start", "a:Update", "d:Update", "a:LateUpdate", "d:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    Recorder* r = MakeRecorder("r");
    GameObject* go = &r->GetGameObject();
    Destroy(r);
    // Destroy only marks the component; it goes at the end of this frame, after which r must not
    // be used.
    Frames(1, 0.01);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // The test added only the recorder, so the one left is a component that the object has of its
    // own.
    EXPECT_EQ(go->ComponentCount(), 1u);
}

TEST_F(LifecycleTest, AnOnDestroyThatDestroysASiblingAtOnceSkipsNoOtherOnDestroy) {
    // Components a, b, c on one object and children x, y, z under it: b destroys the component
    // already told (a), y destroys the child already told (x), each at once.
    GameObject* go = GameObject::Create("go");
    AddRecorder(*go, "a");
    Recorder* b = AddRecorder(*go, "b");
    AddRecorder(*go, "c");
    GameObject* x = GameObject::Create("x", &go->GetTransform());
    AddRecorder(*x, "x");
    Recorder* y = AddRecorder(*GameObject::Create("y", &go->GetTransform()), "y");
    AddRecorder(*GameObject::Create("z", &go->GetTransform()), "z");
    b->onDestroy = [go](Recorder&) {
        // GetComponent returns the first recorder on the object, which is a. It has already had
        // its OnDestroy, and removing it shifts b and c while the engine is still going through
        // them.
        DestroyImmediate(go->GetComponent<Recorder>());
    };
    y->onDestroy = [x](Recorder&) {
        // The same for the list of children: x is removed from under the engine while y is being
        // told and z is still waiting.
        DestroyImmediate(x);
    };
    Frames(1, 0.01);
    Take();
    Destroy(go);
    Frames(1, 0.01);
    Calls destroyed;
    // Picks out the OnDestroy entries, since the log also holds this frame's updates and the
    // OnDisable calls.
    for (const std::string& call : Take()) {
        if (call.ends_with(":OnDestroy")) {
            destroyed.push_back(call);
        }
    }
    // Each label appears exactly once. A skipped neighbour would leave out c or z, and telling an
    // object twice would repeat a or x.
    EXPECT_EQ(destroyed, (Calls{"a:OnDestroy", "b:OnDestroy", "c:OnDestroy", "x:OnDestroy", "y:OnDestroy",
                                "z:OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    Recorder* r = MakeRecorder("r");
    Ref<GameObject> weak = &r->GetGameObject();
    Destroy(&r->GetGameObject(), 0.5f);
    Frames(20, 0.02); // 0.4 s
    EXPECT_NE(weak.Get(), nullptr);
    // The total is now 26 frames of 0.02 s, or 0.52 s. The 25th frame lands right on 0.5 s, where
    // rounding could decide either way, so one more is run.
    Frames(6, 0.02);
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyInAwakeStopsStart) {
    GameObject* go = GameObject::Create("dup");
    AddRecorder(*go, "dup");
    // Awake has already run inside AddRecorder, while Start is still due in the next frame. The
    // destroy request falls between the two.
    Destroy(go);
    Frames(1, 0.01);
    const Calls calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "dup:Start"), 0);
}

TEST_F(LifecycleTest, ComponentsWithoutPerFrameHooksAreNeverVisited) {
    GameObject* go = GameObject::Create("q");
    go->AddComponent<Quiet>();
    EXPECT_EQ(TypeInfoOf<Quiet>().hookMask, 0u);
    // The masks are read from the type information without running a frame. Recorder has all three
    // bits since it overrides all three hooks, whether or not the fixed step is logged.
    EXPECT_EQ(TypeInfoOf<Recorder>().hookMask, kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
}

// A plain interface with no engine base class, so a weak reference to it cannot rely on the
// interface itself to learn that the object has gone.
struct IThing {
    virtual ~IThing() = default;
    virtual int Value() const = 0;
};
struct Thing : Behaviour, IThing {
    ENGINE_COMPONENT(Thing, Behaviour)
public:
    int Value() const override { return 7; }
};

TEST_F(LifecycleTest, WeakReferencesToInterfacesReadNullAfterDestruction) {
    GameObject* go = GameObject::Create("t");
    go->AddComponent<Thing>();
    // Found by interface although it was added as Thing. With two base classes, the IThing pointer
    // generally differs in address from the Behaviour pointer to the same component.
    IThing* found = go->GetComponent<IThing>();
    ASSERT_NE(found, nullptr);
    Ref<IThing> ref = found;
    EXPECT_EQ(ref->Value(), 7);
    Destroy(go);
    Frames(1);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(LifecycleTest, RoutinesWaitAndStopWithTheirBehaviour) {
    Recorder* r = MakeRecorder("r");
    Frames(1, 0.01);
    std::vector<std::string> steps;
    // The captures live in the lambda object, not in the coroutine's frame. Both routine and steps
    // must therefore outlive every resumption, which they do as locals of the test; a temporary
    // lambda would leave dangling references.
    auto routine = [&]() -> Coroutine {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("next frame");
        co_await WaitForSeconds{0.1f};
        steps.push_back("0.1 s");
        co_await WaitForFixedUpdate{};
        steps.push_back("fixed");
        co_await NextFrame{};
        steps.push_back("never");
    };
    // The body runs at once up to its first co_await, so "begin" is there before any frame.
    r->StartCoroutine(routine());
    EXPECT_EQ(steps, (Calls{"begin"}));
    Frames(1, 0.01);
    EXPECT_EQ(steps, (Calls{"begin", "next frame"}));
    Frames(9, 0.01); // 0.09 s of the 0.1 s
    EXPECT_EQ(steps.size(), 2u);
    // Two frames bring the wait from 0.09 s to 0.11 s, clearly past 0.1 s, so rounding cannot
    // decide the result.
    Frames(2, 0.01);
    EXPECT_EQ(steps.back(), "0.1 s");
    Frames(1, 0.02); // one frame with a fixed step
    EXPECT_EQ(steps.back(), "fixed");
    // The routine is now waiting for the next frame, so a single further step would add "never".
    // Three frames without it show that disabling the behaviour stopped the routine.
    r->SetEnabled(false);
    Frames(3, 0.01);
    EXPECT_EQ(steps.back(), "fixed");
}

} // namespace
