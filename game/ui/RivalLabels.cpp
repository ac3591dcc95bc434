#include "game/ui/RivalLabels.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "game/ui/RunnerDisplayName.h"
#include "helpers/ui/widgets/UISpaceConverter.h"

namespace game {

namespace {
/// The runner model's head, which the label floats over; the runner itself when it has none.
constexpr const char* kHeadPath = "Model/Hips/Chest/Head";
/// How far outside the view (in viewport units) a rival's head may be and keep its label shown.
constexpr float kOffScreenMargin = 0.25f;

bool IsRival(const Mover& mover) {
    return mover.GetComponent<Player>() == nullptr;
}
} // namespace

void RivalLabels::Reflect(engine::TypeBuilder<RivalLabels>& t) {
    t.Field("m_labelPrefab", &RivalLabels::m_labelPrefab)
        .Field("m_offsetToTarget", &RivalLabels::m_offsetToTarget);
}

bool RivalLabels::IsLabelled(const Mover& mover) const {
    for (const Label& label : m_labels) {
        if (label.inUse && label.rival.Get() == &mover) {
            return true;
        }
    }
    return false;
}

void RivalLabels::Bind(Label& label, Mover& rival, bool withName) {
    label.rival = &rival;
    engine::Transform* head = rival.GetTransform().Find(kHeadPath);
    if (helpers::UISpaceConverter* follower = label.follower.Get()) {
        follower->m_target = head ? head : &rival.GetTransform();
        const engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>(true);
        const float scale = canvas ? canvas->ScaleFactor() : 1.f;
        follower->m_offsetToTarget = m_offsetToTarget * scale;
    }
    engine::Text* text = label.text.Get();
    if (!withName || !text) {
        return;
    }
    // White on the rival's own colour reads on every course.
    const auto* name = rival.GetComponent<RunnerDisplayName>();
    text->SetText(name ? name->m_displayName : rival.GetGameObject().Name());
    if (auto* background = label.object ? label.object->GetComponent<engine::Image>() : nullptr) {
        background->SetColor(name ? name->m_color : engine::Color(0.1f, 0.16f, 0.25f, 1.f));
    }
}

void RivalLabels::Rebuild(LevelManager* level) {
    m_level = level;
    m_respawnsSeen = LevelManager::RespawnCount();
    for (Label& label : m_labels) {
        label.inUse = false;
        label.rival = nullptr;
    }
    if (!level || !m_labelPrefab) {
        return;
    }
    m_scratchMovers.clear();
    level->GetGameObject().GetComponentsInChildren(m_scratchMovers);
    size_t next = 0;
    for (Mover* mover : m_scratchMovers) {
        if (!IsRival(*mover)) {
            continue;
        }
        if (next == m_labels.size()) {
            engine::GameObject* copy = engine::Instantiate(*m_labelPrefab, GetTransform().Position(),
                                                           engine::Quat::Identity(), &GetTransform());
            if (!copy) {
                break;
            }
            copy->SetActive(false);
            m_labels.push_back(Label{copy, copy->GetComponent<helpers::UISpaceConverter>(),
                                     copy->GetComponentInChildren<engine::Text>(true), nullptr, false});
        }
        Label& label = m_labels[next++];
        label.inUse = true;
        Bind(label, *mover, true);
    }
}

void RivalLabels::FindRespawnedRivals(LevelManager& level) {
    m_scratchMovers.clear();
    level.GetGameObject().GetComponentsInChildren(m_scratchMovers);
    for (Label& label : m_labels) {
        if (!label.inUse || label.rival) {
            continue;
        }
        for (Mover* mover : m_scratchMovers) {
            if (IsRival(*mover) && !mover->IsDead() && !IsLabelled(*mover)) {
                Bind(label, *mover, false); // the label keeps the name it was given at the load
                break;
            }
        }
    }
}

void RivalLabels::LateUpdate() {
    LevelManager* level = LevelManager::Instance();
    if (level != m_level.Get()) {
        Rebuild(level);
    }
    if (level && LevelManager::RespawnCount() != m_respawnsSeen) {
        // A respawn makes a new runner; the old one is gone by the next frame. Until a label has
        // lost its rival there is nothing to look for.
        bool lost = false;
        for (const Label& label : m_labels) {
            lost = lost || (label.inUse && !label.rival);
        }
        if (lost) {
            m_respawnsSeen = LevelManager::RespawnCount();
            FindRespawnedRivals(*level);
        }
    }
    const engine::Camera* camera = engine::Camera::Main();
    for (Label& label : m_labels) {
        engine::GameObject* object = label.object.Get();
        if (!object) {
            continue;
        }
        const Mover* rival = label.inUse ? label.rival.Get() : nullptr;
        const helpers::UISpaceConverter* follower = label.follower.Get();
        const engine::Transform* target = follower ? follower->m_target.Get() : nullptr;
        bool visible = rival && !rival->IsDead() && camera && target;
        if (visible) {
            // Behind the camera (or at its near plane) the projection mirrors the point onto the
            // screen or throws it far off it; a rival well off the screen needs no label either.
            const engine::Vector3 v = camera->WorldToViewportPoint(target->Position());
            visible = v.z > camera->m_nearClipPlane && v.x > -kOffScreenMargin &&
                      v.x < 1.f + kOffScreenMargin && v.y > -kOffScreenMargin && v.y < 1.f + kOffScreenMargin;
        }
        if (object->ActiveSelf() != visible) {
            object->SetActive(visible);
            if (visible && label.follower) {
                label.follower->LateUpdate(); // placed now, not a frame late where it was hidden
            }
        }
    }
}

} // namespace game
