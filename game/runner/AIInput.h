// A rival's input: it walks unless its stay timer runs. Three rules start that timer: stop at
// random intervals, stop a while after an obstacle comes close (seen by an AICheckTrigger ahead of
// the rival), and walk again a while after the obstacle has gone.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/runner/MoverInput.h"
#include "helpers/Timer.h"

namespace engine {
class Collider;
}

namespace game {

class Mover;

struct AITimerSettings {
    ENGINE_STRUCT(AITimerSettings)
    static void Reflect(engine::TypeBuilder<AITimerSettings>& t);

    bool enabled = false;
    float delayMin = 0.f;
    float delayMax = 0.f;
    float durationMin = 0.f;
    float durationMax = 0.f;
    /// The rule's own delay timer.
    helpers::Timer timer;
};

class AIInput : public engine::Behaviour, public IMoverInput {
    ENGINE_COMPONENT(AIInput, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AIInput>& t);

    AITimerSettings m_randomStay;
    AITimerSettings m_stayOnObstacleEnter;
    AITimerSettings m_walkOnObstacleExit;

    Mover* m_mover() const { return m_moverRef.Get(); }
    /// True unless the stay timer runs.
    bool WantsToMoveForward() override;
    void OnChildTriggerEnter(engine::Collider& other);
    void OnChildTriggerExit(engine::Collider& other);
    const helpers::Timer& StayTimer() const { return m_timerStay; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<Mover> m_moverRef;
    helpers::Timer m_timerStay;
};

/// A trigger volume on a child of a rival (ahead of it): whatever enters or leaves counts as an obstacle.
class AICheckTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(AICheckTrigger, engine::Behaviour)
public:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Ref<AIInput> m_input;
};

} // namespace game
