// ObjectPool: slots lent in index order, the exhausted-pool warning, giving copies back, the reset on
// a change of the active scene, and handles that name no slot.
#include "EngineFixture.h"

#include "helpers/ObjectPool.h"

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <memory>

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using helpers::ObjectHandle;
using helpers::ObjectPool;
using testing_support::EngineFixture;

namespace {

// Follows the slots of an ObjectPool from creation through lending to release. MakePool only
// configures a pool; Init then creates the inactive copies, and each acquire activates the free
// slot with the lowest index and returns a handle holding the pool, the object and the slot index.
// A slot becomes free again through its handle or when the active scene changes. Several tests
// build handles by hand to show that a slot index the pool does not have releases nothing.
engine::AssetRef<engine::Prefab> SparkTemplate() {
    auto prefab = std::make_shared<engine::Prefab>();
    prefab->SetRoot(GameObject::CreateDetached("Spark"));
    return prefab;
}

class ObjectPoolTest : public EngineFixture {
protected:
    // The pool is returned before Init, so tests can check that state too. The template and the
    // capacity must be set by then, as Init creates the copies from them.
    ObjectPool* MakePool(const char* name, int capacity) {
        ObjectPool* pool = GameObject::Create(name)->AddComponent<ObjectPool>();
        pool->m_prefab = SparkTemplate();
        pool->m_capacity = capacity;
        return pool;
    }
    // A neutral placement for tests that care only about which slot they get.
    ObjectHandle Acquire(ObjectPool& pool) {
        return pool.AcquireObject(Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f), Vector3(1.f));
    }
};

TEST_F(ObjectPoolTest, InitCreatesInactiveChildCopies) {
    ObjectPool* pool = MakePool("Pool", 3);
    EXPECT_FALSE(pool->Initialized());
    pool->Init();
    EXPECT_TRUE(pool->Initialized());
    EXPECT_EQ(pool->Capacity(), 3);
    engine::Transform& root = pool->GetTransform();
    ASSERT_EQ(root.ChildCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(root.GetChild(i)->GetGameObject().ActiveSelf());
    }
}

TEST_F(ObjectPoolTest, LendsSlotsInOrderWarnsWhenExhaustedAndReusesFreedSlots) {
    ObjectPool* pool = MakePool("Pool", 2);
    pool->Init();
    const Quaternion turned = engine::Quat::Euler(Vector3(0.f, 90.f, 0.f));
    // If the copies were placed relative to the pool, the first would end up at (11, 2, 3) and not
    // at (1, 2, 3).
    pool->GetTransform().SetPosition(Vector3(10.f, 0.f, 0.f)); // copies are placed in world space

    const ObjectHandle first = pool->AcquireObject(Vector3(1.f, 2.f, 3.f), turned, Vector3(2.f));
    const ObjectHandle second = Acquire(*pool);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(first.indexInPool, 0);
    EXPECT_EQ(second.indexInPool, 1);
    EXPECT_EQ(first.pool.Get(), pool);
    EXPECT_NE(first.obj.Get(), second.obj.Get());
    // The plain pointer stays good after the handle is freed, because freeing deactivates the copy
    // and does not destroy it.
    GameObject* copy = first.obj.Get();
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &pool->GetTransform());
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), Vector3(1.f, 2.f, 3.f)), 0.f, 1e-5f);
    EXPECT_NEAR(engine::Quat::Angle(copy->GetTransform().Rotation(), turned), 0.f, 0.01f);
    EXPECT_NEAR(glm::distance(copy->GetTransform().LocalScale(), Vector3(2.f)), 0.f, 1e-5f);

    // Both slots are lent and the pool does not grow. The handle is invalid and has slot -1, but
    // it still names the pool that was asked.
    const ObjectHandle third = Acquire(*pool);
    EXPECT_FALSE(third.IsValid());
    EXPECT_EQ(third.indexInPool, -1);
    EXPECT_EQ(third.pool.Get(), pool);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, "ObjectPool Pool capacity 2 reached!"), 1);

    first.Free();
    EXPECT_FALSE(copy->ActiveSelf());
    // Slot 0 is the only free one, since slot 1 is still lent, so the same object comes back.
    const ObjectHandle again = Acquire(*pool);
    EXPECT_EQ(again.indexInPool, 0);
    EXPECT_EQ(again.obj.Get(), copy);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(pool->GetTransform().ChildCount(), 2u); // copies live as long as the pool
}

