// Particle systems: emission, simulation and camera-facing quads.
#include "engine/render/ParticleSystem.h"

#include "engine/core/ProjectSettings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/BuiltinAssets.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Simulates particles on the CPU and turns them into quads that face the camera. Update and
// Simulate pass time steps to Advance, which ages and moves the particles in m_particles, then
// adds new ones through EmitOne, by rate and through FireBursts. Play, Stop and Pause only set the
// flags and cycle counters that Advance reads, so live particles keep moving after a plain Stop.
// GetBounds and BuildGeometry read the result without changing it. Awake seeds the random state
// that EmitOne draws from.
void MinMaxFloat::Reflect(TypeBuilder<MinMaxFloat>& t) {
    t.Field("min", &MinMaxFloat::min).Field("max", &MinMaxFloat::max);
}

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("m_time", &ParticleBurst::m_time)
        .Field("m_count", &ParticleBurst::m_count)
        .Field("m_cycles", &ParticleBurst::m_cycles)
        .Field("m_interval", &ParticleBurst::m_interval);
}

// Lists the public settings only; run-time state such as m_particles and m_cycleTime is left out.
// A new setting has to be added here for reflection to know it.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("m_duration", &ParticleSystem::m_duration)
        .Field("m_loop", &ParticleSystem::m_loop)
        .Field("m_playOnAwake", &ParticleSystem::m_playOnAwake)
        .Field("m_startDelay", &ParticleSystem::m_startDelay)
        .Field("m_startLifetime", &ParticleSystem::m_startLifetime)
        .Field("m_startSpeed", &ParticleSystem::m_startSpeed)
        .Field("m_startSize", &ParticleSystem::m_startSize)
        .Field("m_startColor", &ParticleSystem::m_startColor)
        .Field("m_gravityModifier", &ParticleSystem::m_gravityModifier)
        .Field("m_simulationSpace", &ParticleSystem::m_simulationSpace)
        .Field("m_maxParticles", &ParticleSystem::m_maxParticles)
        .Field("m_useUnscaledTime", &ParticleSystem::m_useUnscaledTime)
        .Field("m_rateOverTime", &ParticleSystem::m_rateOverTime)
        .Field("m_bursts", &ParticleSystem::m_bursts)
        .Field("m_shape", &ParticleSystem::m_shape)
        .Field("m_shapeRadius", &ParticleSystem::m_shapeRadius)
        .Field("m_shapeAngle", &ParticleSystem::m_shapeAngle)
        .Field("m_shapeBoxSize", &ParticleSystem::m_shapeBoxSize)
        .Field("m_sizeOverLifetime", &ParticleSystem::m_sizeOverLifetime)
        .Field("m_colorOverLifetime", &ParticleSystem::m_colorOverLifetime)
        .Field("m_randomSeed", &ParticleSystem::m_randomSeed);
}

ParticleSystem::ParticleSystem() = default;

const std::shared_ptr<Material>& ParticleSystem::FallbackMaterial() const {
    return BuiltinAssets::ParticleMaterial();
}

float ParticleSystem::Random01() {
    // xorshift32: each system has its own sequence, so effects never disturb the game's random numbers.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to 16777215/16777216 and
    // never reaches 1.
    return float(m_random >> 8) * (1.f / 16777216.f);
}

void ParticleSystem::Awake() {
    // A set seed gives the same sequence on every run; with 0, slot and generation are mixed so
    // that systems differ from each other.
    m_random = m_randomSeed != 0 ? m_randomSeed
                                 : 0x9E3779B9u ^ (InstanceSlot() * 2654435761u + InstanceGeneration());
    // Xorshift never leaves the state 0, so every later number would be 0.
    if (m_random == 0) {
        m_random = 1;
    }
    // The clamp limits only the memory reserved up front; EmitOne enforces m_maxParticles itself.
    m_particles.reserve(static_cast<size_t>(std::clamp(m_maxParticles, 0, 100000)));
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (m_playOnAwake) {
        Play();
    }
}

// Clears the particles too, so a system that is enabled again starts empty.
void ParticleSystem::OnDisable() {
    Stop(true);
    Renderer::OnDisable();
}

// A paused system only loses its pause and keeps its cycle time, and one that is already emitting
// is left alone. Otherwise the cycle starts afresh, while particles still alive from an earlier
// one remain.
void ParticleSystem::Play() {
    if (m_paused) {
        m_paused = false;
        return;
    }
    if (m_playing && m_emitting) {
        return;
    }
    m_playing = true;
    m_emitting = true;
    m_cycleTime = 0.f;
    m_delayLeft = std::max(0.f, m_startDelay);
    m_emitAccumulator = 0.f;
    // One counter per burst. FireBursts ignores bursts beyond this vector, so one added during a
    // cycle waits for the next Play or loop.
    m_burstCyclesDone.assign(m_bursts.size(), 0);
    if (m_particles.capacity() < static_cast<size_t>(std::max(0, m_maxParticles))) {
        m_particles.reserve(static_cast<size_t>(std::clamp(m_maxParticles, 0, 100000)));
    }
}

