#include "game/ui/HUDProgressBar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/ui/widgets/UIFillImage.h"

namespace game {

void HUDProgressBar::Reflect(engine::TypeBuilder<HUDProgressBar>& t) {
    t.Field("m_fill", &HUDProgressBar::m_fill);
}

void HUDProgressBar::Awake() {
    if (!m_fill) {
        m_fill = GetGameObject().GetComponentInChildren<helpers::UIFillImage>(true);
    }
}

void HUDProgressBar::Update() {
    helpers::UIFillImage* fill = m_fill.Get();
    LevelManager* level = LevelManager::Instance();
    if (!fill) {
        return;
    }
    if (level != m_level.Get()) {
        // Another level copy: empty at once, without the spring or a flash (enabling the fill
        // puts it back to its designed empty state).
        m_level = level;
        m_progress.Bind(level);
        fill->SetEnabled(false);
        fill->SetEnabled(true);
    }
    if (!level || level->m_state() != LevelState::Playing || !m_progress.IsBound()) {
        return;
    }
    if (const Player* player = level->m_player()) {
        fill->SetTargetValue(m_progress.Of(player->GetTransform().Position()));
    }
}

} // namespace game
