/*
 * Runs a level from its setup to the player's death. SetLevelData activates the level object,
 * StartAnim plays its intro as a coroutine, and StartLevel then sets up the bars, the timer and
 * the opening wave. Start and SetLevelData must both have run before that, since they supply
 * timerRef and levelStats. Later, SpawnEnemyOnce adds single enemies, and other components report
 * damage to ReducePlayerHealth through the shared instance until the death branch sets gameOver
 * and hands over to UIManager.
 */
#include "level/GameManager.h"

#include <algorithm>
#include <string>

#include "level/LevelStats.h"
#include "level/ProgressStore.h"
#include "level/SceneLookups.h"
#include "level/SpawnLocation.h"
#include "level/Timer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/animationcomp/Animator.h"
#include "platform/standins/MiniMap.h"
#include "platform/services/Platform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/view/HitFlash.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// The player forms are told apart by their controller components, which live in the player code;
// looking them up by type name keeps the level run free of that code.
bool Carries(const GameObject& object, const char* controllerType) {
    // A name that the lookup does not know counts as not carried, so the strings passed in must
    // follow any renaming of the controller classes.
    const TypeInfo* type = TypeInfo::Find(controllerType);
    return type && object.GetComponent(*type) != nullptr;
}

void PlayDeath(const GameObject& form) {
    Need(form.GetComponent<Animator>(), "animation controller of " + form.name()).SetTrigger("Death");
}

}  // namespace

Ref<GameManager> GameManager::instance;

void GameManager::Bind(TypeBuilder<GameManager>& t) {
    t.Static("instance", &GameManager::instance)
     .Field("warning", &GameManager::warning)
     .Field("robotPlayer", &GameManager::robotPlayer)
     .Field("crocPlayer", &GameManager::crocPlayer)
     .Field("bikePlayer", &GameManager::bikePlayer)
     .Field("transformAnim", &GameManager::transformAnim)
     .Field("blast", &GameManager::blast)
     .Field("Levels", &GameManager::Levels)
     .State("activeLevel", &GameManager::activeLevel)
     .State("activePlayer", &GameManager::activePlayer)
     .Field("playerPosition", &GameManager::playerPosition)
     .State("levelStats", &GameManager::levelStats)
     .Field("totalXP", &GameManager::totalXP)
     .Field("HealthSlider", &GameManager::HealthSlider)
     .State("gameOver", &GameManager::gameOver)
     .State("deadOnce", &GameManager::deadOnce)
     .State("isTransforming", &GameManager::isTransforming)
     .State("player_num", &GameManager::player_num)
     .State("levelNo", &GameManager::levelNo)
     .Field("playerHealth", &GameManager::playerHealth)
     .State("targetTime", &GameManager::targetTime)
     .State("randomPoints", &GameManager::randomPoints)
     .Field("alwaysActiveEnemies", &GameManager::alwaysActiveEnemies)
     .State("enemyCounter", &GameManager::enemyCounter)
     .State("randomEnemy", &GameManager::randomEnemy)
     .Field("spawnPoints", &GameManager::spawnPoints)
     .State("spawnedEnemy", &GameManager::spawnedEnemy)
     .Field("enemies", &GameManager::enemies)
     .State("timerRef", &GameManager::timerRef)
     .Field("miniMap", &GameManager::miniMap)
     .State("miniMapControl", &GameManager::miniMapControl)
     .Field("transformAudio", &GameManager::transformAudio)
     .Field("transformAudio1", &GameManager::transformAudio1)
     .State("myAudio", &GameManager::myAudio)
     .Field("BikeCamera", &GameManager::BikeCamera)
     .State("spawnOnce", &GameManager::spawnOnce)
     .State("spawnCounter", &GameManager::spawnCounter)
     .Field("transformAnim1", &GameManager::transformAnim1)
     .Method("SetLevelData", &GameManager::SetLevelData)
     .Method("StartAnim", &GameManager::StartAnim)
     .Method("LevelAnims", &GameManager::LevelAnims)
     .Method("StartLevel", &GameManager::StartLevel)
     .Method("StartTimer", &GameManager::StartTimer)
     .Method("DisappearStartingBox", &GameManager::DisappearStartingBox)
     .Method("DisableUnlockAnim", &GameManager::DisableUnlockAnim)
     .Method("SpawnEnemy", &GameManager::SpawnEnemy)
     .Method("SpawnEnemyOnce", &GameManager::SpawnEnemyOnce)
     .Method("ReducePlayerHealth", &GameManager::ReducePlayerHealth)
     .Method("StopWarning", &GameManager::StopWarning)
     .Method("Transformation", &GameManager::Transformation)
     .Method("Transformation1", &GameManager::Transformation1)
     .Method("Conversion", &GameManager::Conversion)
     .Method("Conversion1", &GameManager::Conversion1);
}

void GameManager::Awake() { instance = this; }

