// Trigger narrowphase: closed-form overlap of boxes, spheres and capsules, and the Bullet collision
// algorithms that give a trigger pair a contact point exactly while its shapes overlap this step.
#include "TriggerOverlap.h"

#include "WorldRecords.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace engine::detail {

namespace {

constexpr btScalar kEpsilon = 1e-12f;

/// A box, or a point or segment swept by a radius (a sphere, a capsule), in world space.
struct Core {
    enum class Kind : uint8_t { Box, Segment };
    Kind kind = Kind::Segment;
    btVector3 p0{0, 0, 0}; ///< segment ends (equal for a sphere)
    btVector3 p1{0, 0, 0};
    btScalar radius = 0;
    btVector3 half{0, 0, 0}; ///< box half extents, in pose's frame
    const btTransform* pose = nullptr;
};

bool CoreOf(const btCollisionShape& shape, const btTransform& pose, Core& core) {
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        core.kind = Core::Kind::Box;
        // The outer box: Bullet's margin lies inside it.
        core.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        core.pose = &pose;
        return true;
    case SPHERE_SHAPE_PROXYTYPE:
        core.p0 = core.p1 = pose.getOrigin();
        core.radius = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 axis(0, 0, 0);
        axis[capsule.getUpAxis()] = capsule.getHalfHeight();
        core.p0 = pose * -axis;
        core.p1 = pose * axis;
        core.radius = capsule.getRadius();
        return true;
    }
    default:
        return false;
    }
}

bool IsClosedFormShape(int type) {
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

btScalar PointBoxDistance2(const btVector3& p, const btVector3& half) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar outside = std::max(std::fabs(p[i]) - half[i], btScalar(0));
        sum += outside * outside;
    }
    return sum;
}

/// Squared distance between segments [p0, p1] and [q0, q1].
btScalar SegmentSegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                 const btVector3& q1) {
    // The closest points of the two lines, clamped to the segments one after the other.
    const btVector3 d1 = p1 - p0;
    const btVector3 d2 = q1 - q0;
    const btVector3 r = p0 - q0;
    const btScalar a = d1.length2();
    const btScalar e = d2.length2();
    const btScalar f = d2.dot(r);
    btScalar s = 0;
    btScalar t = 0;
    if (a <= kEpsilon && e <= kEpsilon) {
        return r.length2();
    }
    if (a <= kEpsilon) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denominator = a * e - b * b;
            // Parallel segments: any s works before t is clamped.
            if (denominator > kEpsilon * a * e) {
                s = std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1));
            }
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

/// Squared distance between segment [p0, p1] and the box [-half, half], both in the box's frame.
btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btVector3& half) {
    // The squared distance along the segment is convex and, between the points where the segment
    // crosses a face plane, a quadratic of t: its minimum is in one of those pieces.
    const btVector3 d = p1 - p0;
    std::array<btScalar, 8> cuts{};
    int count = 0;
    cuts[static_cast<size_t>(count++)] = 0;
    cuts[static_cast<size_t>(count++)] = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) <= kEpsilon) {
            continue;
        }
        for (const btScalar plane : {-half[i], half[i]}) {
            const btScalar t = (plane - p0[i]) / d[i];
            if (t > 0 && t < 1) {
                cuts[static_cast<size_t>(count++)] = t;
            }
        }
    }
    // At most eight values: insertion sort.
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && cuts[static_cast<size_t>(j)] < cuts[static_cast<size_t>(j - 1)]; --j) {
            std::swap(cuts[static_cast<size_t>(j)], cuts[static_cast<size_t>(j - 1)]);
        }
    }
    btScalar best = std::min(PointBoxDistance2(p0, half), PointBoxDistance2(p1, half));
    for (int k = 0; k + 1 < count; ++k) {
        const btScalar from = cuts[static_cast<size_t>(k)];
        const btScalar to = cuts[static_cast<size_t>(k + 1)];
        if (!(to > from)) {
            continue;
        }
        const btVector3 middle = p0 + d * ((from + to) * btScalar(0.5));
        btScalar slope = 0;
        btScalar curvature = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(middle[i]) > half[i]) {
                const btScalar face = middle[i] > 0 ? half[i] : -half[i];
                slope += d[i] * (p0[i] - face);
                curvature += d[i] * d[i];
            }
        }
        if (curvature <= kEpsilon) {
            // Constant along this piece (parallel to the faces it is outside of, or inside the box).
            best = std::min(best, PointBoxDistance2(middle, half));
            continue;
        }
        const btScalar t = std::clamp(-slope / curvature, from, to);
        best = std::min(best, PointBoxDistance2(p0 + d * t, half));
    }
    return best;
}

