// ContactPairs: which colliders touch after each step (from Bullet's contact manifolds), the
// trigger and collision callbacks owed as pairs begin and end, and their delivery once the step is
// over. PhysicsPairFilter keeps pairs that can never matter out of Bullet altogether.
#include "ContactPairs.h"

#include "BulletConversions.h"
#include "WorldRecords.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

/// Contact points closer than this count as touching (Bullet also keeps points a little apart).
constexpr float kTouchDistance = 1e-3f;

BodyRecord* OwnerOf(WorldObject* object) {
    if (object->kind == WorldObject::Kind::Body) {
        return static_cast<BodyRecord*>(object);
    }
    return static_cast<ColliderRecord*>(object)->owner;
}

bool IsDynamic(const BodyRecord* body) {
    return body && !body->kinematic;
}

/// Whether contacts between two sides (their bodies, null for static) are resolved or reported.
/// Solid pairs without a dynamic body are never resolved; they only matter when the mode reports them.
bool PairMatters(bool trigger, const BodyRecord* a, const BodyRecord* b, ContactPairsMode mode) {
    if (!a && !b) {
        return false;
    }
    if (trigger || IsDynamic(a) || IsDynamic(b)) {
        return true;
    }
    if (a && b) {
        return mode == ContactPairsMode::EnableKinematicKinematicPairs ||
               mode == ContactPairsMode::EnableAllContactPairs;
    }
    return mode == ContactPairsMode::EnableKinematicStaticPairs ||
           mode == ContactPairsMode::EnableAllContactPairs;
}

/// Whether every contact of this Bullet object is with one collider (a collider's own object, or a
/// body with a single solid collider).
bool HasOneCollider(const WorldObject* object) {
    return object->kind == WorldObject::Kind::Collider ||
           static_cast<const BodyRecord*>(object)->solids.size() == 1;
}

/// A pair of colliders with contact points in manifold m, its sides ordered by instance slot.
PairRecord CandidatePair(ColliderRecord* c0, ColliderRecord* c1, float distance,
                         const btPersistentManifold* m) {
    const bool swapped = c0->slot > c1->slot;
    PairRecord p;
    p.a = swapped ? c1 : c0;
    p.b = swapped ? c0 : c1;
    p.key = (static_cast<uint64_t>(p.a->slot) << 32) | p.b->slot;
    p.minDistance = distance;
    p.manifold = m;
    p.manifoldSwapped = swapped;
    p.objectA = swapped ? m->getBody1() : m->getBody0();
    p.objectB = swapped ? m->getBody0() : m->getBody1();
    return p;
}

bool PairRested(const PairRecord& p, uint64_t step) {
    return RestedThroughStep(*p.objectA, step) && RestedThroughStep(*p.objectB, step);
}

