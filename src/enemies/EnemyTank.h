#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Slider;

// The tank: it stands where it was spawned and turns, whole, to face the player every physics step
// (tilting too); while the player is within range (`maxRange` is a squared distance) it fires a
// rocket from its first weapon point every `fireRate` seconds. Only contact damage reaches it
// (tag "EnemyTank"). Killed, it explodes, shows burnt materials on all its parts and goes 3 s later.
//
// Child layout: 0 the hull (whose materials give the burnt list), 1 with at least two mesh
// children, 2 to 5 with at least seven mesh children each.
class EnemyTank : public Component {
    MS_COMPONENT(EnemyTank, Component)
public:
    static void Bind(TypeBuilder<EnemyTank>& t);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void ReduceEnemyHealth(float damage);
    // Gives the burnt material list to the 31 meshes of the layout, at once.
    void DestroyedMeshColor();

    TemplateRef rocket;
    std::vector<Ref<GameObject>> WeaponsPivot;
    float maxRange = 2500.0f;
    float tankHealth = 250.0f;
    Ref<GameObject> mainCanvas;
    Ref<Slider> healthSlider;
    Ref<Transform> target;
    TemplateRef blast;
    Vec3 playerPos;
    float fireRate = 2.0f;
    bool dead = false;
    float nextFireTime = 0.0f;
    bool isInRange = false;
    int destroyPoints = 0;
    std::vector<AssetRef<Material>> tankMaterials;
    std::vector<AssetRef<Material>> damageMat;
};

}  // namespace ms