/// Whether ClosedFormSeparation handles a pair of these Bullet shape types.
bool HasClosedForm(int shapeType0, int shapeType1) {
    return IsClosedFormShape(shapeType0) && IsClosedFormShape(shapeType1) &&
           !(shapeType0 == BOX_SHAPE_PROXYTYPE && shapeType1 == BOX_SHAPE_PROXYTYPE);
}

/// The separation of two shapes in world units (0 or less: they overlap; touching counts), by a
/// closed-form test for pairs of boxes, spheres and capsules with at least one sphere or capsule.
/// Returns false for pairs without one. Overlapping shapes give only some value not above 0.
bool ClosedFormSeparation(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                          const btTransform& poseB, btScalar& separation) {
    if (!HasClosedForm(a.getShapeType(), b.getShapeType())) {
        return false;
    }
    Core ca;
    Core cb;
    CoreOf(a, poseA, ca);
    CoreOf(b, poseB, cb);
    if (ca.kind == Core::Kind::Box) {
        std::swap(ca, cb);
    }
    if (cb.kind == Core::Kind::Box) {
        const btScalar reach = cb.half.length() + ca.radius + (ca.p1 - ca.p0).length() * btScalar(0.5);
        const btVector3 middle = (ca.p0 + ca.p1) * btScalar(0.5);
        if ((middle - cb.pose->getOrigin()).length2() > reach * reach) {
            separation = (middle - cb.pose->getOrigin()).length() - reach; // clearly apart
            return true;
        }
        const btScalar d2 = SegmentBoxDistance2(cb.pose->invXform(ca.p0), cb.pose->invXform(ca.p1), cb.half);
        separation = std::sqrt(d2) - ca.radius;
        return true;
    }
    separation = std::sqrt(SegmentSegmentDistance2(ca.p0, ca.p1, cb.p0, cb.p1)) - ca.radius - cb.radius;
    return true;
}

/// The manifolds of one algorithm while it runs, kept for their capacity (the step is single-threaded
/// and these algorithms hold no compounds, so no two use it at once).
btManifoldArray& ManifoldScratch() {
    static btManifoldArray manifolds;
    return manifolds;
}

bool IsTriggerObject(const btCollisionObject* object) {
    const auto* w = static_cast<const WorldObject*>(object->getUserPointer());
    return w && w->kind == WorldObject::Kind::Collider && static_cast<const ColliderRecord*>(w)->trigger;
}

/// A trigger pair of boxes, spheres and capsules: one contact point while the shapes overlap, none
/// otherwise, decided afresh every step.
class TriggerOverlapAlgorithm final : public btCollisionAlgorithm {
public:
    explicit TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci)
        : btCollisionAlgorithm(ci) {}
    ~TriggerOverlapAlgorithm() override {
        if (m_manifold) {
            m_dispatcher->releaseManifold(m_manifold);
        }
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* resultOut) override {
        // The manifold lives from the first test to the end of the pair, as Bullet's own algorithms'
        // do: the dispatcher's manifold list (and so the solver's order for solid pairs) stays as it
        // would be without this algorithm.
        if (!m_manifold) {
            m_manifold =
                m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
        }
        m_manifold->clearManifold();
        btScalar separation = 1;
        ClosedFormSeparation(*body0->getCollisionShape(), body0->getWorldTransform(),
                             *body1->getCollisionShape(), body1->getWorldTransform(), separation);
        if (separation > 0) {
            return;
        }
        resultOut->setPersistentManifold(m_manifold);
        // Triggers need the overlap only; the point and normal are nominal.
        const btVector3 onB = resultOut->getBody1Wrap()->getWorldTransform().getOrigin();
        resultOut->addContactPoint(btVector3(0, 1, 0), onB, separation);
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_manifold) {
            manifolds.push_back(m_manifold);
        }
    }

