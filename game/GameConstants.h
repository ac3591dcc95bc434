// GameConstants: the home of the game's shared constants. The game needs none of its own yet; the
// class exists so that code and content have one agreed place to put them.
#pragma once

namespace game {

class GameConstants {
public:
    GameConstants() = delete;
};

} // namespace game
