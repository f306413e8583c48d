#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace ms {

class AudioSource;
class Image;
class LevelStats;
class MiniMap;
class Slider;
class Timer;

// One run of one level in the gameplay scene: set-up, intro, start, enemy spawning and replacement,
// and the player's health and defeat. Other components reach it through `instance`.
class GameManager : public Component {
    MS_COMPONENT(GameManager, Component)
public:
    static void Bind(TypeBuilder<GameManager>& t);

    // The scene's level run; reads as missing once its object is gone.
    static Ref<GameManager> instance;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Level set-up and start.
    void SetLevelData();
    void StartAnim();
    Sequence LevelAnims();
    void StartLevel();
    void StartTimer();
    void DisappearStartingBox();
    void DisableUnlockAnim();

    // Enemy spawning.
    void SpawnEnemy();
    bool CheckSpawnRand(int randspawn) const;
    void SpawnEnemyOnce(int spawnValue);

    // Player health.
    void ReducePlayerHealth(float damage);
    void StopWarning();

    // Changes of form: robot <-> croc (Transformation, completed by Conversion) and croc <-> bike
    // (Transformation1, completed by Conversion1); `player` 0 goes forward along that chain, 1 back.
    void Transformation(int player);
    void Transformation1(int player);
    Sequence Conversion();
    Sequence Conversion1();

    Ref<Image> warning;
    Ref<GameObject> robotPlayer;
    Ref<GameObject> crocPlayer;
    Ref<GameObject> bikePlayer;
    Ref<GameObject> transformAnim;
    TemplateRef blast;
    Ref<GameObject> Levels;
    Ref<GameObject> activeLevel;
    Ref<GameObject> activePlayer;
    Ref<GameObject> playerPosition;
    Ref<LevelStats> levelStats;
    int totalXP = 0;
    Ref<Slider> HealthSlider;
    bool gameOver = false;
    bool deadOnce = true;
    bool isTransforming = false;
    int player_num = 0;
    int levelNo = 0;
    float playerHealth = 100.0f;
    float targetTime = 0.0f;
    std::vector<int> randomPoints;
    int alwaysActiveEnemies = 0;
    int enemyCounter = 0;
    int randomEnemy = 0;
    Ref<Transform> spawnPoints;
    std::vector<Ref<Transform>> spawnedEnemy;
    std::vector<TemplateRef> enemies;
    Ref<Timer> timerRef;
    Ref<GameObject> miniMap;
    Ref<MiniMap> miniMapControl;
    std::vector<AssetRef<AudioClip>> transformAudio;
    std::vector<AssetRef<AudioClip>> transformAudio1;
    Ref<AudioSource> myAudio;
    Ref<GameObject> BikeCamera;
    bool spawnOnce = true;
    int spawnCounter = 0;
    Ref<GameObject> transformAnim1;

private:
    // The steps shared by both starts of a change, from leaving `source` to handing the view to `target`.
    void BeginChange(int player, GameObject& source, GameObject& target, GameObject& model,
                     const std::vector<AssetRef<AudioClip>>& sounds, int formIcon);
    // Puts `form` where `model` stands (keeping the form's own rotation), hides the model, shows the form.
    static void EndChange(GameObject& form, GameObject& model);

    // Places one copy of enemy kind `kind` at spawn point `point` and gives it that index.
    GameObject& PlaceEnemy(int kind, const Transform& point);
};

}  // namespace ms