PairRecord* FindPair(std::vector<PairRecord>& pairs, uint64_t key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const PairRecord& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

/// Who hears a hook on one side: the active and enabled components, or, for a leave, every enabled
/// one, so that a side whose object is being deactivated or destroyed still hears that it left.
enum class Hearing : uint8_t { ActiveAndEnabled, Enabled };

/// Calls fn on the components of an object that hear; tolerates components being added or removed
/// by the calls, and the object being destroyed at once.
template <class F> void ForEachListener(GameObject& object, Hearing hearing, F&& fn) {
    const Ref<GameObject> alive(&object);
    const size_t count = object.ComponentCount();
    for (size_t i = 0; i < count && alive && i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (hearing == Hearing::Enabled ? c->IsEnabledFlag() : c->IsActiveAndEnabled()) {
            fn(*c);
        }
    }
}

/// The hooks of one side: its collider's object, then the object of its body when that differs.
/// A leave looks the body up whatever its activity: the body may have left the world just before.
template <class F> void NotifySide(Collider& receiver, Hearing hearing, F&& fn) {
    GameObject& own = receiver.GetGameObject();
    Ref<Rigidbody> body(hearing == Hearing::Enabled ? own.GetComponentInParent<Rigidbody>(true)
                                                    : receiver.AttachedRigidbody());
    ForEachListener(own, hearing, fn);
    if (Rigidbody* rb = body.Get(); rb && &rb->GetGameObject() != &own) {
        ForEachListener(rb->GetGameObject(), hearing, fn);
    }
}

void DeliverTrigger(Collider& receiver, Collider& other, bool enter) {
    if (enter) {
        NotifySide(receiver, Hearing::ActiveAndEnabled, [&](Component& c) { c.OnTriggerEnter(other); });
    } else {
        NotifySide(receiver, Hearing::Enabled, [&](Component& c) { c.OnTriggerExit(other); });
    }
}

void DeliverCollision(const ContactEvent& e, Collider& self, Collider& other, bool selfIsA) {
    Collision collision;
    collision.collider = &other;
    collision.gameObject = &other.GetGameObject();
    collision.transform = &other.GetTransform();
    collision.rigidbody = other.AttachedRigidbody();
    collision.relativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    collision.contactCount = e.contactCount;
    for (int i = 0; i < e.contactCount; ++i) {
        const ContactEvent::Point& p = e.points[i];
        ContactPoint& cp = collision.contacts[i];
        cp.point = (p.onA + p.onB) * 0.5f;
        cp.normal = selfIsA ? p.normalOnB : -p.normalOnB;
        cp.separation = p.distance;
        cp.thisCollider = &self;
        cp.otherCollider = &other;
    }
    NotifySide(self, Hearing::ActiveAndEnabled, [&](Component& c) { c.OnCollisionEnter(collision); });
}

} // namespace

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* o0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    auto* w0 = static_cast<WorldObject*>(o0->getUserPointer());
    auto* w1 = static_cast<WorldObject*>(o1->getUserPointer());
    if (!w0 || !w1) {
        return false;
    }
    if (!(((*masks)[static_cast<size_t>(w0->layer)] >> w1->layer) & 1u)) {
        return false;
    }
    BodyRecord* b0 = OwnerOf(w0);
    BodyRecord* b1 = OwnerOf(w1);
    if (b0 == b1) {
        return false; // two static sides, or two colliders of one body
    }
    const bool trigger0 =
        w0->kind == WorldObject::Kind::Collider && static_cast<ColliderRecord*>(w0)->trigger;
    const bool trigger1 =
        w1->kind == WorldObject::Kind::Collider && static_cast<ColliderRecord*>(w1)->trigger;
    return PairMatters(trigger0 || trigger1, b0, b1, mode);
}

ContactPairs::ContactPairs() {
    m_pairs.reserve(1024);
    m_candidatePairs.reserve(1024);
    m_pairOrder.reserve(1024);
    m_keptPairs.reserve(1024);
    m_mergedPairs.reserve(1024);
    m_events.reserve(256);
    m_removalExits.reserve(64);
}

size_t ContactPairs::EndPairsOf(ColliderRecord& record, bool reportExits) {
    const size_t firstExit = m_removalExits.size();
    size_t out = 0;
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        PairRecord& p = m_pairs[i];
        if (p.a != &record && p.b != &record) {
            m_pairs[out++] = p;
            continue;
        }
        if (!p.trigger || !reportExits) {
            continue;
        }
        const bool leavingIsA = p.a == &record;
        ColliderRecord* other = leavingIsA ? p.b : p.a;
        // The side that stays first, then the leaving one; each only if it heard the enter.
        if (leavingIsA ? p.enteredB : p.enteredA) {
            m_removalExits.push_back({Ref<Collider>(other->component), Ref<Collider>(record.component)});
        }
        if (leavingIsA ? p.enteredA : p.enteredB) {
            m_removalExits.push_back({Ref<Collider>(record.component), Ref<Collider>(other->component)});
        }
    }
    m_pairs.resize(out);
    return firstExit;
}

void ContactPairs::DeliverRemovalExits(size_t firstExit) {
    // Both sides hear of it now, while everything on them still exists (a destroyed collider is gone
    // by the next dispatch). Their hooks may remove more colliders, which append and deliver their
    // own exits behind these.
    for (size_t i = firstExit; i < m_removalExits.size(); ++i) {
        const RemovalExit exit = m_removalExits[i];
        Collider* receiver = exit.receiver.Get();
        Collider* other = exit.other.Get();
        if (receiver && other) {
            DeliverTrigger(*receiver, *other, false);
        }
    }
    m_removalExits.resize(firstExit);
}