void GameManager::OnDestroy() {
    // If another manager has already taken the slot in its Awake, destroying this one must leave
    // the new reference alone.
    if (instance.Get() == this) instance = nullptr;
}

void GameManager::Start() {
    myAudio = GetComponent<AudioSource>();
    miniMapControl = miniMap->GetComponent<MiniMap>();
    timerRef = GetComponent<Timer>();

    UIManager& ui = *UIManager::instance;
    ui.DisableAllControls();
    ui.DeActivateJoystick();

    const int slots = std::max(0, alwaysActiveEnemies);
    // A negative count gives empty lists. The zeros have an effect: CheckSpawnRand treats point 0
    // as taken while any slot still holds 0, so the first wave is drawn from point 1 upwards.
    randomPoints.assign(static_cast<std::size_t>(slots), 0);
    spawnedEnemy.assign(static_cast<std::size_t>(slots), Ref<Transform>());

    activePlayer = robotPlayer;
    const Transform& starts = playerPosition->transform();
    const Transform& start = ChildAt(starts, Random::Range(0, starts.childCount()), "GameManager.playerPosition");
    robotPlayer->transform().SetPosition(start.position());
}

void GameManager::SetLevelData() {
    // The saved number is used directly as a child index: 0 picks the first child of Levels, so
    // the order of those children must match the saved numbering.
    levelNo = ProgressStore::ReadInt(ProgressStore::kCurrentLevel);
    activeLevel = &ChildAt(Levels->transform(), levelNo, "GameManager.Levels").gameObject();
    activeLevel->SetActive(true);
    levelStats = activeLevel->GetComponent<LevelStats>();
}

void GameManager::StartAnim() { StartSequence(LevelAnims(), "LevelAnims"); }

// Shows the scenes one after another, each for the scenesTime entry at the same index, so that
// list must be at least as long as animScene. Both paths end in StartLevel; with no scenes it runs
// without a wait, and the level needs no intro root.
Sequence GameManager::LevelAnims() {
    Log::Write("A");
    const int count = static_cast<int>(levelStats->animScene.size());
    Log::Write(std::to_string(count));
    if (count == 0) {
        UIManager::instance->CheckPowers();
        StartLevel();
        co_return;
    }
    Log::Write("B");
    const Ref<GameObject> introRoot = &ChildAt(activeLevel->transform(), 0, "intro root of the level").gameObject();
    introRoot->SetActive(true);
    for (int i = 0; i < count; ++i) {
        const Ref<GameObject> shown = At(levelStats->animScene, i, "LevelStats.animScene");
        shown->SetActive(true);
        co_await Wait(At(levelStats->scenesTime, i, "LevelStats.scenesTime"));
        shown->SetActive(false);
    }
    introRoot->SetActive(false);
    UIManager::instance->CheckPowers();
    StartLevel();
}

void GameManager::StartLevel() {
    UIManager& ui = *UIManager::instance;
    ui.StartingLevelBox->SetActive(true);
    Invoke("DisappearStartingBox", 3.0f);

    ui.EnableRobotControls();
    ui.ActivateJoystick();

    // Stored before StartTimer is called, because that method takes no argument and reads the
    // field.
    targetTime = levelStats->time;
    Log::Write(FormatNumber(targetTime));

    ui.XP->SetMaxValue(static_cast<float>(totalXP));
    ui.levelPoints->SetMaxValue(static_cast<float>(levelStats->pointsToWin));
    ui.ShowLevelPoints();
    ui.ShowHud();

    // The health at this moment becomes the full bar: with playerHealth 100, a later hit of 30
    // sets the slider to 70 out of 100.
    HealthSlider->SetMaxValue(playerHealth);
    StartTimer();

    // Must precede SpawnEnemy, which draws kinds from 0 up to enemyCounter - 1, here 0 to 4;
    // enemies therefore needs at least five entries.
    enemyCounter = 5;
    SpawnEnemy();

    Platform::Events().ProgressionEvent("start", "Level " + std::to_string(levelNo) + " Start");
}

void GameManager::StartTimer() { timerRef->StartTimer(targetTime); }

void GameManager::DisappearStartingBox() { UIManager::instance->StartingLevelBox->SetActive(false); }

void GameManager::DisableUnlockAnim() { UIManager::instance->DisableUnlockAnims(); }

