#include "engine/EngineTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry::Register<Transform>();
}

} // namespace engine