// Also lifts a pause, because Advance does nothing while paused and the remaining particles would
// hang in place.
void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    m_emitting = false;
    m_paused = false;
    if (clear) {
        m_particles.clear();
    }
}

void ParticleSystem::Pause() {
    // An idle, empty system is not paused; otherwise the next Play would only lift the pause
    // instead of starting a cycle.
    if (m_playing || !m_particles.empty()) {
        m_paused = true;
    }
}

void ParticleSystem::Clear() {
    m_particles.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne(0.f);
    }
}

// True during the start delay as well, since Play sets both flags at once.
bool ParticleSystem::IsAlive() const {
    return !m_particles.empty() || (m_playing && m_emitting);
}

// Builds a particle in the emitter's local space, lets it live through preAge, then converts it to
// world space if needed. At the particle limit it returns before drawing a random number.
void ParticleSystem::EmitOne(float preAge) {
    if (static_cast<int>(m_particles.size()) >= m_maxParticles) {
        return;
    }
    Vector3 position(0.f), direction(0.f, 0.f, 1.f);
    // A uniform height z with a uniform angle spreads directions evenly over the sphere. For z =
    // 0.6 the circle's radius is 0.8; max guards the root against rounding below zero.
    auto randomUnit = [this] {
        const float z = Random01() * 2.f - 1.f;
        const float a = Random01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.f, 1.f - z * z));
        return Vector3(r * std::cos(a), r * std::sin(a), z);
    };
    switch (m_shape) {
    case ParticleShape::Point:
        direction = randomUnit();
        break;
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere:
        direction = randomUnit();
        if (m_shape == ParticleShape::Hemisphere) {
            direction.z = std::fabs(direction.z);
        }
        // The cube root fills the volume evenly: an eighth of the draws lie below 0.125 and land
        // within half the radius, which holds an eighth of the volume.
        position = direction * m_shapeRadius * std::cbrt(Random01());
        break;
    case ParticleShape::Cone: {
        const float a = Random01() * 6.2831853f;
        // The square root keeps the disc evenly filled; without it particles would crowd at the
        // centre.
        const float r = std::sqrt(Random01());
        const Vector2 disc(r * std::cos(a), r * std::sin(a));
        position = Vector3(disc * m_shapeRadius, 0.f);
        // The same disc point sets position and tilt, so the centre goes straight along +z and the
        // rim leans by the full angle. The clamp stays below 90 degrees, where the tangent has no
        // bound.
        const float spread = std::tan(Mathf::Clamp(m_shapeAngle, 0.f, 89.f) * Mathf::kDeg2Rad);
        direction = Vec3::Normalized(Vector3(disc * spread, 1.f));
        break;
    }
    case ParticleShape::Box:
        position = (Vector3(Random01(), Random01(), Random01()) - Vector3(0.5f)) * m_shapeBoxSize;
        break;
    }
    Particle p;
    // The minimum keeps the division by lifetime in BuildGeometry defined.
    p.lifetime = std::max(1e-4f, m_startLifetime.Sample(Random01()));
    p.startSize = m_startSize.Sample(Random01());
    // It would have died within this very step, so it is never stored.
    if (preAge >= p.lifetime) {
        return;
    }
    p.age = preAge;
    Vector3 velocity = direction * m_startSpeed.Sample(Random01());
    // Catches up in a straight line, without gravity: at speed 5 and preAge 0.01 it starts 0.05
    // along its way.
    position += velocity * preAge;
    if (m_simulationSpace == ParticleSimulationSpace::World) {
        const Transform& t = GetTransform();
        position = t.TransformPoint(position);
        velocity = t.TransformDirection(velocity);
    }
    p.position = position;
    p.velocity = velocity;
    m_particles.push_back(p);
    ++m_emitted;
}

// Fires what falls in the half-open span from (included) to to (excluded), so a burst on the
// border of two steps fires once. With m_time 0.5, three cycles and interval 0.2 the times are
// 0.5, 0.7 and 0.9; a step from 0.4 to 0.8 fires the first two, with ages 0.3 and 0.1.
void ParticleSystem::FireBursts(float from, float to) {
    for (size_t i = 0; i < m_bursts.size() && i < m_burstCyclesDone.size(); ++i) {
        const ParticleBurst& b = m_bursts[i];
        while (m_burstCyclesDone[i] < std::max(1, b.m_cycles)) {
            const float at = b.m_time + float(m_burstCyclesDone[i]) * std::max(0.f, b.m_interval);
            if (at < from || at >= to) {
                if (at < from) {
                    ++m_burstCyclesDone[i]; // missed (the cycle started past it): skip it
                    continue;
                }
                break;
            }
            for (int32_t k = 0; k < b.m_count; ++k) {
                EmitOne(to - at);
            }
            ++m_burstCyclesDone[i];
        }
    }
}