// With spawnOnce set, places the whole wave; otherwise it lowers the count to one and refills slot
// 0 only.
void GameManager::SpawnEnemy() {
    if (spawnOnce) {
        spawnOnce = false;
    } else {
        alwaysActiveEnemies = 1;
    }
    const Transform& points = *spawnPoints;
    const int drawable = points.childCount() - 1;  // the last point is never drawn
    for (int i = 0; i < alwaysActiveEnemies; ++i) {
        // The draws below repeat until a free point comes up; with none left they would never end.
        int freePoints = 0;
        for (int p = 0; p < drawable; ++p) freePoints += CheckSpawnRand(p) ? 1 : 0;
        // With three enemies and five points, 0 to 3 can be drawn and the initial zeros block 0,
        // which leaves 1, 2 and 3, just enough. With four points only 1 and 2 are free, so the
        // third pass stops here with 2 placed.
        if (freePoints == 0) {
            Log::Write("GameManager: the opening wave of " + std::to_string(alwaysActiveEnemies) +
                       " enemies needs at least " + std::to_string(alwaysActiveEnemies + 2) +
                       " spawn points, the scene has " + std::to_string(points.childCount()) + "; " +
                       std::to_string(i) + " placed");
            return;
        }
        int point = 0;
        do {
            randomEnemy = Random::Range(0, enemyCounter);
            point = Random::Range(0, drawable);
        } while (!CheckSpawnRand(point));
        At(randomPoints, i, "GameManager.randomPoints") = point;
        GameObject& enemy = PlaceEnemy(randomEnemy, ChildAt(points, point, "GameManager.spawnPoints"));
        At(spawnedEnemy, i, "GameManager.spawnedEnemy") = &enemy.transform();
        Need(enemy.GetComponent<SpawnLocation>(), "SpawnLocation of " + enemy.name()).SetIndex(point);
    }
}

// Free means that no slot of randomPoints holds the number. The scene itself is not looked at, so
// enemies from SpawnEnemyOnce, which records no point, do not count.
bool GameManager::CheckSpawnRand(int randspawn) const {
    return std::find(randomPoints.begin(), randomPoints.end(), randspawn) == randomPoints.end();
}

// Takes the points in order instead of drawing them. A nonzero spawnValue moves the counter first,
// while 0 continues from it: a call with 4 uses point 4 and leaves 5, and a following call with 0
// uses point 5.
void GameManager::SpawnEnemyOnce(int spawnValue) {
    if (spawnValue != 0) spawnCounter = spawnValue;
    randomEnemy = Random::Range(0, enemyCounter);
    const Transform* point = spawnPoints->GetChild(spawnCounter);
    // The counter is not advanced on this path, so calls with 0 keep ending here until a nonzero
    // value moves it back into range.
    if (!point) {
        Log::Write("GameManager: no spawn point " + std::to_string(spawnCounter) + " for a replacement enemy (" +
                   std::to_string(spawnPoints->childCount()) + " points)");
        return;
    }
    GameObject& enemy = PlaceEnemy(randomEnemy, *point);
    // Slots are per opening-wave enemy; a kind beyond them is spawned but not recorded.
    if (randomEnemy >= 0 && static_cast<std::size_t>(randomEnemy) < spawnedEnemy.size()) {
        spawnedEnemy[static_cast<std::size_t>(randomEnemy)] = &enemy.transform();
    }
    // Comes before the increment, so that the enemy carries the number of the point it stands on.
    Need(enemy.GetComponent<SpawnLocation>(), "SpawnLocation of " + enemy.name()).SetIndex(spawnCounter);
    ++spawnCounter;
}

GameObject& GameManager::PlaceEnemy(int kind, const Transform& point) {
    const GameObject& source = *At(enemies, kind, "GameManager.enemies");
    return *Instantiate(source, point.position(), point.rotation());
}

void GameManager::ReducePlayerHealth(float damage) {
    // Every hit hides the warning 2 s later; none of these is cancelled by a later hit.
    Invoke("StopWarning", 2.0f);
    if (GameObject* player = activePlayer.Get(); player && damage > 0) HitFlash::OnBody(*player, damage, true);
    playerHealth -= damage;
    warning->gameObject().SetActive(true);
    HealthSlider->SetValue(playerHealth);
    // A true deadOnce means that the death has not been handled yet, so the part below runs once.
    // Health 10 and a hit of 25 leave -15 and start it; a further hit only lowers the health and
    // the slider. Exactly 0 counts as dead.
    if (playerHealth > 0.0f || !deadOnce) return;

    deadOnce = false;
    gameOver = true;
    const GameObject& form = *activePlayer;
    // Only a form with PlayerShootingControls explodes as well; one with neither controller plays
    // no death animation but still loses its controls and reaches LoseDelay.
    if (Carries(form, "PlayerShootingControls")) {
        PlayDeath(form);
        GameObject* explosion = Instantiate(*blast, form.transform().position(), form.transform().rotation());
        Destroy(explosion, 2.0f);
    } else if (Carries(form, "TigerController")) {
        PlayDeath(form);
    }
    UIManager& ui = *UIManager::instance;
    At(ui.Controls, 0, "UIManager.Controls")->SetActive(false);
    At(ui.Controls, 1, "UIManager.Controls")->SetActive(false);
    ui.Invoke("LoseDelay", 2.5f);
}

void GameManager::StopWarning() { warning->gameObject().SetActive(false); }

}  // namespace ms
