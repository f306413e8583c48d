#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class NavMeshAgent;
class Rigidbody;

// A civilian walking a loop of waypoints. A hit startles it: it stops for a moment, runs on along
// its route at speed 6 and walks again (speed 2) 6 s after the hit. One whose health the scene set
// to 0 or less dies at its first hit instead. Not an enemy: no points, no replacement.
class CiviliansAI : public Component {
    MS_COMPONENT(CiviliansAI, Component)
public:
    static void Bind(TypeBuilder<CiviliansAI>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(const Contact& c) override;

    // The hit reaction, called by contact damage volumes and the robot's stomp and crouch.
    void GetDamage();
    void Run();
    void Death();
    void IncreaseSpeed();
    void EndRun();
    void GetPathChild();

    Ref<Transform> path;
    int startingPoint = 0;
    std::vector<Ref<Transform>> points;
    Ref<NavMeshAgent> agent;
    int counter = 0;
    Ref<Transform> target;
    float health = 100.0f;
    bool isDead = false;
    Ref<Rigidbody> rb;
};

}  // namespace ms
