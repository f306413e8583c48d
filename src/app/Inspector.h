#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameProfiler.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/view/ViewSystem.h"

union SDL_Event;

namespace ms {

class GameSession;
class Scene;
struct TypeDesc;

// The developer's window over the running game (F1): the scene tree with a filter, the selected
// object's transform and every registered field of its components, editable live through
// FieldEditor; pause, one-frame steps and the time scale; the frame profile by subsystem; debug
// drawing of colliders, the walkable mesh, agents' paths and the camera's line of sight. Also shows
// the live reload's last message for a few seconds, open or not.
// Windowed runs only. Closed, it does nothing per frame beyond one test; Dear ImGui starts at the
// first use.
class Inspector : public ViewOverlay {
public:
    explicit Inspector(GameSession& session);
    ~Inspector() override;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool IsOpen() const { return open_; }
    void SetOpen(bool open);
    // F5 was pressed since the last call.
    bool TakeReloadRequest();
    // A line for the screen (and its colour: errors in red), shown for a few seconds.
    void ShowMessage(std::string line, bool error);

    // Further debug drawing (a road network, say): called with the camera's world-to-screen mapping
    // while debug drawing is on.
    using WorldToScreen = std::function<bool(const Vec3& world, float& x, float& y)>;
    using Line = std::function<void(const Vec3& from, const Vec3& to, const Color& color)>;
    struct Drawer {
        std::string name;
        std::function<void(const Scene& scene, const Line& line)> draw;
        bool on = false;
    };
    void AddDrawer(Drawer drawer) { drawers_.push_back(drawer); }

    void DrawOverlay() override;
    void RedrawOverlay() override;

private:
    bool Filter(const SDL_Event& e);
    bool StartImGui();
    void DrawWindow(Scene& scene);
    void DrawTree(Scene& scene);
    void DrawSelected(Scene& scene);
    bool DrawField(const std::string& label, const TypeDesc& type, void* address, Scene& scene, int depth);
    void DrawTime();
    void DrawProfile();
    void DrawDebug(const Scene& scene);
    void ApplyTimeScale(float scale);

    GameSession& session_;
    bool open_ = false;
    bool started_ = false;
    bool drewLast_ = false;  // the last frame drew an ImGui frame
    bool reloadRequested_ = false;
    char filter_[64] = {};
    ObjectId selected_;
    // Time: the inspector's pause and step work through the clock's time scale.
    bool paused_ = false;
    bool stepping_ = false;
    float scale_ = 1.0f;
    std::unique_ptr<FrameProfiler> profiler_;  // only while open, when --profile has none in place
    std::string message_;
    bool messageIsError_ = false;
    double messageUntil_ = 0;
    bool drawColliders_ = false, drawNavMesh_ = false, drawPaths_ = false, drawSight_ = false;
    std::vector<Drawer> drawers_;
};

}  // namespace ms
