// DestroyTimer and AutoDestroyParticle: ending objects on real time or at the end of an effect, and
// giving pooled copies back instead; restart rules for copies lent again.
#include "EngineFixture.h"

#include "helpers/AutoDestroyParticle.h"
#include "helpers/DestroyTimer.h"
#include "helpers/ObjectPool.h"

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

#include <memory>

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using helpers::AutoDestroyParticle;
using helpers::DestroyTimer;
using helpers::ObjectHandle;
using helpers::ObjectPool;
using testing_support::EngineFixture;

namespace {

// Each test steps simulated frames and then judges an object by two signs: a Ref that reads null
// means it was destroyed, while a live but inactive object means its pooled copy was given back.
// Frames without a step length advance 1/60 s each, so 60 frames are one second. Pool tests go
// through MakePool and Acquire, then pass the handle to the component under test, which uses it to
// return the copy instead of destroying it. Frame counts stay a few frames away from each
// deadline, so rounding cannot tip a result.
class TimedDestructionTest : public EngineFixture {
protected:
    /// A pool of one copy of a template built by fill.
    template <class Fill> ObjectPool* MakePool(Fill fill) {
        auto prefab = std::make_shared<engine::Prefab>();
        std::unique_ptr<GameObject> root = GameObject::CreateDetached("Effect");
        fill(*root);
        prefab->SetRoot(std::move(root));
        ObjectPool* pool = GameObject::Create("Pool")->AddComponent<ObjectPool>();
        pool->m_prefab = prefab;
        pool->m_capacity = 1;
        // Init is called by hand after the prefab and the capacity are set, because AddComponent
        // has already returned a pool without either. With a capacity of one, a test can tell
        // whether the copy it gets next is the one given back before.
        pool->Init();
        return pool;
    }
    ObjectHandle Acquire(ObjectPool& pool) {
        return pool.AcquireObject(Vector3(0.f), engine::Quaternion(1.f, 0.f, 0.f, 0.f), Vector3(1.f));
    }
    static void SetupParticles(engine::ParticleSystem& ps) {
        ps.m_loop = true; // switched off by AutoDestroyParticle
        // Emission ends at 0.5 s and a particle born at that moment lives 0.3 s more, so the
        // effect is over at about 0.8 s. The tests look at 0.6 s and at 1 s, on either side of
        // that point.
        ps.m_duration = 0.5f;
        ps.m_rateOverTime = 20.f;
        ps.m_startLifetime = engine::MinMaxFloat(0.3f);
    }
};

TEST_F(TimedDestructionTest, DestroyTimerRunsOnRealTimeWhileTheGameIsPaused) {
    // With a time scale of zero, scaled time stands still, so only a countdown on real time can
    // end the object. The checks fall at 55 frames (about 0.92 s) and 65 frames (about 1.08 s),
    // around the 1 s default.
    engine::Time::SetTimeScale(0.f);
    Ref<GameObject> go = GameObject::Create("Text");
    go->AddComponent<DestroyTimer>(); // 1 s, auto start
    Frames(55);
    ASSERT_NE(go.Get(), nullptr);
    Frames(10);
    EXPECT_EQ(go.Get(), nullptr);
}

TEST_F(TimedDestructionTest, StartTimerKeepsARunningCountdownSetTimerRestartsIt) {
    Ref<GameObject> go = GameObject::Create("Text");
    DestroyTimer* timer = go->AddComponent<DestroyTimer>();
    // Set before the first frame, so the countdown runs for 2 s. With the default of 1 s the
    // object would be gone before the check at 1.5 s.
    timer->m_duration = 2.f;
    Frames(30, 0.05);
    EXPECT_NEAR(timer->GetTimer(), 1.5f, 1e-4f);
    // A running countdown ignores StartTimer: the next 0.05 s frame brings it to 1.55 s, where a
    // restart would show 0.05 s.
    timer->StartTimer();
    Frames(1, 0.05);
    EXPECT_NEAR(timer->GetTimer(), 1.55f, 1e-4f);
    // SetTimer replaces the duration and also clears the time already counted. Without the
    // clearing, 1.55 s would exceed the new 1 s and the object would end on the next frame.
    timer->SetTimer(1.f);
    EXPECT_FLOAT_EQ(timer->GetTimer(), 0.f);
    Frames(19, 0.05);
    ASSERT_NE(go.Get(), nullptr); // 0.95 s of the new second
    // Two more frames give 1.05 s. One would land on 1.0 s, where rounding decides the outcome.
    Frames(2, 0.05);
    EXPECT_EQ(go.Get(), nullptr);
}

TEST_F(TimedDestructionTest, DestroyTimerGivesAPooledCopyBackAndIsRestartedByItsBorrower) {
    ObjectPool* pool =
        MakePool([](GameObject& root) { root.AddComponent<DestroyTimer>()->m_duration = 0.5f; });
    ObjectHandle handle = Acquire(*pool);
    Ref<GameObject> copy = handle.obj;
    // The borrower hands its handle to the timer after acquiring. This is what turns the end of
    // the countdown into a return to the pool, so the Ref stays valid and the copy is only
    // deactivated.
    copy->GetComponent<DestroyTimer>()->CreateWithObjectHandle(handle);
    Frames(40);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_FALSE(copy->ActiveSelf());

    // Lent again: its one-time start does not run, so it stays until the borrower restarts it.
    handle = Acquire(*pool);
    ASSERT_EQ(handle.obj.Get(), copy.Get());
    // One second is twice the 0.5 s duration, so a countdown that had restarted by itself would
    // have ended the copy by now.
    Frames(60);
    EXPECT_TRUE(copy->ActiveSelf());
    // No countdown is running here, so StartTimer begins a new one, unlike in the test above where
    // it left a running one alone.
    copy->GetComponent<DestroyTimer>()->StartTimer();
    Frames(40);
    EXPECT_FALSE(copy->ActiveSelf());
    // An inactive copy alone does not prove that its slot is free. With a capacity of one, a valid
    // handle does.
    EXPECT_TRUE(Acquire(*pool).IsValid());
}

TEST_F(TimedDestructionTest, AutoDestroyParticleEndsItsTargetWhenTheEffectIsOver) {
    enum class Target { PoolSlot, OtherObject, Self };
    for (Target target : {Target::PoolSlot, Target::OtherObject, Target::Self}) {
        SCOPED_TRACE(static_cast<int>(target));
        // Each pass starts on a new engine, so objects and elapsed time from the previous target
        // cannot affect it. The objects and the pool are therefore created after this call.
        CreateEngine(engine::EngineConfig{});
        Ref<GameObject> effect;
        Ref<GameObject> other = GameObject::Create("Other");
        ObjectPool* pool = nullptr;
        if (target == Target::PoolSlot) {
            pool = MakePool([](GameObject& root) {
                SetupParticles(*root.AddComponent<engine::ParticleSystem>());
                root.AddComponent<AutoDestroyParticle>();
            });
            const ObjectHandle handle = Acquire(*pool);
            effect = handle.obj;
            effect->GetComponent<AutoDestroyParticle>()->CreateWithObjectHandle(handle);
        } else {
            effect = GameObject::Create("Effect");
            SetupParticles(*effect->AddComponent<engine::ParticleSystem>());
            AutoDestroyParticle* auto_ = effect->AddComponent<AutoDestroyParticle>();
            // The Self case leaves m_objectToDestroy unset, and the component then ends its own
            // object.
            if (target == Target::OtherObject) {
                auto_->m_objectToDestroy = other.Get();
            }
        }
        Frames(36); // 0.6 s: emission is over, particles still live
        ASSERT_NE(effect.Get(), nullptr);
        // The setup turned looping on. An effect that loops would never be over, so the component
        // has to switch it off for the later checks to hold.
        EXPECT_FALSE(effect->GetComponent<engine::ParticleSystem>()->m_loop);
        EXPECT_TRUE(effect->ActiveSelf());
        Frames(24); // 1 s: the last particles have died
        switch (target) {
        case Target::PoolSlot:
            ASSERT_NE(effect.Get(), nullptr);
            EXPECT_FALSE(effect->ActiveSelf());
            // Getting the same object again shows that the only slot was released, not just that
            // the effect was hidden.
            EXPECT_EQ(Acquire(*pool).obj.Get(), effect.Get());
            break;
        case Target::OtherObject:
            EXPECT_EQ(other.Get(), nullptr);
            break;
        case Target::Self:
            EXPECT_EQ(effect.Get(), nullptr);
            // With no target set, an unrelated object must survive, which shows that just the
            // effect's own object was ended.
            EXPECT_NE(other.Get(), nullptr);
            break;
        }
    }
}

TEST_F(TimedDestructionTest, AutoDestroyParticleWithoutAParticleSystemWarnsAndEndsItsObject) {
    Ref<GameObject> go = GameObject::Create("Bare");
    go->AddComponent<AutoDestroyParticle>();
    // With no effect to wait for, the object goes within the first frame instead of staying
    // forever.
    Frames(1);
    EXPECT_EQ(go.Get(), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "no ParticleSystem on 'Bare'"));
}

} // namespace
