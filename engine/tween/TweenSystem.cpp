// Tweens and sequences and their stepping. Times are float seconds kept here; tweeny supplies the
// easing equations (Ease.cpp) but not its millisecond timeline, whose uint16 segments would cap a
// tween at 65 s and whose step(float) takes a fraction, not seconds.
#include "engine/tween/TweenSystem.h"

#include "TweenData.h"

#include "engine/core/Debug.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

#include <algorithm>
#include <string>

namespace engine {

// Keeps tweens and sequences in reusable slots and moves them along once per step. Advance visits
// the slots without a parent and hands each running one to GoTo, which captures start values on
// the first run and then applies an eased value or, for a sequence, has RunTimeline call GoTo on
// the children with their own local time. Callbacks can kill, restart or create tweens in the
// middle of this, so alive is checked again after calls that may run them. KillSlot only marks a
// slot dead; FlushFree resets and recycles it after the step.
uint32_t TweenSystem::s_nextSerial = 1;

TweenSystem::TweenSystem() {
    m_slots.reserve(64);
    m_freeSlots.reserve(64);
    m_pendingFree.reserve(64);
}

TweenSystem::~TweenSystem() = default;

size_t TweenSystem::ActiveCount() const {
    size_t count = 0;
    for (const auto& d : m_slots) {
        count += d->alive ? 1 : 0;
    }
    return count;
}

uint32_t TweenSystem::Create(Property property) {
    uint32_t slot;
    if (!m_freeSlots.empty()) {
        // FlushFree has already reset a recycled slot to a default Data, so both branches continue
        // from the same clean state.
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back(std::make_unique<Data>());
    }
    Data& d = *m_slots[slot];
    d.serial = s_nextSerial++;
    // Skips 0 on wrap-around, because Resolve treats serial 0 as an empty handle.
    if (s_nextSerial == 0) {
        s_nextSerial = 1;
    }
    d.alive = true;
    d.property = property;
    // A tween made during a frame starts with the next one: this frame's delta is time that passed
    // before it existed.
    const Engine* engine = Engine::Current();
    d.createdFrame = engine && engine->IsInFrame() ? Time::FrameCount() : -1;
    return slot;
}

TweenSystem::Data* TweenSystem::Resolve(uint32_t slot, uint32_t serial) const {
    if (serial == 0 || slot >= m_slots.size()) {
        return nullptr;
    }
    Data* d = m_slots[slot].get();
    // A recycled slot carries a new serial, so a handle to its former tween fails here even though
    // the slot is alive again.
    return d->alive && d->serial == serial ? d : nullptr;
}

void TweenSystem::Advance() {
    const int64_t frame = Time::FrameCount();
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    m_advancing = true;
    // By index: callbacks may create tweens (growing m_slots); those carry this frame's number.
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        Data& d = *m_slots[i];
        // Children are moved by RunTimeline; stepping them here as well would advance them twice.
        if (!d.alive || d.parent != kNoSlot) {
            continue;
        }
        // A tween that is not advancing (paused, or kept after completing) still dies with its
        // target, so that nothing holds on to a tween that can never run again.
        if (!TargetAlive(d)) {
            KillSlot(i);
            continue;
        }
        if (!d.playing || d.complete || d.createdFrame == frame) {
            continue;
        }
        GoTo(i, d.position + (d.unscaled ? unscaled : scaled));
        // Read after the completion callback has run: a callback that restarts the tween clears
        // complete, and one that turns autoKill off keeps it.
        if (d.alive && d.complete && d.autoKill) {
            KillSlot(i);
        }
    }
    // Must be cleared first, since FlushFree does nothing while it is set.
    m_advancing = false;
    FlushFree();
}

float TweenSystem::TotalDuration(const Data& d) {
    return d.delay + d.duration;
}

bool TweenSystem::TargetAlive(const Data& d) const {
    // A set flag with an empty reference means the target is gone; a cleared flag means there
    // never was one to lose.
    return (!d.hasTransform || d.transform.Get()) && (!d.hasLink || d.link.GetObject());
}

void TweenSystem::GoTo(uint32_t slot, float position) {
    Data& d = *m_slots[slot];
    if (!d.alive) {
        return;
    }
    if (!TargetAlive(d)) {
        KillSlot(slot);
        return;
    }
    // Stored before the delay test so that waiting time adds up: with a delay of 0.5 s and a
    // position of 0.3 s, local is -0.2 and nothing is applied yet.
    d.position = position;
    const float local = position - d.delay;
    if (local < 0.f) {
        return;
    }
    // Start values are read when the delay is over, not at creation, so the tween begins from
    // wherever its target is by then. Restarting leaves started set and so reuses them.
    if (!d.started) {
        CaptureStart(d);
        d.started = true;
    }
    // Compared with the same sum a sequence uses for the item's length, so a child put exactly at
    // its end always counts as finished.
    const bool atEnd = local >= d.duration || position >= TotalDuration(d);
    if (d.property == Property::Sequence) {
        RunTimeline(slot, local);
        if (!d.alive) {
            return;
        }
    } else {
        // A duration of 0 gives atEnd at once, so the division is never made with a zero divisor.
        const float eased = atEnd ? 1.f : EvaluateEase(d.ease, local / d.duration);
        Apply(d, eased, atEnd);
        // A setter may have killed the tween; it must then not complete or call its completion
        // callback.
        if (!d.alive) {
            return;
        }
    }
    if (atEnd && !d.complete) {
        // Set before the callback, so that a callback calling Complete finds the tween complete
        // and does not run it again.
        d.complete = true;
        CallOnComplete(slot);
    }
}

