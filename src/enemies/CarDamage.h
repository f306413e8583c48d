#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class TrafficSpawner;

// A road-traffic car's health, on the car's body object (the one with the mesh), below the car's
// root. At the kill the car stops where it is, gives its points (no replacement), explodes and looks
// burnt; 3 s later it has its own look and full health again and waits at the traffic's parking
// position for the traffic to take it back.
class CarDamage : public Component {
    MS_COMPONENT(CarDamage, Component)
public:
    static void Bind(TypeBuilder<CarDamage>& t);

    static constexpr float kFullHealth = 40.0f;

    float health = kFullHealth;
    TemplateRef blast;
    std::vector<AssetRef<Material>> damageMat;
    bool dead = false;
    std::vector<AssetRef<Material>> carMaterials;
    std::vector<AssetRef<Material>> tempMaterial;
    int destroyPoints = 0;
    Ref<TrafficSpawner> g;
    Ref<GameObject> car;

    void Awake() override;
    void Start() override;
    void SetTrigger();
    void ReduceEnemyHealth(float damage);
    void ChangePosition();
};

}  // namespace ms
