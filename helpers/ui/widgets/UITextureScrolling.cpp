/*
 * Start looks up the image once, and Update then writes the running offset to its rendering
 * material and advances that offset by velocity times unscaled time.
 */
#include "helpers/ui/widgets/UITextureScrolling.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"

namespace helpers {

void UITextureScrolling::Start() {
    m_rawImage = GetGameObject().GetComponent<engine::RawImage>();
    if (!m_rawImage) {
        engine::Debug::LogWarning("UITextureScrolling " + GetGameObject().Name() +
                                  " has no RawImage beside it");
    }
}

void UITextureScrolling::Update() {
    // The write comes before the advance, so the first frame shows offset 0.
    if (engine::RawImage* image = m_rawImage.Get()) {
        image->MaterialForRendering().SetTextureOffset("_MainTex", m_currentOffset);
    }
    m_currentOffset += m_offsetVelocity * engine::Time::UnscaledDeltaTime();
}

} // namespace helpers