void TweenSystem::RunTimeline(uint32_t slot, float time) {
    Data& seq = *m_slots[slot];
    if (!seq.sorted) {
        // Insertion sort, stable: entries of equal start keep the order they were added in.
        for (size_t i = 1; i < seq.items.size(); ++i) {
            // The strict comparison keeps equal starts in place: starts of 0, 2, 1, 1 become 0, 1,
            // 1, 2 with the two 1s in their original order.
            for (size_t j = i; j > 0 && seq.items[j - 1].start > seq.items[j].start; --j) {
                std::swap(seq.items[j - 1], seq.items[j]);
            }
        }
        seq.sorted = true;
    }
    // Nothing can be added once the sequence has started, so the items stay in place.
    for (size_t k = 0; k < seq.items.size(); ++k) {
        Item& item = seq.items[k];
        // A long step can make several items due; they then run in timeline order within this one
        // call.
        if (item.done || time < item.start) {
            continue;
        }
        if (item.slot == kNoSlot) {
            item.done = true;
            std::function<void()>& stored = seq.callbacks[static_cast<size_t>(item.callback)];
            // Called from a local: the callback may kill the sequence or replace itself.
            std::function<void()> callback = std::move(stored);
            stored = nullptr;
            if (callback) {
                callback();
            }
            // Put back so that the callback can run again after a restart.
            if (!stored) {
                stored = std::move(callback);
            }
        } else {
            // A child killed through its own handle leaves its item behind; marking it done skips
            // it from now on.
            if (!Resolve(item.slot, item.serial)) {
                item.done = true;
                continue;
            }
            // Capped at the item's length: an item starting at 1 s with length 2 s gets 2 at time
            // 5, exactly its end, however far the step overshoots.
            GoTo(item.slot, std::min(time - item.start, item.length));
            // Looked up again because the step may have killed the child, through a callback or a
            // lost target.
            const Data* child = Resolve(item.slot, item.serial);
            if (!child || child->complete) {
                item.done = true;
            }
        }
        // A callback or a child's setter may have killed this sequence; its remaining items must
        // not run.
        if (!seq.alive) {
            return;
        }
    }
}

void TweenSystem::CaptureStart(Data& d) {
    // Null for custom tweens and sequences, whose cases do not use it. The other cases rely on the
    // TargetAlive check that GoTo makes before calling.
    Transform* t = d.transform.Get();
    switch (d.property) {
    case Property::LocalRotation:
        d.qFrom = t->LocalRotation();
        break;
    case Property::Rotation:
        d.qFrom = t->Rotation();
        break;
    case Property::Position:
        d.from = Vector4(t->Position(), 0.f);
        break;
    case Property::LocalPosition:
        d.from = Vector4(t->LocalPosition(), 0.f);
        break;
    case Property::LocalScale:
        d.from = Vector4(t->LocalScale(), 0.f);
        break;
    case Property::Custom:
        d.from = d.get ? d.get() : Vector4(0.f);
        break;
    case Property::Sequence:
        break;
    }
}

void TweenSystem::Apply(Data& d, float eased, bool atEnd) {
    Transform* t = d.transform.Get();
    // The end value is assigned rather than computed, so rounding cannot leave the target slightly
    // off. Before that, going from 10 to 20 with eased at 0.25 gives 12.5, and an eased value
    // above 1 goes past 20.
    const Vector4 value = atEnd ? d.to : d.from + (d.to - d.from) * eased;
    switch (d.property) {
    case Property::LocalRotation:
        t->SetLocalRotation(atEnd ? d.qTo : Quat::SlerpUnclamped(d.qFrom, d.qTo, eased));
        break;
    case Property::Rotation:
        t->SetRotation(atEnd ? d.qTo : Quat::SlerpUnclamped(d.qFrom, d.qTo, eased));
        break;
    case Property::Position:
        t->SetPosition(Vector3(value));
        break;
    case Property::LocalPosition:
        t->SetLocalPosition(Vector3(value));
        break;
    case Property::LocalScale:
        t->SetLocalScale(Vector3(value));
        break;
    case Property::Custom:
        if (d.set) {
            d.set(value);
        }
        break;
    case Property::Sequence:
        break;
    }
}

void TweenSystem::CallOnComplete(uint32_t slot) {
    Data& d = *m_slots[slot];
    if (!d.onComplete) {
        return;
    }
    const uint32_t serial = d.serial;
    // Called from a local: the callback may kill this tween or set a new completion callback.
    std::function<void()> callback = std::move(d.onComplete);
    d.onComplete = nullptr;
    callback();
    // Puts the callback back for a later restart, unless it set a replacement or the slot now
    // holds another tween.
    if (d.serial == serial && !d.onComplete) {
        d.onComplete = std::move(callback);
    }
}

