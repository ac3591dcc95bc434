/*
 * Passes drag events on to the nearest object, from the override or else the parent upwards, that
 * has an active handler for them.
 */
#include "helpers/ui/widgets/UIPropagateEvents.h"

#include "engine/core/GameObject.h"

namespace helpers {

namespace {
/// Relays in flight: relays that lead back to each other (a loop of overrides) stop here.
int s_depth = 0;
// Shared by all relays and event kinds: two relays that override to each other nest 16 calls deep,
// then the innermost returns.
constexpr int kMaxDepth = 16;
} // namespace

template <class H, class F> void UIPropagateEvents::Propagate(F&& call) {
    engine::GameObject* start = m_propagateObjectOverride.Get();
    if (!start) {
        start = GetGameObject().Parent();
    }
    if (s_depth >= kMaxDepth) {
        return;
    }
    ++s_depth;
    for (engine::GameObject* o = start; o; o = o->Parent()) {
        bool handled = false;
        const size_t count = o->ComponentCount();
        // A handler may add or remove components while it runs: added ones beyond the first count
        // are not called, and the second test stops at a shrunken end.
        for (size_t i = 0; i < count && i < o->ComponentCount(); ++i) {
            engine::Component* c = o->ComponentAt(i);
            auto* handler = dynamic_cast<H*>(c);
            // Skipping this component keeps a relay from calling itself when the walk meets its
            // own object.
            if (!handler || c == this || !c->IsActiveAndEnabled()) {
                continue;
            }
            call(*handler);
            handled = true;
        }
        // Every active handler on this object has been called; its ancestors get nothing.
        if (handled) {
            break;
        }
    }
    --s_depth;
}

void UIPropagateEvents::OnBeginDrag(engine::PointerEventData& eventData) {
    Propagate<engine::IBeginDragHandler>([&](engine::IBeginDragHandler& h) { h.OnBeginDrag(eventData); });
}

void UIPropagateEvents::OnDrag(engine::PointerEventData& eventData) {
    Propagate<engine::IDragHandler>([&](engine::IDragHandler& h) { h.OnDrag(eventData); });
}

void UIPropagateEvents::OnEndDrag(engine::PointerEventData& eventData) {
    Propagate<engine::IEndDragHandler>([&](engine::IEndDragHandler& h) { h.OnEndDrag(eventData); });
}

} // namespace helpers
