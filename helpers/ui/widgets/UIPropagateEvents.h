// UIPropagateEvents: passes drag gestures on its object (a button in a scrolling list) up to the
// first object above that handles them (the list), so a drag that starts on a button still scrolls.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"

namespace helpers {

class UIPropagateEvents : public engine::Behaviour,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
    ENGINE_COMPONENT(UIPropagateEvents, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIPropagateEvents>& t) {
        t.Field("m_propagateObjectOverride", &UIPropagateEvents::m_propagateObjectOverride);
    }

    /// Where the search upwards starts; the parent object when none is set.
    engine::Ref<engine::GameObject> m_propagateObjectOverride;

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

private:
    template <class H, class F> void Propagate(F&& call);
};

} // namespace helpers
