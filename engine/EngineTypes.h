// Makes the engine's component and asset classes known to content by name.
#pragma once

namespace engine {
void RegisterEngineTypes();
}