void TweenSystem::CompleteSlot(uint32_t slot) {
    Data& d = *m_slots[slot];
    if (!d.alive || d.complete) {
        return;
    }
    // Jumps over any delay still left. For a sequence, each item not yet done is due at this time
    // and runs to its own end.
    GoTo(slot, TotalDuration(d));
}

void TweenSystem::KillSlot(uint32_t slot) {
    Data& d = *m_slots[slot];
    if (!d.alive) {
        return;
    }
    // Handles read as inactive from here on, while the data stays intact until FlushFree. Clearing
    // it first also makes a repeated kill return early, so the slot is queued once.
    d.alive = false;
    if (d.property == Property::Sequence) {
        for (const Item& item : d.items) {
            if (item.slot != kNoSlot && Resolve(item.slot, item.serial)) {
                KillSlot(item.slot);
            }
        }
    }
    // Its storage is reset only after the step: one of its callbacks may be running right now.
    m_pendingFree.push_back(slot);
}

void TweenSystem::RestartSlot(uint32_t slot) {
    Data& d = *m_slots[slot];
    // started is left alone, so the captured start values stay and a restarted sequence still
    // refuses new entries.
    d.position = 0.f;
    d.complete = false;
    d.playing = true;
    for (Item& item : d.items) {
        item.done = false;
        if (item.slot != kNoSlot && Resolve(item.slot, item.serial)) {
            RestartSlot(item.slot);
        }
    }
}

void TweenSystem::FlushFree() {
    if (m_advancing) {
        return;
    }
    for (uint32_t slot : m_pendingFree) {
        *m_slots[slot] = Data{};
        m_freeSlots.push_back(slot);
    }
    m_pendingFree.clear();
}

bool TweenSystem::AddToSequence(uint32_t sequenceSlot, uint32_t sequenceSerial, Placement placement,
                                float atTime, uint32_t childSlot, uint32_t childSerial,
                                std::function<void()>* callback, const char* operation) {
    Data* seq = Resolve(sequenceSlot, sequenceSerial);
    if (!seq || seq->property != Property::Sequence) {
        return false;
    }
    const std::string what = std::string("Sequence.") + operation + ": ";
    if (seq->started) {
        Debug::LogError(what + "the sequence has already started; build it before it plays");
        return false;
    }
    Item item;
    if (childSlot != kNoSlot) {
        Data* child = Resolve(childSlot, childSerial);
        if (!child) {
            Debug::LogWarning(what + "the tween is not active (killed or finished); nothing was added");
            return false;
        }
        // Climbs from the receiving sequence through its parents. If A already sits in B, adding B
        // to A meets B on the way up and is refused, which keeps the parent chain free of loops.
        for (uint32_t p = sequenceSlot; p != kNoSlot; p = m_slots[p]->parent) {
            if (p == childSlot) {
                Debug::LogError(what + "a sequence cannot contain itself");
                return false;
            }
        }
        if (child->parent != kNoSlot) {
            Debug::LogError(what + "the tween already belongs to a sequence");
            return false;
        }
        // The position test also catches a tween that is still in its delay: it has not started,
        // but it has already been stepped.
        if (child->started || child->position > 0.f) {
            Debug::LogError(what + "the tween has already started; add tweens right after creating them");
            return false;
        }
        // From now on Advance skips the child, and its sequence steps it.
        child->parent = sequenceSlot;
        item.slot = childSlot;
        item.serial = childSerial;
        // Fixed at this moment, so a delay set on the child later does not move the entries around
        // it.
        item.length = TotalDuration(*child);
    } else {
        item.callback = static_cast<int32_t>(seq->callbacks.size());
        // An empty function is stored for a missing callback, so the index in the item stays
        // valid.
        seq->callbacks.push_back(callback ? std::move(*callback) : nullptr);
    }
    switch (placement) {
    case Placement::Append:
        item.start = seq->duration;
        break;
    case Placement::Join:
        item.start = seq->lastStart;
        break;
    case Placement::Insert:
        item.start = std::max(0.f, atTime);
        break;
    }
    seq->items.push_back(item);
    seq->lastStart = item.start;
    // The timeline only grows. Append 1 s, Join 2 s, Append 1 s gives starts 0, 0 and 2 and
    // durations 1, 2 and 3.
    seq->duration = std::max(seq->duration, item.start + item.length);
    seq->sorted = false;
    return true;
}

void TweenSystem::AddInterval(uint32_t sequenceSlot, uint32_t sequenceSerial, float seconds) {
    Data* seq = Resolve(sequenceSlot, sequenceSerial);
    if (!seq || seq->property != Property::Sequence) {
        return;
    }
    if (seq->started) {
        Debug::LogError(
            "Sequence.AppendInterval: the sequence has already started; build it before it plays");
        return;
    }
    // A following Join starts with the interval, a following Append after it: from a duration of 2
    // s, an interval of 1 s gives 2 for Join and 3 for Append.
    seq->lastStart = seq->duration;
    seq->duration += std::max(0.f, seconds);
}

} // namespace engine
