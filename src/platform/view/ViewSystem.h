#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/AssetTypes.h"
#include "platform/core/Engine.h"
#include "platform/render/InputDevices.h"
#include "platform/render/LightPool.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"
#include "platform/view/DeviceMapper.h"
#include "platform/view/FrameCollector.h"
#include "platform/view/FramePacer.h"
#include "platform/view/HudLayout.h"
#include "platform/view/KeyFocus.h"
#include "platform/view/TouchRouter.h"
#include "platform/services/PlayerOptions.h"

namespace ms {

class Button;
class SdlAudioOutput;

// Drawn over the scene and HUD each frame before it is shown (a developer overlay).
class ViewOverlay {
public:
    virtual ~ViewOverlay() = default;
    virtual void DrawOverlay() = 0;
    // Draws what the last DrawOverlay drew once more, unchanged (a screenshot draws the frame again).
    virtual void RedrawOverlay() = 0;
};

struct ViewOptions {
    gfx::WindowOptions window;
    std::string dataDir;        // sprites, textures and sounds named by assets are read from here
    std::string screenshotDir;  // F12 saves here; empty means dataDir
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    bool audio = true;          // try the sound device (the silent output stays when there is none)
    bool keyHints = true;       // show buttons' keys on the HUD (desktop)
    int maxFramesPerSecond = 60;  // PaceFrame's cap; 0 for none
};

// The game's window on the engine: reads devices into the input layer and the HUD's widgets in the
// Input phase, lays the HUD out after the game's updates, and draws the scene and HUD in the Draw
// phase. A windowed run looks like
//     ViewSystem view;
//     if (!view.Open(options, error)) ... // no display: say so and stop, or run headless
//     engine.AddSystem(&view);
//     while (!view.WantsQuit()) {
//         view.PaceFrame();
//         engine.Frame(view.FrameSeconds());
//     }
// Without Open it takes part in frames and does nothing.
class ViewSystem : public EngineSystem {
public:
    ViewSystem();
    ~ViewSystem() override;
    ViewSystem(const ViewSystem&) = delete;
    ViewSystem& operator=(const ViewSystem&) = delete;

    // Opens the window, the drawing layers, the pads and (if asked) the sound device. False with
    // the reason when there is no display or drawing cannot start; never waits on a display.
    bool Open(const ViewOptions& options, std::string& error);
    bool IsOpen() const { return window_ != nullptr; }

    // Sleeps until the frame cap lets the next frame start (at once when frames come no faster).
    void PaceFrame();
    // Real seconds since the previous call (1/60 on the first); the engine clamps long frames.
    double FrameSeconds();
    // The window was closed, or RequestQuit was called.
    bool WantsQuit() const { return quit_; }
    // F9 was pressed since the last call: the player asks for a replay of the last minute.
    bool TakeReplayRequest() { return std::exchange(replayRequested_, false); }
    // Off: the devices no longer reach the game (a replay plays it); quitting, full screen and
    // screenshots still work.
    void SetGameInput(bool on) { gameInput_ = on; }
    void RequestQuit() { quit_ = true; }

    // Saves the last frame drawn (scene and HUD) as a PNG. False with the reason when nothing was
    // drawn yet or the file cannot be written.
    bool SaveScreenshot(const std::string& path, std::string& error);

    SystemSlot Slot() const override { return SystemSlot::View; }
    void Input() override;
    void UpdateUi() override;
    void Draw() override;
    void SceneUnloading(Scene& old) override;

    // The overlay (or null) is drawn last in every frame; it must outlive its place here.
    void SetOverlay(ViewOverlay* overlay) { overlay_ = overlay; }
    // The drawing camera's pose and lens, as last collected.
    const gfx::RenderCamera& LastCamera() const { return frame_.camera; }

    gfx::InputDevices& Devices() { return devices_; }
    gfx::Window* GetWindow() const { return window_.get(); }
    gfx::ParticleSystem& Particles() { return particles_; }
    gfx::LightPool& Lights() { return lights_; }
    const HudLayout& Hud() const { return hud_; }
    const KeyFocus& Focus() const { return focus_; }
    const gfx::RenderStats& SceneStats() const;
    int HudDrawCalls() const;
    int FramesDrawn() const { return framesDrawn_; }
    SdlAudioOutput* Audio() const { return audio_.get(); }

    // What the renderer spends on a frame now (after the options last applied).
    const gfx::RenderQuality& Quality() const;
    // What the renderer spends on a frame at each quality preset.
    static gfx::RenderQuality QualityOf(QualityPreset preset);
    // F11: full screen on or off; stored in the player's options where they are installed.
    void ToggleFullscreen();

private:
    void ReadDevices(Scene& scene);
    static constexpr int kPadCodeBase = 100000;
    void ButtonKeys();
    FocusKeys ReadFocusKeys() const;
    void HoldButton(Button& button, int code);
    void LetGoButton(int code);
    void PadPanelButtons();
    void WriteInput(const DeviceState& devices);
    void ApplyScreenSettings();
    // Brings the window, the frame pacing and the renderer in line with the player's options once
    // after each change of them.
    void ApplyPlayerOptions();
    void Render();
    void DrawHud();
    void DrawScreenFlash(const gfx::CanvasScaler& pixels);
    gfx::SpriteId SpriteFor(const Sprite* sprite);
    gfx::SpriteId PictureFor(const HudQuad& quad);
    gfx::TextureId TextureFor(const std::string& file);
    gfx::TextureId TextureFor(const Material& material);
    void SaveF12();
    float ScreenWidth() const;
    float ScreenHeight() const;

    ViewOptions options_;
    std::unique_ptr<gfx::Window> window_;
    std::unique_ptr<gfx::Renderer> renderer_;
    std::unique_ptr<gfx::UiRenderer> ui_;
    std::unique_ptr<SdlAudioOutput> audio_;
    gfx::InputDevices devices_;
    gfx::ParticleSystem particles_;
    gfx::LightPool lights_;
    gfx::SpriteId vignette_ = 0;  // the hurt flash's picture, made at its first use
    std::unique_ptr<FrameCollector> collector_;
    gfx::RenderFrame frame_;
    HudLayout hud_;
    TouchRouter touches_;
    KeyFocus focus_;
    FramePacer pacer_;
    std::map<const Sprite*, gfx::SpriteId> sprites_;
    struct Uploaded {
        std::uint64_t serial;
        gfx::SpriteId id;
    };
    std::map<const gfx::Bitmap*, Uploaded> pictures_;
    std::map<std::string, gfx::TextureId> textures_;
    std::map<const FacadeTexture*, gfx::TextureId> facades_;  // made on first use, kept for the run
    // Buttons held down by a key or pad button (its code; pad buttons count from kPadCodeBase).
    std::vector<std::pair<ObjectId, int>> heldByKey_;
    std::map<std::string, float> writtenAxes_;
    std::map<std::string, bool> writtenButtons_;
    std::optional<std::chrono::steady_clock::time_point> lastFrame_;
    ViewOverlay* overlay_ = nullptr;
    bool quit_ = false;
    bool replayRequested_ = false;
    bool gameInput_ = true;
    bool screenshotPending_ = false;
    int framesDrawn_ = 0;
    static constexpr std::chrono::seconds kCursorRestTime{2};
    std::chrono::steady_clock::time_point mouseShownUntil_{};
    int lastCursor_ = -1, lastSleep_ = -1, lastConfined_ = -1;
    std::uint64_t appliedOptions_ = 0;
    const PlayerOptions* appliedFrom_ = nullptr;
    int frameCap_ = 60;
};

}  // namespace ms
