/*
 * Registers the widget classes with the engine's type registry in a single call, which lets
 * content refer to them by name. It needs each class complete, hence one include per registered
 * widget. A new widget that content should name needs both its include and its line in the
 * function below.
 */
#include "helpers/ui/widgets/WidgetTypes.h"

#include "engine/core/Reflection.h"
#include "helpers/ui/widgets/AutoScrollFixer.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIElementTweener.h"
#include "helpers/ui/widgets/UIFadingText.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"
#include "helpers/ui/widgets/UIMoveToTarget.h"
#include "helpers/ui/widgets/UIMultipleImageButton.h"
#include "helpers/ui/widgets/UIMultipleImageButtonSettings.h"
#include "helpers/ui/widgets/UIPointerEventHandler.h"
#include "helpers/ui/widgets/UIPropagateEvents.h"
#include "helpers/ui/widgets/UISpaceConverter.h"
#include "helpers/ui/widgets/UITextureScrolling.h"

namespace helpers {

// Call this before loading content that names these classes. UITweenStep has a Reflect of its own
// but is a plain struct, not a Behaviour, and is not in this list.
void RegisterWidgetTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<CurrencyDisplayManager>();
    TypeRegistry::Register<UIFlyerSpawner>();
    TypeRegistry::Register<UIMoveToTarget>();
    TypeRegistry::Register<UIFillImage>();
    TypeRegistry::Register<UIFadingText>();
    TypeRegistry::Register<UIElementTweener>();
    TypeRegistry::Register<UIMultipleImageButtonSettings>();
    TypeRegistry::Register<UIMultipleImageButton>();
    TypeRegistry::Register<UIPointerEventHandler>();
    TypeRegistry::Register<UIPropagateEvents>();
    TypeRegistry::Register<UISpaceConverter>();
    TypeRegistry::Register<AutoScrollFixer>();
    TypeRegistry::Register<UITextureScrolling>();
}

} // namespace helpers
