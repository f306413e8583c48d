/*
 * Gives tests a tiger that is driven by the stick and by direct calls on its controller, and
 * measured as it moves. The constructor has template copies noted, then builds the floor, the
 * tiger and its parts. No frame is run here, so a test can still change the controller's fields
 * before the first one, and has to run frames itself to let the tiger settle.
 */
#pragma once

// The tiger in a small scene: on a static floor, with its character mover, animation controller,
// sound source, muzzles, paw and head volumes and effects, and templates that note their copies.
// The stick is written straight into the input layer.

#include <cmath>
#include <memory>
#include <string>

#include "RobotFixture.h"
#include "platform/core/Input.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "player/TigerController.h"

namespace ms::playertest {

inline std::unique_ptr<AnimatorControllerAsset> TigerTestController() {
    return InlineController("TigerTest", R"({
      "parameters": [{"name": "Walk", "type": "float"}, {"name": "Turn", "type": "float"},
                     {"name": "Right", "type": "trigger"}, {"name": "Left", "type": "trigger"},
                     {"name": "Attack", "type": "trigger"}, {"name": "Death", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

class TigerFixture : public FormFixture {
protected:
    TigerFixture() {
        NoteCopies({&bullet, &bullet1, &flash, &missile});
        Build();
    }

    void Stick(float horizontal, float vertical) {
        // The axes keep these values over later frames until the next call, so letting go takes
        // Stick(0, 0).
        Input::SetAxis("Horizontal", horizontal);
        Input::SetAxis("Vertical", vertical);
    }
    // Path length on the ground over `seconds`, frame by frame, so a curved path counts in full.
    float Walked(double seconds) {
        float path = 0.0f;
        const double end = Time::time() + seconds;
        // The small slack keeps rounding in the summed time from adding a frame: 1 s at 60 frames
        // a second stays 60 steps.
        while (Time::time() < end - 1e-9) {
            const Vec3 before = Position();
            Frames(1);
            // Height is left out, so settling or falling adds nothing: a step of 0.3 in x and 0.4
            // in z counts 0.5.
            path += std::hypot(Position().x - before.x, Position().z - before.z);
        }
        return path;
    }
    Vec3 Position() const { return tiger->transform().position(); }
    float Yaw() const { return tiger->transform().eulerAngles().y; }

    std::unique_ptr<AnimatorControllerAsset> controller = TigerTestController();
    AudioClip steps[4] = {AudioClip{"StepFR"}, AudioClip{"StepFL"}, AudioClip{"StepBR"}, AudioClip{"StepBL"}};
    AudioClip leap{"Leap"};
    Template bullet{"Bullet"};
    Template bullet1{"Bullet1"};
    Template flash{"Flash"};
    Template missile{"Missile"};

    GameObject* tiger = nullptr;
    TigerController* tc = nullptr;
    Animator* animator = nullptr;
    Transform* muzzles[2] = {nullptr, nullptr};

private:
    void Build() {
        GameObject* floor = Make("Floor", {0, -0.5f, 0});
        // One unit high and centred at y -0.5, the box has its top at 0. It reaches 200 units from
        // the origin along x and z, so long runs stay on it.
        floor->AddComponent<BoxCollider>()->size = {400, 1, 400};

        tiger = Make("Tiger", {0, 0.05f, 0});
        tiger->SetTag("Player");
        auto* cc = tiger->AddComponent<CharacterController>();
        // Puts the tiger's origin 1 unit below the mover's centre, towards its foot, instead of in
        // its middle.
        cc->center = {0, 1, 0};
        cc->radius = 0.5f;
        animator = tiger->AddComponent<Animator>();
        animator->controller = controller.get();
        tiger->AddComponent<AudioSource>()->playOnAwake = false;
        muzzles[0] = &Make("MuzzleR", {0.5f, 1, 2}, tiger)->transform();
        muzzles[1] = &Make("MuzzleL", {-0.5f, 1, 2}, tiger)->transform();

        tc = tiger->AddComponent<TigerController>();
        tc->player_Bullet = &bullet.root();
        tc->player_Bullet1 = &bullet1.root();
        tc->bulletEffect = &flash.root();
        tc->missile = &missile.root();
        tc->rightPawEffect = Make("RightPawEffect", {}, tiger, false);
        tc->leftPawEffect = Make("LeftPawEffect", {}, tiger, false);
        tc->rightPawCollider = Make("RightPawVolume", {}, tiger, false);
        tc->leftPawCollider = Make("LeftPawVolume", {}, tiger, false);
        tc->headAttack = Make("HeadVolume", {}, tiger, false);
        tc->bullets_spawnPoints = {muzzles[0], muzzles[1]};
        tc->jumpAud = &leap;
        // The order FR, FL, BR, BL lets each step event be matched to its own clip.
        tc->footAudio = {&steps[0], &steps[1], &steps[2], &steps[3]};
    }
};

}  // namespace ms::playertest
