#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class MiniMap;
class RoadNetwork;
class TrafficCar;

// Drives the scene's traffic cars over a road network of the RoadTable (`roads` names it). Each car
// keeps to its lane, follows the car ahead at `safeGap`, stops for the player and for wrecks, and
// crosses junctions one car at a time, in the order the cars came to them; a car that has waited
// long for room on the lane it wants takes another way, so a junction never stays locked.
//
// Cars off the road wait as spare cars at `parking`, switched off. At the start every car up to
// `drivingCars` (0: all) is put on the road; later a spare car goes back on the road every
// `spawnInterval` seconds, always at least `sightDistance` from the player. The player is `player`,
// or else the target of the scene's MiniMap.
//
// Only cars within `physicsRadius` of the player drive on their physics bodies (collide, can be
// shot and shoved); farther ones are posed along their lanes with their bodies and colliders off,
// which is most of the district's cars and most of their cost.
//
// Cost per step is linear in the cars: the car ahead comes from each lane's order, never from a
// search over all cars, and the step allocates nothing.
class TrafficSpawner : public Component {
    MS_COMPONENT(TrafficSpawner, Component)
public:
    static void Bind(TypeBuilder<TrafficSpawner>& t);

    std::string roads;
    Ref<GameObject> parking;
    Ref<Transform> player;
    int drivingCars = 0;
    float sightDistance = 60.0f;
    float spawnInterval = 1.0f;
    float safeGap = 2.5f;
    float lookAhead = 20.0f;
    float physicsRadius = 70.0f;  // 0: every car on the road keeps its body

    // The scene's spawner, as the game's car health finds it; null when the active scene has none.
    static TrafficSpawner* Find();
    // Where spare cars wait.
    Vec3 ParkingPosition() const;

    void Start() override;
    void FixedUpdate() override;

    const RoadNetwork* Network() const { return network_; }
    // Cars driving or crossing a junction (wrecks not counted).
    int DrivingCount() const;
    int CarCount() const { return static_cast<int>(refs_.size()); }
    // The car crossing junction `j`, null when it is free.
    const TrafficCar* Occupant(int junction) const;

    // Seconds a car waits at a junction for room on its chosen lane before it chooses again.
    static constexpr float kChooseAgainAfter = 4.0f;
    // Seconds a car's body may be held off its way before it is taken off the road, out of the
    // player's sight and in it.
    static constexpr float kGiveUpAfter = 8.0f;
    // In sight it waits longer, but not much: a tank standing in a junction holds every car that
    // enters it in turn, and the queue behind waits for each of them.
    static constexpr float kGiveUpInSightAfter = 12.0f;

private:
    struct JunctionState {
        int occupant = -1;
        std::vector<int> queue;  // cars at the head of incoming lanes, first come first
    };

    bool Resolve();
    Vec3 PlayerPosition(bool& known) const;
    void Drive(TrafficCar& car, float dt, const Vec3& playerPos, bool playerKnown);
    void Cross(TrafficCar& car, float dt, const Vec3& playerPos, bool playerKnown);
    void GrantJunctions();
    void ChooseNextLane(TrafficCar& car);
    bool HasRoomAtStart(int lane, const TrafficCar& car) const;
    void StartCrossing(TrafficCar& car);
    void TakeOffRoad(TrafficCar& car);
    void Park(TrafficCar& car);
    bool ClearOfJunctionCars(int lane, float s, const TrafficCar& car) const;
    bool ClearOfBodies(const Vec3& at, const TrafficCar& car) const;
    bool TryPlace(TrafficCar& car, float minPlayerDistance, const Vec3& playerPos, bool playerKnown);
    void SetPhysical(TrafficCar& car, bool physical);
    void UpdatePhysical(const Vec3& playerPos, bool playerKnown);
    void Pose(TrafficCar& car, const Vec3& position, const Vec3& heading, float dt);
    float StopDistance(const TrafficCar& car) const;
    float EnterDistance(const TrafficCar& car) const;
    float PlayerGap(const TrafficCar& car, const Vec3& playerPos, bool playerKnown) const;

    const RoadNetwork* network_ = nullptr;
    Ref<MiniMap> miniMap_;
    std::vector<Ref<TrafficCar>> refs_;
    std::vector<TrafficCar*> cars_;            // refs_ resolved, this step
    std::vector<std::vector<int>> laneCars_;   // per lane, front first
    std::vector<JunctionState> junctions_;
    std::vector<Component*> scratch_;
    std::vector<char> near_;  // per junction: within physicsRadius of the player
    float spawnClock_ = 0.0f;
    bool placed_ = false;
};

}  // namespace ms
