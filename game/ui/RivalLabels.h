// RivalLabels: a small name label (white on the rival's colour) over the head of each rival of the level
// being played, following it on screen (a UISpaceConverter on each label) and hidden while the rival is
// behind the camera or well off the screen, dead or gone. Labels are made when a level is first seen and kept
// for later levels (only their number grows); a rival that respawns (a new runner) gets its label back with
// its name.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <vector>

namespace engine {
class Text;
}

namespace helpers {
class UISpaceConverter;
}

namespace game {

class LevelManager;
class Mover;

class RivalLabels final : public engine::Behaviour {
    ENGINE_COMPONENT(RivalLabels, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<RivalLabels>& t);

    /// One label: a UISpaceConverter at its root and a Text below it.
    engine::AssetRef<engine::Prefab> m_labelPrefab;
    /// Where the label sits from the point it follows, in canvas units of the reference resolution.
    engine::Vector2 m_offsetToTarget{0.f, 70.f};

    struct Label {
        engine::Ref<engine::GameObject> object;
        engine::Ref<helpers::UISpaceConverter> follower;
        engine::Ref<engine::Text> text;
        engine::Ref<Mover> rival; ///< null once the rival's runner is gone
        bool inUse = false;
    };
    const std::vector<Label>& Labels() const { return m_labels; }

    void LateUpdate() override;

private:
    void Rebuild(LevelManager* level);
    void FindRespawnedRivals(LevelManager& level);
    void Bind(Label& label, Mover& rival, bool withName);
    bool IsLabelled(const Mover& mover) const;

    std::vector<Label> m_labels;
    engine::Ref<LevelManager> m_level;
    uint64_t m_respawnsSeen = 0;
    std::vector<Mover*> m_scratchMovers;
};

} // namespace game
