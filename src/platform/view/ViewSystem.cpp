/*
 * Runs the window side of the game: it reads devices into the input layer, lays out and draws the
 * HUD, and draws the 3D scene. Open has to succeed first; until then Input, UpdateUi and Draw
 * return at once. In a frame, Input lays out the HUD and lets touches, focus and keys work it,
 * UpdateUi lays it out again after the game's updates, and Draw advances the effects, collects the
 * scene, renders and presents. The layout in hud_ and the collected frame_ carry results between
 * these steps, and SceneUnloading empties them before a scene goes.
 */
#include "platform/view/ViewSystem.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/render/Screenshot.h"
#include "platform/services/Platform.h"
#include "platform/ui/Button.h"
#include "platform/view/ButtonKey.h"
#include "platform/view/FacadeImages.h"
#include "platform/view/Joystick.h"
#include "platform/view/ParticleBurst.h"
#include "platform/view/ScreenFlash.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/view/SpriteImages.h"

namespace ms {
namespace {

// Names under which WriteInput reports to the input layer. An on-screen stick that names one of
// the first two axes is added to the devices' value instead of being written on its own.
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";
constexpr const char* kFireBullets = "FireBullets";
constexpr const char* kFireMissile = "FireMissile";
constexpr const char* kRise = "Rise";
constexpr const char* kFall = "Fall";
constexpr const char* kAccelerate = "Accelerate";
constexpr const char* kBrake = "Brake";

gfx::Rect ToRect(const UiRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

ViewSystem::ViewSystem() = default;

ViewSystem::~ViewSystem() {
    // The shared targets are cleared only while they still point at this object's members, so a
    // target set by someone else since then is left alone.
    if (ParticleBurst::Target() == &particles_) ParticleBurst::SetTarget(nullptr);
    if (ParticleBurst::LightTarget() == &lights_) ParticleBurst::SetLightTarget(nullptr);
    touches_.ReleaseAll();
    audio_.reset();
    ui_.reset();
    // Both renderers go before the window, since their GL objects need its context.
    renderer_.reset();
    window_.reset();
}

bool ViewSystem::Open(const ViewOptions& options, std::string& error) {
    // A second call keeps the open window and ignores the options it was given.
    if (IsOpen()) return true;
    options_ = options;
    if (!gfx::Window::DisplayAvailable()) {
        error = "no display to open a window on (DISPLAY/WAYLAND_DISPLAY unset or unreachable)";
        return false;
    }
    window_ = gfx::Window::Create(options.window, error);
    if (!window_) return false;
    renderer_ = gfx::Renderer::Create(error);
    // When the renderer fails, ui_ stays empty too, so the one check below handles both failures
    // and takes the window down again.
    if (renderer_) ui_ = gfx::UiRenderer::Create(options.fontPath, error);
    if (!ui_) {
        renderer_.reset();
        window_.reset();
        return false;
    }
    // The collector keeps this raw pointer, so replacing the renderer later means making a new
    // collector as well.
    gfx::Renderer* r = renderer_.get();
    collector_ = std::make_unique<FrameCollector>([r](const gfx::ShapeParams& s) { return r->Shape(s); },
                                                  [this](const Material& m) { return TextureFor(m); });
    devices_.OpenGamepads();
    pacer_ = FramePacer(options.maxFramesPerSecond);
    frameCap_ = options.maxFramesPerSecond;
    ParticleBurst::SetTarget(&particles_);
    ParticleBurst::SetLightTarget(&lights_);
    frame_.particles = &particles_;
    frame_.lights = &lights_;
    // Sound is optional: a failure here is logged and Open still succeeds.
    if (options.audio) {
        std::string why;
        audio_ = SdlAudioOutput::Open(options.dataDir, why);
        if (audio_) {
            AudioOutput::SetCurrent(audio_.get());
            Log::Write("sound through SDL audio (" + audio_->DriverName() + ")");
        } else {
            Log::Write(why + "; sounds stay silent");
        }
    }
    Log::Write("window open: " + window_->GlRendererName() + ", vsync " + (window_->Vsync() ? "on" : "off") +
               ", frame cap " + (options.maxFramesPerSecond > 0 ? std::to_string(options.maxFramesPerSecond) + "/s" : "none"));
    return true;
}

void ViewSystem::PaceFrame() {
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double wait = pacer_.WaitBefore(seconds());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    // The clock is read again after the sleep, so the pacer learns when the frame really started,
    // even if the sleep ran long.
    pacer_.FrameStarted(seconds());
}

double ViewSystem::FrameSeconds() {
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier frame to measure from and gives 1/60 s. Later gaps are not
    // capped here, so a stall of two seconds comes back as 2.0.
    const double seconds = lastFrame_ ? std::chrono::duration<double>(now - *lastFrame_).count() : 1.0 / 60.0;
    lastFrame_ = now;
    return seconds;
}

// Without a window the size is taken as 1280 by 720, so callers get a usable size either way.
float ViewSystem::ScreenWidth() const { return static_cast<float>(window_ ? window_->DrawableWidth() : 1280); }
float ViewSystem::ScreenHeight() const { return static_cast<float>(window_ ? window_->DrawableHeight() : 720); }

const gfx::RenderStats& ViewSystem::SceneStats() const {
    // The function returns a reference, so the empty result has to outlive the call; hence the
    // static.
    static const gfx::RenderStats none;
    return renderer_ ? renderer_->Stats() : none;
}

const gfx::RenderQuality& ViewSystem::Quality() const {
    static const gfx::RenderQuality none;
    return renderer_ ? renderer_->Quality() : none;
}

int ViewSystem::HudDrawCalls() const { return ui_ ? ui_->Stats().drawCalls : 0; }

void ViewSystem::Input() {
    if (!IsOpen()) return;
    // Fingers are kept in drawable pixels, the unit the HUD is laid out in.
    devices_.SetViewport(window_->Width(), window_->Height(), ScreenWidth(), ScreenHeight());
    // Has to come before the queries below, which ask about this frame's presses.
    devices_.NewFrame();
    if (devices_.QuitRequested()) quit_ = true;
    if (devices_.KeyPressed(SDL_SCANCODE_F11)) ToggleFullscreen();
    if (devices_.KeyPressed(SDL_SCANCODE_F12)) screenshotPending_ = true;
    if (devices_.KeyPressed(SDL_SCANCODE_F9)) replayRequested_ = true;
    ApplyScreenSettings();
    ApplyPlayerOptions();
    // Without an active scene the function keys and quitting still work, but the devices reach
    // neither the HUD nor the input layer.
    if (Scene* scene = Engine::Current().ActiveScene()) ReadDevices(*scene);
}

void ViewSystem::ReadDevices(Scene& scene) {
    // Laid out before the check below, so hud_ stays current even while game input is off.
    hud_ = HudLayout::Build(scene, ScreenWidth(), ScreenHeight(), options_.keyHints);
    if (!gameInput_) return;
    touches_.Update(devices_.Fingers(), hud_);
    // The focus goes before ButtonKeys, which asks it whether a panel is open and whether it takes
    // Enter and Escape.
    focus_.Update(hud_, ReadFocusKeys());
    ButtonKeys();
    // The pad's panel buttons are the HUD's power buttons; a dialog takes the pad for its focus.
    if (!focus_.Panel()) PadPanelButtons();
    // Comes last because it adds in the sticks and input buttons that the touches worked above.
    WriteInput(DeviceMapper::Read(devices_));
}

// Presses the button and remembers which code did it, so that LetGoButton can find it when that
// code comes up. A code is either a scancode or kPadCodeBase plus a pad button, which lets keys
// and pad share one list. The same pair is not entered twice, but a second code may hold the same
// button through an entry of its own.
void ViewSystem::HoldButton(Button& button, int code) {
    for (const auto& [id, c] : heldByKey_)
        if (c == code && id == button.Id()) return;
    if (!button.CanRespond()) return;
    button.Press();
    heldByKey_.emplace_back(button.Id(), code);
}

// Ends whatever this code holds, and does nothing when it holds nothing, so it can be called on
// each frame the key is up. Unlike a finger, a key has no position to test: a button that is still
// pressed gets its click.
void ViewSystem::LetGoButton(int code) {
    for (auto it = heldByKey_.begin(); it != heldByKey_.end();) {
        if (it->second != code) {
            ++it;
            continue;
        }
        // Looked up by id because the button may have been destroyed since the press; its entry is
        // erased in either case.
        if (auto* button = dynamic_cast<Button*>(Object::Find(it->first))) {
            const bool wasPressed = button->IsPressed();
            button->Release();
            if (wasPressed) button->Click();
        }
        it = heldByKey_.erase(it);
    }
}

FocusKeys ViewSystem::ReadFocusKeys() const {
    const gfx::InputDevices& d = devices_;
    FocusKeys k;
    const bool shift = d.KeyHeld(SDL_SCANCODE_LSHIFT) || d.KeyHeld(SDL_SCANCODE_RSHIFT);
    using Move = FocusKeys::Move;
    // One frame gives one move, and the order of these tests decides which: Tab comes before the
    // arrows, and Up pressed together with Right gives Up.
    if (d.KeyPressed(SDL_SCANCODE_TAB)) k.move = shift ? Move::Previous : Move::Next;
    else if (d.KeyPressed(SDL_SCANCODE_UP) || d.GamepadPressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) k.move = Move::Up;
    else if (d.KeyPressed(SDL_SCANCODE_DOWN) || d.GamepadPressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) k.move = Move::Down;
    else if (d.KeyPressed(SDL_SCANCODE_LEFT) || d.GamepadPressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) k.move = Move::Left;
    else if (d.KeyPressed(SDL_SCANCODE_RIGHT) || d.GamepadPressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) k.move = Move::Right;
    k.acceptPressed = d.KeyPressed(SDL_SCANCODE_RETURN) || d.KeyPressed(SDL_SCANCODE_KP_ENTER) ||
                      d.GamepadPressed(SDL_CONTROLLER_BUTTON_A);
    k.acceptHeld = d.KeyHeld(SDL_SCANCODE_RETURN) || d.KeyHeld(SDL_SCANCODE_KP_ENTER) ||
                   d.GamepadHeld(SDL_CONTROLLER_BUTTON_A);
    k.backPressed = d.KeyPressed(SDL_SCANCODE_ESCAPE) || d.GamepadPressed(SDL_CONTROLLER_BUTTON_B) ||
                    d.GamepadPressed(SDL_CONTROLLER_BUTTON_START);
    k.backHeld = d.KeyHeld(SDL_SCANCODE_ESCAPE) || d.GamepadHeld(SDL_CONTROLLER_BUTTON_B) ||
                 d.GamepadHeld(SDL_CONTROLLER_BUTTON_START);
    return k;
}

void ViewSystem::ButtonKeys() {
    // While a panel is open only its buttons answer to keys, and Enter and Escape go to its focus
    // and back button when it has them.
    const bool panel = focus_.Panel() != nullptr;
    for (const HudWidget& w : hud_.widgets) {
        if (!w.component->Type().IsA(Button::StaticType())) continue;
        auto& button = static_cast<Button&>(*w.component);
        if (panel && !focus_.InPanel(button)) continue;
        const ButtonKey* bk = button.GetComponent<ButtonKey>();
        // An enabled ButtonKey with a key set overrides the button's own hint; otherwise the hint
        // names the key.
        const std::string& name = bk && bk->IsEnabled() && !bk->key.empty() ? bk->key : button.keyHint;
        const SDL_Scancode key = DeviceMapper::KeyFromName(name);
        if (key == SDL_SCANCODE_UNKNOWN) continue;
        // The focus has already worked these keys in ReadDevices, so taking them here as well
        // would let one press work two buttons, or one button twice.
        if (panel && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && focus_.TakesAccept()) continue;
        if (panel && key == SDL_SCANCODE_ESCAPE && focus_.TakesBack()) continue;
        // The loop goes on after a match, so two buttons that name the same key both get the
        // press.
        if (devices_.KeyPressed(key)) HoldButton(button, key);
        // The pad's Start works the button that Escape works: the pause button.
        if (key == SDL_SCANCODE_ESCAPE && devices_.GamepadPressed(SDL_CONTROLLER_BUTTON_START))
            HoldButton(button, kPadCodeBase + SDL_CONTROLLER_BUTTON_START);
    }
    // Goes through the scancodes, not the widgets, so a button that has left the layout or changed
    // its key since the press is still let go.
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (devices_.KeyReleased(static_cast<SDL_Scancode>(code))) LetGoButton(code);
    if (!devices_.GamepadHeld(SDL_CONTROLLER_BUTTON_START)) LetGoButton(kPadCodeBase + SDL_CONTROLLER_BUTTON_START);
}

// Pairs the pad's panel buttons with the HUD's responding buttons by position in the layout.
// Buttons that cannot respond are left out first, so the pairing shifts: if the second of three is
// out, the second pad button works the third. A button already held is not affected, because its
// hold is kept by id.
void ViewSystem::PadPanelButtons() {
    std::vector<Button*> panel;
    for (const HudWidget& w : hud_.widgets)
        if (w.component->Type().IsA(Button::StaticType())) {
            auto* b = static_cast<Button*>(w.component);
            if (b->CanRespond()) panel.push_back(b);
        }
    std::size_t i = 0;
    for (SDL_GameControllerButton pad : DeviceMapper::kPanelPadButtons) {
        const int code = kPadCodeBase + pad;
        if (devices_.GamepadPressed(pad) && i < panel.size()) HoldButton(*panel[i], code);
        // Done for pad buttons beyond the end of the list too, so a hold ends even when fewer
        // buttons respond than when it began.
        if (!devices_.GamepadHeld(pad)) LetGoButton(code);
        ++i;
    }
}

void ViewSystem::WriteInput(const DeviceState& d) {
    float h = d.horizontal, v = d.vertical;
    for (const HudWidget& w : hud_.widgets)
        if (w.component->Type().IsA(Joystick::StaticType())) {
            const auto& stick = static_cast<const Joystick&>(*w.component);
            // A stick that nobody holds adds nothing, so it cannot pull against the keyboard or
            // pad.
            if (!stick.Held()) continue;
            if (stick.horizontalAxis == kHorizontal) h += stick.horizontal;
            else Input::SetAxis(stick.horizontalAxis, stick.horizontal);
            if (stick.verticalAxis == kVertical) v += stick.vertical;
            else Input::SetAxis(stick.verticalAxis, stick.vertical);
        }
    // Only changes are written, so other writers of the input layer (test scripts) are not undone
    // every frame by idle devices.
    const auto axis = [this](const char* name, float value) {
        // The sum of devices and sticks can leave the range: 0.8 from the pad and 0.6 from a stick
        // make 1.4, which is written as 1.
        value = std::clamp(value, -1.0f, 1.0f);
        auto [it, added] = writtenAxes_.try_emplace(name, 0.0f);
        if (added || it->second != value) {
            // A first value of zero is remembered but not written, so an axis that has been idle
            // from the start is left to its other writers. Values of 0.5, 0.5 and 0 on successive
            // frames give two writes.
            if (!(added && value == 0.0f)) Input::SetAxis(name, value);
            it->second = value;
        }
    };
    axis(kHorizontal, h);
    axis(kVertical, v);
    axis(kAccelerate, d.accelerate);
    axis(kBrake, d.brake);

    std::map<std::string, bool> held{
        {kFireBullets, d.fireBullets}, {kFireMissile, d.fireMissile}, {kRise, d.rise}, {kFall, d.fall}};
    // A finger can only add a hold, so a button counts as down when either the devices or a touch
    // holds it.
    for (const std::string& name : touches_.HeldInputButtons()) held[name] = true;
    // Touch names appear only while they are held. Names written earlier and absent now are put
    // back as false; otherwise a lifted finger would leave its button down in the input layer.
    for (auto& [name, was] : writtenButtons_)
        if (!held.count(name)) held[name] = false;
    for (const auto& [name, now] : held) {
        // A name seen for the first time counts as up, so nothing is written for it until it is
        // pressed.
        auto [it, added] = writtenButtons_.try_emplace(name, false);
        if (it->second != now) {
            Input::SetButton(name, now);
            it->second = now;
        }
    }
}

void ViewSystem::ApplyScreenSettings() {
    if (!Platform::Installed()) return;
    const ScreenSettings& s = Platform::Screen();
    // The game has no mouse look, and its on-screen buttons must stay pressable with a mouse. So a
    // locked cursor is kept inside the window rather than taken over (relative mode would freeze
    // the pointer), and a hidden one comes back while the mouse moves, going again once it has
    // rested for a while. A touch never shows it.
    const auto now = std::chrono::steady_clock::now();
    if (devices_.MouseActive()) mouseShownUntil_ = now + kCursorRestTime;
    const int cursor = s.cursorVisible || now < mouseShownUntil_ ? 1 : 0;
    const int sleep = s.sleepTimeout == ScreenSettings::kNeverSleep ? 0 : 1;
    const int confined = s.cursorLock != CursorLock::None ? 1 : 0;
    // Each state is compared with the last one applied, so the window calls are made on a change
    // and not on every frame.
    if (cursor != lastCursor_) gfx::Window::SetCursorVisible(cursor != 0);
    if (sleep != lastSleep_) gfx::Window::SetScreenSleep(sleep != 0);
    if (confined != lastConfined_) window_->ConfineMouse(confined != 0);
    lastCursor_ = cursor;
    lastSleep_ = sleep;
    lastConfined_ = confined;
}

gfx::RenderQuality ViewSystem::QualityOf(QualityPreset preset) {
    // Medium leaves the switch and shares the return below with any value outside the listed
    // presets.
    switch (preset) {
        case QualityPreset::Low: return gfx::RenderQuality::Low();
        case QualityPreset::Medium: break;
        case QualityPreset::High: return gfx::RenderQuality::High();
    }
    return gfx::RenderQuality::Medium();  // the look the game is made for
}

// With the platform installed, the switch goes through the player options so that the stored
// choice and the window agree. Turning only the window would leave the options with the old value,
// and the next change to any option would turn it back.
void ViewSystem::ToggleFullscreen() {
    if (!IsOpen()) return;
    if (!Platform::Installed()) {
        window_->ToggleFullscreen();
        return;
    }
    PlayerOptions& options = Platform::UserOptions();
    PlayerOptionValues v = options.Values();
    v.fullscreen = !window_->Fullscreen();
    options.Set(v);
    ApplyPlayerOptions();
}

void ViewSystem::ApplyPlayerOptions() {
    if (!IsOpen() || !Platform::Installed()) return;
    const PlayerOptions& options = Platform::UserOptions();
    // The serial alone is not enough, since a different options object could carry the same
    // number; the address is compared as well.
    if (&options == appliedFrom_ && options.Serial() == appliedOptions_) return;
    appliedFrom_ = &options;
    // Noted before the values are applied, so a driver that refuses vsync is logged once for a
    // change of options and not on every frame.
    appliedOptions_ = options.Serial();
    const PlayerOptionValues& v = options.Values();
    if (window_->Vsync() != v.vsync && !window_->SetVsync(v.vsync))
        Log::Write(std::string("the driver refuses to turn vsync ") + (v.vsync ? "on" : "off"));
    if (window_->Fullscreen() != v.fullscreen) window_->SetFullscreen(v.fullscreen);
    // A new pacer starts without the old one's timing, so it is replaced only when the cap really
    // differs.
    if (frameCap_ != v.frameCap) {
        pacer_ = FramePacer(v.frameCap);
        frameCap_ = v.frameCap;
    }
    renderer_->SetQuality(QualityOf(v.quality));
}

void ViewSystem::UpdateUi() {
    if (!IsOpen()) return;
    // Laid out again after the game's updates, so the HUD shows this frame's values.
    if (Scene* scene = Engine::Current().ActiveScene())
        hud_ = HudLayout::Build(*scene, ScreenWidth(), ScreenHeight(), options_.keyHints);
    // Build makes a whole new layout, so the focus mark has to be added again after it.
    focus_.MarkFocus(hud_);
}

void ViewSystem::Draw() {
    if (!IsOpen()) return;
    // Set on each frame because the player options can change the quality while the game runs.
    particles_.SetDensity(renderer_->Quality().effectsDensity);
    particles_.Update(Time::deltaTime());
    lights_.Update(Time::deltaTime());
    // Unlike the particles and lights, the flash fades in unscaled time, so it still goes away
    // while the game is slowed or paused.
    ScreenFlash::Update(Time::unscaledDeltaTime());
    if (Scene* scene = Engine::Current().ActiveScene()) collector_->Collect(*scene, frame_);
    // The ears are where the picture is seen from.
    AudioOutput::Current().SetListener(frame_.camera.position, frame_.camera.rotation * Vec3::Right(),
                                       frame_.camera.rotation * Vec3::Forward());
    Render();
    // Drawn after the scene and HUD but before the screenshot, so an F12 picture includes the
    // overlay.
    if (overlay_) overlay_->DrawOverlay();
    ++framesDrawn_;
    // Has to come before Present, while the back buffer still holds this frame.
    if (screenshotPending_) SaveF12();
    window_->Present();
}

// Draws from frame_ and hud_ without advancing any time, which lets SaveScreenshot call it again
// for the same picture.
void ViewSystem::Render() {
    renderer_->Render(frame_, window_->DrawableWidth(), window_->DrawableHeight());
    DrawHud();
}

void ViewSystem::DrawHud() {
    // The HUD is laid out in drawable pixels: one canvas unit per pixel here.
    gfx::CanvasScaler pixels(ScreenWidth(), ScreenHeight(), 0.0f);
    pixels.SetDrawableSize(window_->DrawableWidth(), window_->DrawableHeight());
    ui_->Begin(pixels);
    // Goes before the quads, so the HUD stays readable on top of the tint.
    DrawScreenFlash(pixels);
    for (const HudQuad& q : hud_.quads) {
        switch (q.kind) {
            case HudQuad::Kind::Rect: ui_->DrawRect(ToRect(q.rect), q.color, q.fill, q.amount); break;
            case HudQuad::Kind::Sprite:
                // An id of 0 means there is no sprite, and a plain rectangle takes its place. A
                // picture without an id is left out instead.
                if (const gfx::SpriteId id = SpriteFor(q.sprite)) ui_->DrawSprite(ToRect(q.rect), id, q.color, q.fill, q.amount);
                else ui_->DrawRect(ToRect(q.rect), q.color, q.fill, q.amount);
                break;
            case HudQuad::Kind::Text: ui_->DrawText(q.text, ToRect(q.rect), q.textSize, q.color, q.align, q.outline); break;
            case HudQuad::Kind::Picture:
                if (const gfx::SpriteId id = PictureFor(q)) ui_->DrawSpriteUv(ToRect(q.rect), id, q.uv, q.color, q.fill);
                break;
        }
    }
    ui_->End();
}

void ViewSystem::DrawScreenFlash(const gfx::CanvasScaler& pixels) {
    const Color tint = ScreenFlash::Current();
    if (tint.a <= 0) return;
    // Made on the first flash and kept. The image is white with only its alpha varying, so one
    // sprite serves all tints.
    if (!vignette_) {
        // Clear in the middle, thick at the edges and thickest in the corners: the view stays readable.
        constexpr int kSide = 64;
        gfx::Bitmap image(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float u = (x + 0.5f) / kSide * 2.0f - 1.0f, v = (y + 0.5f) / kSide * 2.0f - 1.0f;
                // Clear up to 0.35 from the centre. At the middle of an edge d is about 0.67,
                // which gives an alpha of about 0.45 once squared; in the corners d is held to 1.
                const float d = std::clamp((std::sqrt(u * u + v * v) - 0.35f) / 0.95f, 0.0f, 1.0f);
                image.SetPixel(x, y, {1, 1, 1, d * d});
            }
        vignette_ = ui_->AddSprite(image);
    }
    ui_->DrawSprite({0, 0, pixels.Width(), pixels.Height()}, vignette_, tint);
}

// Gives the sprite's id on the UI renderer, uploading it on first use. The cache goes by address,
// so changing the sprite's fields afterwards does not change what is drawn.
gfx::SpriteId ViewSystem::SpriteFor(const Sprite* sprite) {
    if (!sprite) return 0;
    auto it = sprites_.find(sprite);
    if (it != sprites_.end()) return it->second;
    std::string error;
    const gfx::Bitmap image = SpriteImages::Make(*sprite, options_.dataDir, error);
    // Make returns a picture even when the file fails, and that picture is cached, so the failure
    // is logged once per sprite.
    if (!error.empty()) Log::Write(error);
    const gfx::SpriteId id = ui_->AddSprite(image);
    sprites_.emplace(sprite, id);
    return id;
}

// Kept per picture object, so a picture that is made again (a new scene's map) reuses its slot.
gfx::SpriteId ViewSystem::PictureFor(const HudQuad& quad) {
    if (!quad.picture || quad.picture->Empty()) return 0;
    auto it = pictures_.find(quad.picture);
    if (it == pictures_.end()) {
        const gfx::SpriteId id = ui_->AddSprite(*quad.picture);
        pictures_.emplace(quad.picture, Uploaded{quad.pictureSerial, id});
        return id;
    }
    // The serial marks the picture's contents: while it is unchanged the upload is reused, and
    // when it changes the pixels are replaced under the same id.
    if (it->second.serial != quad.pictureSerial) {
        // An id of 0 means the earlier upload gave no sprite, so there is nothing to replace and a
        // new one is added.
        if (it->second.id == 0) it->second.id = ui_->AddSprite(*quad.picture);
        else ui_->ReplaceSprite(it->second.id, *quad.picture);
        it->second.serial = quad.pictureSerial;
    }
    return it->second.id;
}

gfx::TextureId ViewSystem::TextureFor(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::string error;
    // Stays 0 when the file cannot be loaded, and that 0 is cached like any other id, so the file
    // is not tried again.
    gfx::TextureId id = 0;
    if (auto image = gfx::Bitmap::Load((std::filesystem::path(options_.dataDir) / file).string(), error))
        id = renderer_->AddTexture(*image);
    else
        Log::Write("texture \"" + file + "\": " + error);
    textures_.emplace(file, id);  // a missing file is reported once
    return id;
}

gfx::TextureId ViewSystem::TextureFor(const Material& material) {
    // A facade wins over the texture file, and a material with neither gets 0, meaning no texture.
    if (!material.facade) return material.texture.empty() ? 0 : TextureFor(material.texture);
    // Keyed by the facade itself, so materials that share one also share its generated texture.
    auto it = facades_.find(material.facade);
    if (it != facades_.end()) return it->second;
    const gfx::TextureId id =
        renderer_->AddTexture(FacadeImages::Make(*material.facade), FacadeImages::Mapping(*material.facade));
    facades_.emplace(material.facade, id);
    return id;
}

void ViewSystem::SaveF12() {
    // Cleared first, so a failed save is not tried again on the next frame.
    screenshotPending_ = false;
    const std::string dir = options_.screenshotDir.empty() ? options_.dataDir : options_.screenshotDir;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    // The stamp takes 15 characters and its terminator, well within the buffer. It counts whole
    // seconds, so two pictures within one second get the same path.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string path = (std::filesystem::path(dir) / ("screenshot-" + std::string(stamp) + ".png")).string();
    std::string error;
    std::error_code ignored;  // a folder that cannot be made shows up as the save's own error
    std::filesystem::create_directories(dir, ignored);
    if (gfx::Screenshot::Save(path, window_->DrawableWidth(), window_->DrawableHeight(), error))
        Log::Write("screenshot saved: " + path);
    else
        Log::Write("screenshot not saved: " + error);
}

bool ViewSystem::SaveScreenshot(const std::string& path, std::string& error) {
    if (!IsOpen()) {
        error = "no window: nothing was drawn";
        return false;
    }
    // Before the first Draw no scene has been collected, so there is no frame to draw again.
    if (framesDrawn_ == 0) {
        error = "no frame drawn yet";
        return false;
    }
    // The back buffer is undefined after the swap: draw the last frame again, unshown, and read it.
    Render();
    if (overlay_) overlay_->RedrawOverlay();
    return gfx::Screenshot::Save(path, window_->DrawableWidth(), window_->DrawableHeight(), error);
}

// Drops what refers to the outgoing scene. Fingers let go without a click and key holds are simply
// forgotten, so no button of that scene is worked on the way out. Uploaded sprites and textures
// stay cached for the next scene.
void ViewSystem::SceneUnloading(Scene&) {
    touches_.ReleaseAll();
    heldByKey_.clear();
    focus_.Reset();
    // The layout holds plain pointers to the scene's components, so it must not outlive them.
    hud_ = {};
    frame_.instances.clear();
    particles_.Clear();
    lights_.Clear();
    ScreenFlash::Reset();
}

}  // namespace ms
