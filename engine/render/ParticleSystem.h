// ParticleSystem: a simple emitter of camera-facing particles. It emits at a rate per second and
// in bursts at set times of its cycle (m_duration seconds, repeated while m_loop), from a point,
// a sphere, a hemisphere, a cone (along +z) or a box; each particle lives for its start lifetime,
// moves at its start speed under gravity × m_gravityModifier, and takes its size and colour over
// its life from the curve and the gradient (empty: unchanged). Simulated in Update, in scaled time
// unless m_useUnscaledTime. Drawn alpha blended with its material (a soft round particle if none).
// Unlike many engines the emitter is its own renderer: materials and sorting live here too.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

/// A value picked uniformly between min and max for each particle (equal: a constant).
struct MinMaxFloat {
    ENGINE_STRUCT(MinMaxFloat)
    static void Reflect(TypeBuilder<MinMaxFloat>& t);
    float min = 0.f;
    float max = 0.f;

    MinMaxFloat() = default;
    MinMaxFloat(float value) : min(value), max(value) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
    float Sample(float random01) const { return min + (max - min) * random01; }
};

/// count particles at time seconds into the cycle, repeated cycles times every interval seconds.
struct ParticleBurst {
    ENGINE_STRUCT(ParticleBurst)
    static void Reflect(TypeBuilder<ParticleBurst>& t);
    float m_time = 0.f;
    int32_t m_count = 30;
    int32_t m_cycles = 1;
    float m_interval = 0.01f;
};

enum class ParticleShape : int32_t { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4 };
ENGINE_ENUM_NAMES(ParticleShape, {{0, "Point"}, {1, "Sphere"}, {2, "Hemisphere"}, {3, "Cone"}, {4, "Box"}})

/// Local: particles move with the emitter's object. World: they stay where they were emitted.
enum class ParticleSimulationSpace : int32_t { Local = 0, World = 1 };
ENGINE_ENUM_NAMES(ParticleSimulationSpace, {{0, "Local"}, {1, "World"}})

class ParticleSystem : public Renderer {
    ENGINE_COMPONENT(ParticleSystem, Renderer)
public:
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    struct Particle {
        Vector3 position; ///< in the simulation space
        Vector3 velocity;
        float age;
        float lifetime;
        float startSize;
    };

    ParticleSystem();

    /// Starts emitting from the beginning of the cycle (or resumes a paused system).
    void Play();
    /// Stops emitting; live particles go on to the end of their lives unless clear.
    void Stop(bool clear = false);
    /// Freezes emission and particles where they are; Play resumes.
    void Pause();
    /// Removes every live particle.
    void Clear();
    /// Emits count particles at once (also while stopped).
    void Emit(int count);

    /// Emitting, or still has live particles.
    bool IsAlive() const;
    bool IsPlaying() const { return m_playing && !m_paused; }
    bool IsPaused() const { return m_paused; }
    bool IsEmitting() const { return m_playing && m_emitting; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    /// Seconds into the current cycle.
    float GetTime() const { return m_cycleTime; }
    const std::vector<Particle>& Particles() const { return m_particles; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    /// Advances by seconds at once (tests, prewarming).
    void Simulate(float seconds);

    Kind GetKind() const override { return Kind::Generated; }
    Bounds GetBounds() const override;
    void BuildGeometry(const ViewInfo& view, GeometryBuffer& out) override;
    const std::shared_ptr<Material>& FallbackMaterial() const override;

    float m_duration = 5.f;
    bool m_loop = true;
    bool m_playOnAwake = true;
    float m_startDelay = 0.f;
    MinMaxFloat m_startLifetime{5.f};
    MinMaxFloat m_startSpeed{5.f};
    MinMaxFloat m_startSize{1.f};
    Color m_startColor = Color::White();
    float m_gravityModifier = 0.f;
    ParticleSimulationSpace m_simulationSpace = ParticleSimulationSpace::Local;
    int32_t m_maxParticles = 1000;
    bool m_useUnscaledTime = false;
    /// Particles per second while emitting.
    float m_rateOverTime = 10.f;
    std::vector<ParticleBurst> m_bursts;
    ParticleShape m_shape = ParticleShape::Cone;
    float m_shapeRadius = 1.f;
    /// Cone: half-angle of the spread in degrees.
    float m_shapeAngle = 25.f;
    Vector3 m_shapeBoxSize{1.f, 1.f, 1.f};
    /// Size multiplier over normalised age (0 to 1); no keys: 1.
    AnimationCurve m_sizeOverLifetime;
    /// Colour multiplier over normalised age; no keys: white.
    Gradient m_colorOverLifetime;
    /// 0: a seed of its own per system.
    uint32_t m_randomSeed = 0;

private:
    float Random01();
    void Advance(float dt);
    /// preAge: seconds the particle has already lived (emitted earlier within the step).
    void EmitOne(float preAge);
    void FireBursts(float from, float to);

    std::vector<Particle> m_particles;
    std::vector<int32_t> m_burstCyclesDone;
    uint32_t m_random = 0x9E3779B9u;
    bool m_playing = false;
    bool m_paused = false;
    bool m_emitting = false;
    float m_cycleTime = 0.f;
    float m_delayLeft = 0.f;
    float m_emitAccumulator = 0.f;
    uint32_t m_emitted = 0;
};

} // namespace engine
