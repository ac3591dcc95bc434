// Makes the game's component and data classes known to content by name.
#pragma once

namespace game {
void RegisterGameTypes();
}