void ContactPairs::Collect(btCollisionDispatcher& dispatcher, ContactPairsMode mode, uint64_t step,
                           bool carryResting) {
    std::vector<PairRecord>& found = m_candidatePairs;
    found.clear();
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        if (carryResting && RestedThroughStep(*m->getBody0(), step) &&
            RestedThroughStep(*m->getBody1(), step)) {
            continue; // unchanged since the last step: its pairs are carried over below
        }
        auto* w0 = static_cast<WorldObject*>(m->getBody0()->getUserPointer());
        auto* w1 = static_cast<WorldObject*>(m->getBody1()->getUserPointer());
        if (!w0 || !w1) {
            continue;
        }
        if (HasOneCollider(w0) && HasOneCollider(w1)) {
            // Every point of the manifold is between the same two colliders.
            float minDistance = m->getContactPoint(0).getDistance();
            for (int j = 1; j < points; ++j) {
                minDistance = std::min(minDistance, m->getContactPoint(j).getDistance());
            }
            ColliderRecord* c0 = ColliderOf(w0, -1);
            ColliderRecord* c1 = ColliderOf(w1, -1);
            if (c0 && c1 && c0 != c1) {
                found.push_back(CandidatePair(c0, c1, minDistance, m));
            }
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRecord* c0 = ColliderOf(w0, pt.m_index0);
            ColliderRecord* c1 = ColliderOf(w1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            const PairRecord p = CandidatePair(c0, c1, pt.getDistance(), m);
            if (!found.empty() && found.back().key == p.key) {
                found.back().minDistance = std::min(found.back().minDistance, p.minDistance);
                continue;
            }
            found.push_back(p);
        }
    }
    // Sorted by key through a small index (the records are large, and come in manifold order).
    std::vector<PairOrder>& order = m_pairOrder;
    order.clear();
    for (size_t i = 0; i < found.size(); ++i) {
        order.push_back({found[i].key, static_cast<uint32_t>(i)});
    }
    std::sort(order.begin(), order.end(),
              [](const PairOrder& x, const PairOrder& y) { return x.key < y.key; });

    // Keep the pairs that touch and qualify (one entry per key), in key order.
    std::vector<PairRecord>& kept = m_keptPairs;
    kept.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        PairRecord p = found[order[i].index];
        while (i + 1 < order.size() && order[i + 1].key == p.key) {
            p.minDistance = std::min(p.minDistance, found[order[i + 1].index].minDistance);
            ++i;
        }
        p.trigger = p.a->trigger || p.b->trigger;
        if (!PairMatters(p.trigger, p.a->owner, p.b->owner, mode)) {
            continue;
        }
        const PairRecord* old = FindPair(m_pairs, p.key);
        const bool continuing = old && old->trigger == p.trigger;
        // A pair enters when the surfaces meet and stays while Bullet keeps any contact point.
        if (!continuing && p.minDistance > kTouchDistance) {
            continue;
        }
        p.enteredA = continuing && old->enteredA;
        p.enteredB = continuing && old->enteredB;
        kept.push_back(p);
    }

    // Compare with the pairs of the last step: what left exits (unless it rested, and is carried over),
    // what is new enters.
    std::vector<PairRecord>& merged = m_mergedPairs;
    m_events.clear();
    auto addEvent = [this](ContactEvent::Type type, const PairRecord& p) {
        ContactEvent e;
        e.type = type;
        e.key = p.key;
        e.a = p.a->component;
        e.b = p.b->component;
        e.owedExits = static_cast<uint8_t>((p.enteredA ? 1 : 0) | (p.enteredB ? 2 : 0));
        e.velocityA = p.a->owner ? p.a->owner->impactVelocity : Vector3(0.f);
        e.velocityB = p.b->owner ? p.b->owner->impactVelocity : Vector3(0.f);
        if (type == ContactEvent::Type::CollisionEnter && p.manifold) {
            const int n = std::min(p.manifold->getNumContacts(), Collision::kMaxContacts);
            for (int k = 0; k < n; ++k) {
                const btManifoldPoint& pt = p.manifold->getContactPoint(k);
                ContactEvent::Point& point = e.points[e.contactCount++];
                // Bullet's normal points from the manifold's body 1 towards body 0.
                point.onA = FromBt(p.manifoldSwapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                point.onB = FromBt(p.manifoldSwapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                point.normalOnB = FromBt(p.manifoldSwapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
                point.distance = pt.getDistance();
            }
        }
        m_events.push_back(e);
    };
    // The pairs stay where they are while the lists match one for one (the usual step, most pairs
    // resting); from the first pair that ends or begins on, the result goes to the merged list.
    bool rebuilt = false;
    auto stays = [&](size_t oldIndex, const PairRecord* fresh) {
        if (!rebuilt) {
            if (fresh) {
                m_pairs[oldIndex] = *fresh;
            }
        } else {
            merged.push_back(fresh ? *fresh : m_pairs[oldIndex]);
        }
    };
    auto rebuildFrom = [&](size_t oldIndex) {
        if (!rebuilt) {
            merged.assign(m_pairs.begin(), m_pairs.begin() + static_cast<std::ptrdiff_t>(oldIndex));
            rebuilt = true;
        }
    };
    size_t oi = 0;
    size_t ni = 0;
    while (oi < m_pairs.size() || ni < kept.size()) {
        const bool takeOld = ni >= kept.size() || (oi < m_pairs.size() && m_pairs[oi].key < kept[ni].key);
        const bool takeNew = oi >= m_pairs.size() || (ni < kept.size() && kept[ni].key < m_pairs[oi].key);
        if (takeOld) {
            if (carryResting && PairRested(m_pairs[oi], step)) {
                stays(oi, nullptr);
            } else {
                rebuildFrom(oi);
                if (m_pairs[oi].trigger) {
                    addEvent(ContactEvent::Type::TriggerExit, m_pairs[oi]);
                }
            }
            ++oi;
        } else if (takeNew) {
            addEvent(kept[ni].trigger ? ContactEvent::Type::TriggerEnter : ContactEvent::Type::CollisionEnter,
                     kept[ni]);
            rebuildFrom(oi);
            merged.push_back(kept[ni]);
            ++ni;
        } else {
            const PairRecord& o = m_pairs[oi];
            const PairRecord& n = kept[ni];
            if (o.trigger != n.trigger) {
                if (o.trigger) {
                    addEvent(ContactEvent::Type::TriggerExit, o);
                }
                addEvent(n.trigger ? ContactEvent::Type::TriggerEnter : ContactEvent::Type::CollisionEnter,
                         n);
            }
            stays(oi, &n);
            ++oi;
            ++ni;
        }
    }
    if (rebuilt) {
        m_pairs.swap(merged);
    }
}

void ContactPairs::Dispatch() {
    // Hooks may add or remove colliders; the events hold weak references and are re-checked.
    for (size_t i = 0; i < m_events.size(); ++i) {
        const ContactEvent& e = m_events[i];
        if (e.type == ContactEvent::Type::TriggerExit) {
            // Exits are owed only to the sides that heard the enter, and still to a side whose
            // collider an earlier hook has taken out of the world (the pair had already ended).
            const int owed = e.owedExits;
            if (Collider* a = e.a.Get(); a && (owed & 1)) {
                if (Collider* b = e.b.Get()) {
                    DeliverTrigger(*a, *b, false);
                }
            }
            if (Collider* b = e.b.Get(); b && (owed & 2)) {
                if (Collider* a = e.a.Get()) {
                    DeliverTrigger(*b, *a, false);
                }
            }
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side: the first side's hooks may have ended the pair.
            PairRecord* p = FindPair(m_pairs, e.key);
            Collider* a = e.a.Get();
            Collider* b = e.b.Get();
            if (!p || !a || !b || !a->IsInWorld() || !b->IsInWorld()) {
                break;
            }
            bool& entered = side == 0 ? p->enteredA : p->enteredB;
            if (entered) {
                continue;
            }
            entered = true;
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            if (e.type == ContactEvent::Type::TriggerEnter) {
                DeliverTrigger(self, other, true);
            } else {
                DeliverCollision(e, self, other, side == 0);
            }
        }
    }
}

} // namespace engine