void ParticleSystem::Advance(float dt) {
    if (m_paused || dt <= 0.f) {
        return;
    }
    // Existing particles age and move first, so new ones start at their emission point.
    Vector3 gravity = ProjectSettings::Current().gravity * m_gravityModifier;
    // Local velocities are in the emitter's frame, so gravity is turned into it to keep pulling
    // the same way in the world.
    if (m_simulationSpace == ParticleSimulationSpace::Local) {
        gravity = GetTransform().InverseTransformDirection(gravity);
    }
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one still gets its
            // step. Removal is cheap but does not keep the order.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (m_playing && !m_emitting && m_particles.empty()) {
        m_playing = false; // a finished cycle plays on until its last particle has died
    }
    if (!m_playing || !m_emitting) {
        return;
    }
    if (m_delayLeft > 0.f) {
        m_delayLeft -= dt;
        if (m_delayLeft > 0.f) {
            return;
        }
        // What is left of the step after the delay goes to emission: with 0.05 left and dt 0.08,
        // 0.03 remains.
        dt = -m_delayLeft;
        m_delayLeft = 0.f;
    }
    // A zero duration would give steps of zero length, and the loop below would never use up
    // remaining.
    const float duration = std::max(m_duration, 1e-3f);
    float remaining = dt;
    while (remaining > 0.f && m_emitting) {
        // Steps are cut at the end of the cycle: at 4.9 of 5 seconds, a dt of 0.3 becomes 0.1 and
        // then 0.2 in the next cycle.
        const float step = std::min(remaining, duration - m_cycleTime);
        const float from = m_cycleTime;
        m_cycleTime += step;
        remaining -= step;
        // The fraction carries over between steps, so low rates still emit: 10 per second at 60
        // frames adds about 0.17 a frame, one particle every sixth.
        m_emitAccumulator += std::max(0.f, m_rateOverTime) * step;
        const int count = static_cast<int>(m_emitAccumulator);
        m_emitAccumulator -= float(count);
        // Spread over the step: the earlier ones have already lived a little.
        for (int i = 0; i < count; ++i) {
            // Four particles in a step of 0.04 get ages 0.03, 0.02, 0.01 and 0.
            EmitOne(step * float(count - 1 - i) / float(count));
        }
        FireBursts(from, m_cycleTime >= duration ? duration + 1e-6f : m_cycleTime);
        if (m_cycleTime >= duration) {
            if (m_loop) {
                m_cycleTime = 0.f;
                // Rearms every burst for the new cycle.
                m_burstCyclesDone.assign(m_bursts.size(), 0);
            } else {
                m_emitting = false;
            }
        }
    }
}

void ParticleSystem::Update() {
    Advance(m_useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ParticleSystem::Simulate(float seconds) {
    // In steps of at most a thirtieth of a second, like frames would.
    while (seconds > 0.f) {
        // Long steps would coarsen the motion under gravity. A paused system does not move here
        // either, since Advance returns at once.
        const float step = std::min(seconds, 1.f / 30.f);
        Advance(step);
        seconds -= step;
    }
}

Bounds ParticleSystem::GetBounds() const {
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    if (m_particles.empty()) {
        return Bounds(origin, Vector3(0.f));
    }
    // Inverted infinite limits let the first particle set both corners.
    Vector3 lo(Mathf::kInfinity), hi(-Mathf::kInfinity);
    float maxSize = 0.f;
    const bool local = m_simulationSpace == ParticleSimulationSpace::Local;
    for (const Particle& p : m_particles) {
        const Vector3 w = local ? t.TransformPoint(p.position) : p.position;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        maxSize = std::max(maxSize, p.startSize);
    }
    // A quad's corner lies about 0.71 of its size from the centre, so a margin of the full start
    // size covers size multipliers up to about 1.41.
    return Bounds::FromMinMax(lo - Vector3(maxSize), hi + Vector3(maxSize));
}

void ParticleSystem::BuildGeometry(const ViewInfo& view, GeometryBuffer& out) {
    const bool local = m_simulationSpace == ParticleSimulationSpace::Local;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    const bool sizeCurve = !m_sizeOverLifetime.keys.empty();
    const bool colourCurve = !m_colorOverLifetime.colorKeys.empty() || !m_colorOverLifetime.alphaKeys.empty();
    for (const Particle& p : m_particles) {
        const float t = Mathf::Clamp01(p.age / p.lifetime);
        const float size = p.startSize * (sizeCurve ? m_sizeOverLifetime.Evaluate(t) : 1.f);
        const Color colour = m_startColor * (colourCurve ? m_colorOverLifetime.Evaluate(t) : Color::White());
        // World particles were already transformed when emitted; transforming them again would
        // move them twice.
        const Vector3 centre = local ? Vector3(m * Vector4(p.position, 1.f)) : p.position;
        // Half the size to each side along the camera's axes. The emitter's scale moves local
        // centres but does not enlarge the quads.
        const Vector3 r = view.right * (size * 0.5f);
        const Vector3 u = view.up * (size * 0.5f);
        const uint32_t c = PackColor(colour);
        out.AddQuad({centre - r - u, {0.f, 0.f}, c}, {centre + r - u, {1.f, 0.f}, c},
                    {centre + r + u, {1.f, 1.f}, c}, {centre - r + u, {0.f, 1.f}, c});
    }
}

} // namespace engine
