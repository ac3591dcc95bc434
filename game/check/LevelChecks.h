// Level checks of `holdrun check`: every level template under levels/ is a course the game can play.
// Its root carries the level manager and is named for its index; every follower finds a track;
// every checkpoint names a track and a camera trigger with a camera point; a camera point is active
// at the start; and the finish can be reached from the player's track along the tracks, the free runs
// after their ends and the track switches on the way.
#pragma once

#include "engine/content/Assets.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Checks one level template whose root is `root`, loaded from `file`; appends what it finds.
void CheckLevel(const std::string& file, const engine::GameObject& root,
                std::vector<engine::ContentError>& problems);

/// Adds the level checks to `holdrun check` (once, however often it is called).
void RegisterLevelChecks();

} // namespace game