private:
    btPersistentManifold* m_manifold = nullptr;
};

/// A trigger pair without a closed-form test (convex hulls, two boxes): Bullet's own algorithm,
/// run on cleared manifolds so that only this step's points count, keeping those that overlap.
/// Pairs whose bounding spheres are apart skip the convex test.
class TriggerConvexAlgorithm final : public btCollisionAlgorithm {
public:
    TriggerConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner,
                           const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btCollisionAlgorithm(ci), m_inner(inner) {
        body0->getCollisionShape()->getBoundingSphere(m_centre0, m_radius0);
        body1->getCollisionShape()->getBoundingSphere(m_centre1, m_radius1);
    }
    ~TriggerConvexAlgorithm() override {
        m_inner->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_inner);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        btManifoldArray& manifolds = ManifoldScratch();
        manifolds.resize(0);
        m_inner->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) {
            manifolds[i]->clearManifold();
        }
        const btVector3 c0 = body0->getWorldTransform() * m_centre0;
        const btVector3 c1 = body1->getWorldTransform() * m_centre1;
        const btScalar reach = m_radius0 + m_radius1;
        // The first run lets Bullet's algorithm make its manifold when it would without this one.
        if (m_ranOnce && (c0 - c1).length2() > reach * reach) {
            return;
        }
        m_ranOnce = true;
        m_inner->processCollision(body0, body1, dispatchInfo, resultOut);
        manifolds.resize(0);
        m_inner->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) {
            btPersistentManifold& m = *manifolds[i];
            for (int j = m.getNumContacts() - 1; j >= 0; --j) {
                if (m.getContactPoint(j).getDistance() > 0) {
                    m.removeContactPoint(j);
                }
            }
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        m_inner->getAllContactManifolds(manifolds);
    }

private:
    btCollisionAlgorithm* m_inner;
    btVector3 m_centre0;
    btVector3 m_centre1;
    btScalar m_radius0 = 0;
    btScalar m_radius1 = 0;
    bool m_ranOnce = false;
};

/// Trigger pairs of two shape types get a trigger algorithm; other pairs Bullet's own.
struct TriggerCreateFunc final : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
    bool closedForm = false;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        if (!IsTriggerObject(body0->getCollisionObject()) && !IsTriggerObject(body1->getCollisionObject())) {
            return fallback->CreateCollisionAlgorithm(ci, body0, body1);
        }
        if (closedForm) {
            void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
            return new (memory) TriggerOverlapAlgorithm(ci);
        }
        btCollisionAlgorithm* inner = fallback->CreateCollisionAlgorithm(ci, body0, body1);
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerConvexAlgorithm));
        return new (memory) TriggerConvexAlgorithm(ci, inner, body0, body1);
    }
};

} // namespace

TriggerOverlapAlgorithms::TriggerOverlapAlgorithms() = default;
TriggerOverlapAlgorithms::~TriggerOverlapAlgorithms() = default;

void TriggerOverlapAlgorithms::RegisterWith(btCollisionDispatcher& dispatcher,
                                            btCollisionConfiguration& configuration) {
    constexpr std::array<int, 4> kConvexTypes = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                                 CAPSULE_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE};
    for (const int type0 : kConvexTypes) {
        for (const int type1 : kConvexTypes) {
            auto func = std::make_unique<TriggerCreateFunc>();
            func->fallback = configuration.getCollisionAlgorithmCreateFunc(type0, type1);
            func->closedForm = HasClosedForm(type0, type1);
            dispatcher.registerCollisionCreateFunc(type0, type1, func.get());
            m_createFuncs.push_back(std::move(func));
        }
    }
}

} // namespace engine::detail
