// Rigidbody: makes its object a physics body (dynamic, or kinematic and moved by its transform). The
// colliders on its object and on descendants without a body of their own are its shape. It joins
// the PhysicsWorld while its object is active and leaves it when deactivated or destroyed.
// Kinematic bodies follow their transforms before each step; dynamic bodies write their world pose
// back after it. A dynamic body whose object the program moved since the last step (its own
// transform or an ancestor's) is placed there before the next step, keeping its velocity: a moving
// parent carries it. Carried by a kinematic ancestor body (a moving deck), it is not also dragged
// across that body by the friction of the body's move.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

template <class T> class TypeBuilder;

namespace detail {
struct BodyRecord;
}

/// How AddForce changes the velocity of a body of mass m during a step of dt seconds.
enum class ForceMode : int32_t {
    Force = 0,          ///< velocity += f × dt / m
    Impulse = 1,        ///< velocity += f / m
    VelocityChange = 2, ///< velocity += f
    Acceleration = 5,   ///< velocity += f × dt
};
ENGINE_ENUM_NAMES(ForceMode, {{0, "Force"}, {1, "Impulse"}, {2, "VelocityChange"}, {5, "Acceleration"}})

/// Axes a dynamic body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
ENGINE_ENUM_NAMES(RigidbodyConstraints, {{0, "None"},
                                         {2, "FreezePositionX"},
                                         {4, "FreezePositionY"},
                                         {8, "FreezePositionZ"},
                                         {16, "FreezeRotationX"},
                                         {32, "FreezeRotationY"},
                                         {64, "FreezeRotationZ"},
                                         {14, "FreezePosition"},
                                         {112, "FreezeRotation"},
                                         {126, "FreezeAll"}})

class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody, Component)
public:
    static void Reflect(TypeBuilder<Rigidbody>& t);
    Rigidbody() = default;
    ~Rigidbody() override;

    /// Kilograms; at least 1e-7.
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    /// Switchable at any time; the body keeps its pose, and a body made dynamic starts from rest.
    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    /// Linear damping per second: each step scales the velocity by 1 / (1 + drag × dt).
    float Drag() const { return m_drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float angularDrag);
    RigidbodyConstraints Constraints() const { return m_constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    /// World units per second, of the centre of mass. Forces added this step are not in it yet.
    /// A kinematic body reports the velocity derived from its last move; setting it has no effect.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// Degrees per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);

    /// World pose of the body's object: where the last step left it, or where the program has moved
    /// it (or an ancestor) since, which is where the next step starts it.
    Vector3 Position() const;
    Quaternion Rotation() const;
    /// Teleports: transform and body move at once, the velocity is kept (and a kinematic body gets
    /// no velocity from the jump).
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    /// Moves towards the pose during the next step: a kinematic body sweeps there with the derived
    /// velocity (pushing what it meets); a dynamic body is placed there at the next step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    /// Accumulates into the next step (see ForceMode). Ignored for kinematic bodies and bodies that
    /// are not in the world. Wakes the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Torque in newton metres (or its impulse / change forms, as AddForce), about world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    /// True while a dynamic body rests and the simulation skips it.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    /// Centre of mass in the object's local frame (world units, unscaled); computed from the colliders
    /// until set.
    Vector3 CenterOfMass() const { return m_centerOfMass; }
    void SetCenterOfMass(const Vector3& localCenter);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;
    /// Diagonal inertia tensor (kg m²) about the principal axes; computed from the colliders until set.
    Vector3 InertiaTensor() const { return m_inertiaTensor; }
    void SetInertiaTensor(const Vector3& inertia);
    void ResetInertiaTensor();

    /// True while the body takes part in the simulation.
    bool IsInWorld() const { return m_record != nullptr; }
    /// Whether the body may take part in the simulation (default true). A body that is not simulated
    /// stays out of the physics world while its object is active, so an animated part that decides
    /// nothing (a live character's ragdoll limbs) costs nothing; simulating it again puts it into the
    /// world at its object's current pose.
    bool IsSimulated() const { return m_simulated; }
    void SetSimulated(bool simulated);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    float m_mass = 1.f;
    float m_drag = 0.f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_simulated = true;
    bool m_isKinematic = false;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;

    Vector3 m_centerOfMass{0.f};
    Vector3 m_inertiaTensor{1.f / 6.f};
    bool m_autoCenterOfMass = true;
    bool m_autoInertiaTensor = true;
    detail::BodyRecord* m_record = nullptr;
};

} // namespace engine
