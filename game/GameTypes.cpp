/*
 * Enters the game layer's classes in the type registry, then runs the registration of the level
 * and project checks. GameHost::RegisterAllTypes calls it after the engine's and the helpers'
 * registration, and GameHost::Start does that before it reads the project settings or creates the
 * engine. The list is written by hand, so a new game class needs both its header and a line here.
 */
#include "game/GameTypes.h"

#include "engine/core/Reflection.h"
#include "game/GameManager.h"
#include "game/GameManagerData.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/analytics/FacebookManager.h"
#include "game/audio/AudioManager.h"
#include "game/boot/BootUp.h"
#include "game/camera/CameraPoint.h"
#include "game/check/LevelChecks.h"
#include "game/check/ProjectChecks.h"
#include "game/level/AttachTrigger.h"
#include "game/level/CheckPoint.h"
#include "game/level/DeathTrigger.h"
#include "game/level/FinishTrigger.h"
#include "game/level/JumpTrigger.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelReward.h"
#include "game/level/MovingPlatform.h"
#include "game/level/SpeedTrigger.h"
#include "game/level/SplineEnterTrigger.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"
#include "game/runner/MoverInput.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/HUDCoins.h"
#include "game/ui/HUDProgressBar.h"
#include "game/ui/RivalLabels.h"
#include "game/ui/RunnerDisplayName.h"
#include "game/ui/UILoadingBar.h"
#include "game/ui/UISettingsWindow.h"
#include "game/ui/UIWinCoins.h"
#include "game/ui/UIWinScreen.h"

namespace game {

// Must stand repeated calls, because RegisterAllTypes is promised to be idempotent and every
// GameHost::Start goes through it.
void RegisterGameTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<GameManager>();
    // A data asset among components: both kinds share one registry. FreeMovementParams has no line
    // here, being reached as a field of this record.
    TypeRegistry::Register<GameManagerData>();
    TypeRegistry::Register<AudioManager>();
    TypeRegistry::Register<Mover>();
    // No included header is named after Player; its declaration comes in through one of the
    // others, as do those of PlayerInput, AICheckTrigger, CameraTrigger, GameCamera and
    // UILoseScreen.
    TypeRegistry::Register<Player>();
    TypeRegistry::Register<PlayerInput>();
    TypeRegistry::Register<AIInput>();
    TypeRegistry::Register<AICheckTrigger>();
    TypeRegistry::Register<JumpTrigger>();
    TypeRegistry::Register<SpeedTrigger>();
    TypeRegistry::Register<AttachTrigger>();
    TypeRegistry::Register<DeathTrigger>();
    TypeRegistry::Register<FinishTrigger>();
    TypeRegistry::Register<CheckPoint>();
    TypeRegistry::Register<LevelReward>();
    TypeRegistry::Register<SplineEnterTrigger>();
    TypeRegistry::Register<MovingPlatform>();
    TypeRegistry::Register<LevelManager>();
    TypeRegistry::Register<CameraPoint>();
    TypeRegistry::Register<CameraTrigger>();
    TypeRegistry::Register<GameCamera>();
    TypeRegistry::Register<BootUp>();
    TypeRegistry::Register<FacebookManager>();
    TypeRegistry::Register<GameAdTimeManager>();
    TypeRegistry::Register<GameUIManager>();
    TypeRegistry::Register<HUD>();
    TypeRegistry::Register<UIWinScreen>();
    TypeRegistry::Register<UISettingsWindow>();
    TypeRegistry::Register<UILoseScreen>();
    TypeRegistry::Register<UILoadingBar>();
    TypeRegistry::Register<HUDCoins>();
    TypeRegistry::Register<HUDProgressBar>();
    TypeRegistry::Register<RivalLabels>();
    TypeRegistry::Register<RunnerDisplayName>();
    TypeRegistry::Register<UIWinCoins>();
    RegisterLevelChecks();
    RegisterProjectChecks();
}

} // namespace game
