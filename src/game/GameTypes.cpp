/*
 * Registers the platform's component types and then the game's in one pass, the engine groups
 * first because the game components build on them. Each game class gets one RegisterComponent
 * call, so a new component needs its include and its own line here. Among the game types, order
 * matters where one class derives from another.
 */
#include "game/GameTypes.h"

#include "combat/CombatDamage.h"
#include "combat/Destroy.h"
#include "combat/EnemyBulletMover.h"
#include "combat/EnemyMissileMover.h"
#include "combat/MissileFlight.h"
#include "combat/MissileMover.h"
#include "combat/PlayerBulletMover.h"
#include "enemies/CarDamage.h"
#include "enemies/CarShooter.h"
#include "enemies/EnemyFireGrounded.h"
#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyRobotMover.h"
#include "enemies/EnemyRobotShooter.h"
#include "enemies/EnemyHealth.h"
#include "enemies/EnemyTank.h"
#include "enemies/MuscleCarAI.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "enemies/RobotEnemyGorvanHealthFunctionality.h"
#include "enemies/ZombieAI.h"
#include "enemies/ZombieCombat.h"
#include "enemies/CiviliansAI.h"
#include "level/FormSwap.h"
#include "level/GameManager.h"
#include "level/LevelLook.h"
#include "level/LevelStats.h"
#include "level/SpawnLocation.h"
#include "level/Timer.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Bind.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/traffic/TrafficTypes.h"
#include "platform/physicscomp/Physics.h"
#include "platform/ui/UiTypes.h"
#include "player/BikeShootingControls.h"
#include "player/CameraRot.h"
#include "player/MonsterTruckShooter.h"
#include "player/CrocShootingControls.h"
#include "player/PlayerShootingControls.h"
#include "player/ShakeObject.h"
#include "player/TigerController.h"
#include "player/TyreMovement.h"
#include "player/TyreSmoke.h"
#include "ui/AnalyticsInitializer.h"
#include "ui/ConsentScript.h"
#include "ui/CursorLockHide.h"
#include "ui/LevelSelection.h"
#include "ui/MainMenu.h"
#include "ui/SettingsScreen.h"
#include "ui/MenuButtonRotate.h"
#include "ui/StartNextScene.h"
#include "ui/UIManager.h"
#include "ui/WingsOpener.h"
#include "ui/BarReadout.h"
#include "ui/PowerReadyGlow.h"
#include "ui/RewardLabel.h"

namespace ms {

void RegisterGameTypes() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterStandInTypes();
    RegisterTrafficTypes();

    // GameManager fetches LevelStats from the active level object, Timer from its own object and
    // SpawnLocation from each enemy it places, so it depends on the three types that follow.
    RegisterComponent<GameManager>();
    RegisterComponent<LevelStats>();
    RegisterComponent<SpawnLocation>();
    RegisterComponent<Timer>();
    RegisterComponent<UIManager>();
    RegisterComponent<StartNextScene>();
    RegisterComponent<ConsentScript>();
    RegisterComponent<MainMenu>();
    RegisterComponent<SettingsScreen>();
    RegisterComponent<MenuButtonRotate>();
    RegisterComponent<CursorLockHide>();
    RegisterComponent<AnalyticsInitializer>();
    RegisterComponent<LevelSelection>();
    // Base class of the next two types, which name it in their MS_COMPONENT lines, so it stays
    // ahead of them.
    RegisterComponent<EnemyHealth>();
    RegisterComponent<MuscleCarHealthFunctionality>();
    RegisterComponent<RobotEnemyGorvanHealthFunctionality>();
    RegisterComponent<EnemyFireGroundedRobot>();
    RegisterComponent<EnemyRobotShooter>();
    RegisterComponent<EnemyRobotMover>();
    RegisterComponent<EnemyFireGrounded>();
    RegisterComponent<EnemyTank>();
    // MuscleCarHealthFunctionality finds this type by the string "CarShooter" and skips the
    // silencing when the lookup gives null, so a change of the class name has to be made there as
    // well.
    RegisterComponent<CarShooter>();
    RegisterComponent<MuscleCarAI>();
    // ZombieCombat reads the shared ZombieAI::instance before it deals damage, so a hit volume
    // relies on some zombie having started.
    RegisterComponent<ZombieAI>();
    RegisterComponent<ZombieCombat>();
    RegisterComponent<CiviliansAI>();
    // GameManager tells the forms apart at the player's death by the strings
    // "PlayerShootingControls" and "TigerController", which must match these class names.
    RegisterComponent<PlayerShootingControls>();
    RegisterComponent<BikeShootingControls>();
    RegisterComponent<MonsterTruckShooter>();
    RegisterComponent<CrocShootingControls>();
    RegisterComponent<ShakeObject>();
    RegisterComponent<CameraRot>();
    RegisterComponent<PlayerBulletMover>();
    RegisterComponent<MissileFlight>();
    RegisterComponent<MissileMover>();
    RegisterComponent<CombatDamage>();
    // Qualified because the class sits in the nested namespace combat; plain Destroy is the call
    // with which components remove objects.
    RegisterComponent<combat::Destroy>();
    RegisterComponent<EnemyBulletMover>();
    RegisterComponent<EnemyMissileMover>();
    RegisterComponent<TigerController>();
    RegisterComponent<WingsOpener>();
    RegisterComponent<FormSwap>();
    RegisterComponent<TyreMovement>();
    RegisterComponent<TyreSmoke>();
    RegisterComponent<CarDamage>();
    RegisterComponent<LevelLook>();
    RegisterComponent<BarReadout>();
    RegisterComponent<RewardLabel>();
    RegisterComponent<PowerReadyGlow>();
}

}  // namespace ms
