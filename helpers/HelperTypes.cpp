/*
 * Enters the helper library's classes in the engine's type registry, one template call for each
 * class. The long include list exists for those calls, since each needs its class declared here.
 * Widget classes are the exception: they are handed over to a registration function of their own,
 * which runs last.
 */
#include "helpers/HelperTypes.h"

#include "engine/core/Reflection.h"
#include "helpers/FakeChild.h"
#include "helpers/ScenePrefabBase.h"
#include "helpers/ScenePrefabManager.h"
#include "helpers/Spline3DMovement.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIMessageBox.h"
#include "helpers/ui/UIReviewPrompt.h"
#include "helpers/ui/UISafeArea.h"
#include "helpers/ui/UIWindowAnimator.h"
#include "helpers/ui/widgets/WidgetTypes.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/ButtonSoundHandler.h"
#include "helpers/audio/SoundTable.h"
#include "helpers/LocalizationData.h"
#include "helpers/LocalizationSystem.h"
#include "helpers/effects/RagdollComponent.h"
#include "helpers/AutoDestroyParticle.h"
#include "helpers/DestroyTimer.h"
#include "helpers/ObjectPool.h"
#include "helpers/TimeScaleManager.h"
#include "helpers/ui/UIHyperLinkButton.h"
#include "helpers/ui/UILocalizedText.h"
#include "helpers/ui/UIPrivacyPolicy.h"
#include "helpers/ui/UIPrivacyPolicyBanner.h"

namespace helpers {

// A new component or data class of the library needs its header included above and a line here;
// without the line, content that names the class has no entry to find through this function. The
// calls take no arguments and return nothing that is checked.
void RegisterHelperTypes() {
    engine::TypeRegistry::Register<Spline3DMovement>();
    engine::TypeRegistry::Register<FakeChild>();
    engine::TypeRegistry::Register<ScenePrefabBase>();
    engine::TypeRegistry::Register<ScenePrefabManager>();
    engine::TypeRegistry::Register<SoundTable>();
    engine::TypeRegistry::Register<BaseAudioManager2D>();
    engine::TypeRegistry::Register<ButtonSoundHandler>();
    engine::TypeRegistry::Register<LocalizationData>();
    engine::TypeRegistry::Register<LocalizationSystem>();
    engine::TypeRegistry::Register<RagdollComponent>();
    engine::TypeRegistry::Register<TimeScaleManager>();
    engine::TypeRegistry::Register<ObjectPool>();
    engine::TypeRegistry::Register<DestroyTimer>();
    engine::TypeRegistry::Register<AutoDestroyParticle>();
    engine::TypeRegistry::Register<UIManager>();
    // No include bears this class's name; its declaration arrives through one of the other
    // headers, as does that of UIWindowAnimationData below.
    engine::TypeRegistry::Register<UIEmptyElement>();
    engine::TypeRegistry::Register<UIMessageBox>();
    engine::TypeRegistry::Register<UIReviewPrompt>();
    engine::TypeRegistry::Register<UISafeArea>();
    engine::TypeRegistry::Register<UIPrivacyPolicy>();
    engine::TypeRegistry::Register<UIPrivacyPolicyBanner>();
    engine::TypeRegistry::Register<UIHyperLinkButton>();
    engine::TypeRegistry::Register<UILocalizedText>();
    engine::TypeRegistry::Register<UIWindowAnimator>();
    engine::TypeRegistry::Register<UIWindowAnimationData>();
    // New widget classes belong in this function rather than in the list above.
    RegisterWidgetTypes();
}

} // namespace helpers