TEST_F(ObjectPoolTest, HandlesThatNameNoSlotFreeNothing) {
    ObjectPool* pool = MakePool("Pool", 1);
    ObjectPool* unused = MakePool("Unused", 1);
    unused->FreeObject(ObjectHandle{}); // never initialised: no slots at all
    pool->Init();
    const ObjectHandle lent = Acquire(*pool);
    // The only slot is already lent, so this handle has index -1.
    const ObjectHandle none = Acquire(*pool);
    none.Free();           // slot -1
    ObjectHandle{}.Free(); // no pool
    // Names a real pool but slot 5 of a pool with one slot.
    pool->FreeObject(ObjectHandle{nullptr, pool, 5});
    EXPECT_TRUE(lent.obj->ActiveSelf());
    EXPECT_FALSE(Acquire(*pool).IsValid()); // the lent slot is still in use
}

TEST_F(ObjectPoolTest, EachFreeOfASlotOutsideThePoolLogsOneWarning) {
    ObjectPool* pool = MakePool("Sparks", 2);
    ObjectPool* unused = MakePool("Unused", 2);
    pool->Init();
    const ObjectHandle lent = Acquire(*pool);
    struct Case {
        ObjectPool* pool;
        int32_t slot;
        const char* warning; ///< nullptr: no warning
    };
    // Slot -1 is what a failed acquire returns, so freeing it is silent. Any other index outside 0
    // to capacity - 1 is reported, and before Init the range is empty, which makes even slot 0
    // invalid.
    const Case cases[] = {
        {pool, -1, nullptr}, // the slot of nothing lent
        {pool, 2, "ObjectPool Sparks: slot 2 is out of range (2 slots); no slot freed"},
        {pool, -7, "ObjectPool Sparks: slot -7 is out of range (2 slots); no slot freed"},
        {pool, 1000000, "ObjectPool Sparks: slot 1000000 is out of range (2 slots); no slot freed"},
        {unused, 0, "ObjectPool Unused: slot 0 is out of range (0 slots); no slot freed"}, // before Init
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // The check is on the change across one call, so warnings from earlier cases do not
        // disturb it.
        const int before = m_log.Count(engine::LogLevel::Warning, "");
        c.pool->FreeObject(ObjectHandle{nullptr, c.pool, c.slot});
        EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, ""), before + (c.warning ? 1 : 0));
        if (c.warning) {
            EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, c.warning), 1);
        }
    }
    // Repeated bad frees are each reported, one line per call; the good slot is untouched.
    for (int i = 0; i < 3; ++i) {
        pool->FreeObject(ObjectHandle{nullptr, pool, 2});
    }
    // One warning from the table above plus three from this loop.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, "slot 2 is out of range"), 4);
    EXPECT_TRUE(lent.obj->ActiveSelf());
    EXPECT_EQ(Acquire(*pool).indexInPool, 1); // slot 0 is still lent
}

TEST_F(ObjectPoolTest, SceneChangeFreesEverySlotAndADestroyedPoolIsForgotten) {
    auto& sceneChanged = engine::SceneManager::activeSceneChanged;
    // The event is static and may already have listeners, so the counts below are relative to this
    // one.
    const size_t listeners = sceneChanged.Count();
    ObjectPool* kept = MakePool("Kept", 2);
    // This pool outlives the scene load, while the other is destroyed with its scene.
    engine::DontDestroyOnLoad(&kept->GetGameObject());
    kept->Init();
    ObjectPool* sceneBound = MakePool("SceneBound", 2);
    sceneBound->Init();
    sceneBound->Init(); // a repeated Init listens once
    // Three Init calls on two pools add two listeners, not three.
    EXPECT_EQ(sceneChanged.Count(), listeners + 2);
    const ObjectHandle a = Acquire(*kept);
    const ObjectHandle b = Acquire(*kept);
    Acquire(*sceneBound);

    // The slots are free as soon as the call returns; no frame has to run first.
    Engine().LoadScene(1);
    EXPECT_FALSE(a.obj->ActiveSelf());
    EXPECT_FALSE(b.obj->ActiveSelf());
    // Both slots were lent before the load. Getting 0 and then 1 shows that both came back, and
    // lending them again gives the next scene change something to free.
    EXPECT_EQ(Acquire(*kept).indexInPool, 0);
    EXPECT_EQ(Acquire(*kept).indexInPool, 1);

    // The scene-bound pool went with its scene; the next change must not reach it.
    EXPECT_EQ(sceneChanged.Count(), listeners + 1);
    // Lets the old scene's destruction finish, so a listener left behind would now be called on a
    // pool that no longer exists.
    Frames(1);
    Engine().LoadScene(1);
    EXPECT_FALSE(a.obj->ActiveSelf());
    EXPECT_EQ(Acquire(*kept).indexInPool, 0);
}

} // namespace
