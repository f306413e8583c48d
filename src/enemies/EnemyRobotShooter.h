#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

template <class R> class RecordBuilder;
class EnemyFireGroundedRobot;
class EnemyRobotMover;
class NavMeshAgent;
class SphereCollider;

// The walking robot gunner. It patrols the level's spawn points while `isWalker` is set; once the
// player has entered its trigger volume it chases the player on the walkable mesh, and within 30
// units it stands, faces the player and plays its shooting loop, whose clip event fires the shots.
class EnemyRobotShooter : public Component {
    MS_COMPONENT(EnemyRobotShooter, Component)
public:
    // The patrol route, in order.
    struct WayPoints {
        static constexpr const char* kRecordName = "WayPoints";
        static void Bind(RecordBuilder<WayPoints>& r);

        std::vector<Ref<Transform>> wP;
    };

    // Closer than this the robot stands and shoots, farther it chases; a patrol waypoint closer than
    // this counts as reached.
    static constexpr float kAttackRange = 30.0f;

    static void Bind(TypeBuilder<EnemyRobotShooter>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(const Contact& c) override;

    // Called by the shooting clip at the moment the muzzle fires.
    void EnemyShoot();
    // Knock-down, called by animation data: the robot falls over under physics and takes 500 damage.
    void DisableThings();

    WayPoints wayPoint;
    TemplateRef bulletParticle;
    Ref<Transform> bulletSpawnPoint;
    float bulletSpeed = 0.0f;
    Ref<Transform> targetOther;
    Ref<Transform> playerTarget;
    bool isWalker = false;
    Ref<NavMeshAgent> agent;
    Ref<EnemyRobotMover> eRM;
    int random = 0;
    bool isTarget = false;
    Ref<EnemyFireGroundedRobot> eFG;

private:
    void Patrol();
    void Attack();
    SphereCollider& OwnSphere() const;
};

}  // namespace ms
