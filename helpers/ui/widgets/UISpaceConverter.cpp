/*
 * Once per frame this projects the target's world position onto a canvas, adds the offset and
 * passes the sum to SetWorldPosition, which also shifts a laid-out rectangle's anchored position
 * so that the next layout pass keeps it there.
 */
#include "helpers/ui/widgets/UISpaceConverter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ui/widgets/UIRectPlacement.h"

namespace helpers {

void UISpaceConverter::Reflect(engine::TypeBuilder<UISpaceConverter>& t) {
    t.Field("m_target", &UISpaceConverter::m_target)
        .Field("m_offsetToTarget", &UISpaceConverter::m_offsetToTarget)
        .Field("m_canvas", &UISpaceConverter::m_canvas);
}

void UISpaceConverter::Start() {
    m_rectTransform = GetGameObject().GetComponent<engine::RectTransform>();
}

void UISpaceConverter::LateUpdate() {
    const engine::Transform* target = m_target.Get();
    if (!target) {
        return;
    }
    engine::Canvas* canvas = m_canvas.Get();
    if (!canvas) {
        // The canvas found is not stored in m_canvas, so the search repeats each frame and follows
        // the object when it is moved under another canvas.
        canvas = GetGameObject().GetComponentInParent<engine::Canvas>(true);
        if (!canvas) {
            return;
        }
    }
    const engine::Vector2 p = HelperFunctions::WorldToCanvasSpace(target->Position(), *canvas);
    widgets_detail::SetWorldPosition(GetTransform(),
                                     {p.x + m_offsetToTarget.x, p.y + m_offsetToTarget.y, 0.f});
}

} // namespace helpers
