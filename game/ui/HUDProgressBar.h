// HUDProgressBar: the HUD's bar of how far along the course the player is. While a level is played
// its fill follows the player's course progress (0 at the start checkpoint, 1 at the finish); every
// level load (a new level, a restart, a retry) empties it at once. It drives a UIFillImage, whose
// spring smooths the fill (a respawn further back slides it down).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/level/CourseProgress.h"

namespace helpers {
class UIFillImage;
}

namespace game {

class LevelManager;

class HUDProgressBar final : public engine::Behaviour {
    ENGINE_COMPONENT(HUDProgressBar, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<HUDProgressBar>& t);

    /// The fill; the first one below this object when none is set.
    engine::Ref<helpers::UIFillImage> m_fill;

    helpers::UIFillImage* Fill() const { return m_fill.Get(); }

    void Awake() override;
    void Update() override;

private:
    engine::Ref<LevelManager> m_level;
    CourseProgress m_progress;
};

} // namespace game
