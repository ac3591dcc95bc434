#include "helpers/HelperTypes.h"

#include "engine/core/Reflection.h"
#include "helpers/FakeChild.h"
#include "helpers/ScenePrefabBase.h"
#include "helpers/ScenePrefabManager.h"
#include "helpers/Spline3DMovement.h"

namespace helpers {

void RegisterHelperTypes() {
    engine::TypeRegistry::Register<Spline3DMovement>();
    engine::TypeRegistry::Register<FakeChild>();
    engine::TypeRegistry::Register<ScenePrefabBase>();
    engine::TypeRegistry::Register<ScenePrefabManager>();
}

} // namespace helpers
