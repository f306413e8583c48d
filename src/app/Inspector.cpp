/*
 * Runs a Dear ImGui panel over the game through two hooks: an event filter and an overlay draw.
 * Filter turns F1 and F5 into state changes and feeds the remaining events to ImGui while the
 * panel is open. DrawOverlay starts ImGui when first needed, ends a pending one-frame step, then
 * builds one ImGui frame from debug lines, window and message; RedrawOverlay replays its draw
 * data. The selection is an object id, looked up afresh on each draw. Pause, step and speed all
 * act through the clock's time scale.
 */
#include "app/Inspector.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <DetourNavMesh.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GameSession.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldEditor.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CapsuleCollider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/render/Mat4.h"
#include "platform/standins/FollowCamera.h"

namespace ms {
namespace {

// Measured on ImGui::GetTime(), and added to its reading to make messageUntil_.
constexpr double kMessageSeconds = 6.0;

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// The component test comes first and shows the owner's path together with the type, so equal
// components on different objects can be told apart. A prototype is shown by its bare name.
std::string Label(const Object* o) {
    if (!o) return "(none)";
    if (const auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().Path() + " : " + c->Type().Name();
    if (const auto* g = dynamic_cast<const GameObject*>(o)) return g->IsPrototype() ? g->name() : g->Path();
    return o->DebugName();
}

// Substring test that ignores case, done on lowered copies: "lamp" accepts "StreetLamp_02". An
// empty filter accepts everything.
bool Matches(const GameObject& o, const char* filter) {
    if (!filter[0]) return true;
    std::string name = o.name(), want = filter;
    const auto lower = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), ::tolower); };
    lower(name);
    lower(want);
    return name.find(want) != std::string::npos;
}

// Depth-first, stopping at the first hit. DrawTree asks this rather than Matches, so the parents
// of a matching object stay visible and lead down to it.
bool SubtreeMatches(const GameObject& o, const char* filter) {
    if (Matches(o, filter)) return true;
    for (const Transform* c : o.transform().Children())
        if (SubtreeMatches(c->gameObject(), filter)) return true;
    return false;
}

}  // namespace

// Both hooks keep a raw pointer to this object, so the destructor has to take them back. Without a
// view nothing is hooked, and the keys do not reach the panel.
Inspector::Inspector(GameSession& session) : session_(session) {
    if (ViewSystem* view = session_.view()) {
        view->SetOverlay(this);
        view->Devices().SetEventFilter([this](const SDL_Event& e) { return Filter(e); });
    }
}

// SetOpen(false) comes first so that the engine lets go of profiler_ before that member is
// destroyed. The ImGui backends shut down before the context that holds their data, and the OpenGL
// one needs the window's GL context still alive. The session is used here too, so it must outlive
// this object.
Inspector::~Inspector() {
    SetOpen(false);
    if (ViewSystem* view = session_.view()) {
        view->SetOverlay(nullptr);
        view->Devices().SetEventFilter(nullptr);
    }
    if (started_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
}

// A call that asks for the present state returns at once, so the profiler is neither built twice
// nor restarted in the middle of its count.
void Inspector::SetOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    Engine& engine = session_.engine();
    // The profile runs only while the window shows it, and never in the way of --profile's.
    if (open && !engine.Observer()) {
        profiler_ = std::make_unique<FrameProfiler>();
        profiler_->Assign(session_.physicsSystem(), FrameProfiler::Subsystem::Physics);
        profiler_->Assign(session_.navigationSystem(), FrameProfiler::Subsystem::Navigation);
        profiler_->Assign(session_.animationSystem(), FrameProfiler::Subsystem::Animation);
        engine.SetFrameObserver(profiler_.get());
    } else if (!open && profiler_) {
        // Reached only when profiler_ was made here, so an observer installed by someone else
        // stays in place. The engine is detached before the reset, otherwise it would hold a
        // dangling pointer.
        engine.SetFrameObserver(nullptr);
        profiler_.reset();
    }
}

// Reads and clears in one step: several F5 presses between two calls count as one request.
bool Inspector::TakeReloadRequest() { return std::exchange(reloadRequested_, false); }

void Inspector::ShowMessage(std::string line, bool error) {
    message_ = std::move(line);
    messageIsError_ = error;
    messageUntil_ = -1;  // counted from the first frame it is drawn in
}

// Returns true for an event taken here. F1 and F5 are tested before anything else, so they work
// while the panel is closed and ImGui has not started. Key repeats are left out, or holding F1
// would flick the panel open and shut.
bool Inspector::Filter(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.scancode == SDL_SCANCODE_F1) {
            SetOpen(!open_);
            return true;
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_F5) {
            reloadRequested_ = true;
            return true;
        }
    }
    // Between opening the panel and its first draw there is no ImGui context yet, and the calls
    // below need one.
    if (!open_ || !started_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui wants the mouse over its own windows and the keyboard while a widget uses it; other
    // input is left for the game even though the panel is open. Event types not listed are shown
    // to ImGui but not taken.
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

// Does nothing once started. DrawOverlay calls it on each draw that has something to show, so a
// failed start is tried again next time. The window's GL context must be current on the calling
// thread, as the SDL backend is given SDL_GL_GetCurrentContext().
bool Inspector::StartImGui() {
    if (started_) return true;
    ViewSystem* view = session_.view();
    if (!view || !view->GetWindow()) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is not the player's data
    ImGui::StyleColorsDark();
    SDL_Window* window = view->GetWindow()->Handle();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext()) || !ImGui_ImplOpenGL3_Init("#version 330")) {
        ImGui::DestroyContext();
        return false;
    }
    started_ = true;
    return true;
}

void Inspector::DrawOverlay() {
    // GetTime() needs an ImGui context, which may not exist yet. An empty message, or the -1 of a
    // new one, settles the test before that call is made.
    const bool showMessage = !message_.empty() && (messageUntil_ < 0 || ImGui::GetTime() < messageUntil_);
    // Cleared ahead of the early returns, so that RedrawOverlay shows nothing stale after a draw
    // without an overlay.
    drewLast_ = false;
    if (!open_ && !showMessage) {
        if (stepping_) {  // a step asked for before closing still ends
            stepping_ = false;
            ApplyTimeScale(0.0f);
        }
        return;
    }
    if (!StartImGui()) return;
    if (messageUntil_ < 0) messageUntil_ = ImGui::GetTime() + kMessageSeconds;
    // Ends the step requested in the previous draw: the button in draw 10 sets the clock to
    // scale_, the game advances once, and draw 11 sets it back to 0. This has to come before
    // DrawWindow, which may request another step in this same draw; done afterwards, it would
    // cancel that step at once.
    if (stepping_) {
        stepping_ = false;
        ApplyTimeScale(0.0f);
    }
    // The order matters: the platform backend fills in display size and frame time, which
    // ImGui::NewFrame then reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Scene* scene = session_.engine().ActiveScene();
    // The lines are drawn before the window handles its widgets, so a newly ticked box or an
    // edited value shows in them one draw later. Without an active scene the ImGui frame is still
    // opened and rendered, only without these two.
    if (open_ && scene) {
        DrawDebug(*scene);
        DrawWindow(*scene);
    }
    // Tested again because an open panel gets here with an expired message too. A message raised
    // inside DrawWindow by a refused edit still has -1 at this point, so it waits for the next
    // draw, which gives it a deadline.
    if (!message_.empty() && ImGui::GetTime() < messageUntil_) {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + 8), ImGuiCond_Always, ImVec2(0.5f, 0));
        ImGui::SetNextWindowBgAlpha(0.8f);
        ImGui::Begin("##reload", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
        ImGui::TextColored(messageIsError_ ? ImVec4(1, 0.35f, 0.3f, 1) : ImVec4(0.5f, 1, 0.5f, 1), "%s", message_.c_str());
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    drewLast_ = true;
}

// ImGui's draw data stays valid until the next NewFrame, so the same picture can be rendered again
// without running any widget a second time.
void Inspector::RedrawOverlay() {
    if (drewLast_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::DrawWindow(Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 620), ImGuiCond_FirstUseEver);
    // Begin returns false while the window is collapsed, which skips the contents; End must be
    // called either way.
    if (ImGui::Begin("Inspector (F1)")) {
        DrawTime();
        if (ImGui::CollapsingHeader("Frame profile")) DrawProfile();
        if (ImGui::CollapsingHeader("Debug drawing")) {
            ImGui::Checkbox("colliders", &drawColliders_);
            ImGui::Checkbox("walkable mesh", &drawNavMesh_);
            ImGui::Checkbox("agents' paths", &drawPaths_);
            ImGui::Checkbox("camera line of sight", &drawSight_);
            // The name is also the checkbox's ImGui id, so drawers need names that differ from one
            // another and from the four labels above.
            for (Drawer& d : drawers_) ImGui::Checkbox(d.name.c_str(), &d.on);
        }
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) DrawTree(scene);
        if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) DrawSelected(scene);
    }
    ImGui::End();
}

void Inspector::ApplyTimeScale(float scale) { session_.engine().Clock().SetTimeScale(scale); }

// scale_ remembers the chosen speed while the clock stands at 0. With scale_ at 0.5, ticking pause
// sets the clock to 0, and unticking it or taking a step sets 0.5 again.
void Inspector::DrawTime() {
    if (ImGui::Checkbox("pause", &paused_)) ApplyTimeScale(paused_ ? 0.0f : scale_);
    ImGui::SameLine();
    ImGui::BeginDisabled(!paused_);
    if (ImGui::Button("step one frame")) {
        ApplyTimeScale(scale_);
        stepping_ = true;  // back to 0 when the next frame is drawn
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140);
    // While paused the slider changes scale_ alone; applying it would set the game running under a
    // ticked pause box.
    if (ImGui::SliderFloat("time scale", &scale_, 0.05f, 4.0f, "%.2f", ImGuiSliderFlags_Logarithmic) && !paused_)
        ApplyTimeScale(scale_);
    ImGui::Text("frame %lld, game time %.2f s, scale now %.2f", static_cast<long long>(session_.engine().Clock().frameCount()),
                session_.engine().Clock().time(), session_.engine().Clock().timeScale());
}

void Inspector::DrawProfile() {
    // Uses the profiler made by SetOpen or, if an observer was already in place, that one. For an
    // observer of another type the cast gives null and the section stays empty.
    const FrameProfiler* p = profiler_ ? profiler_.get() : dynamic_cast<const FrameProfiler*>(session_.engine().Observer());
    if (!p) return;
    ImGui::Text("mean over %lld frames", p->Frames());
    for (int i = 0; i < static_cast<int>(FrameProfiler::Subsystem::Count); ++i) {
        const auto s = static_cast<FrameProfiler::Subsystem>(i);
        const double ms = p->MillisecondsPerFrame(s);
        ImGui::Text("%-11s %6.2f ms", FrameProfiler::SubsystemName(s), ms);
        ImGui::SameLine(170);
        // The bar is full at 16.7 ms and stays so above it: 8.35 ms fills half, 30 ms the whole
        // width.
        ImGui::ProgressBar(static_cast<float>(std::min(ms / 16.7, 1.0)), ImVec2(-1, 0), "");
    }
}

void Inspector::DrawTree(Scene& scene) {
    ImGui::InputTextWithHint("##filter", "filter by name", filter_, sizeof filter_);
    ImGui::BeginChild("tree", ImVec2(0, 200), true);
    // Held in a std::function so that the lambda can call itself. Each row tests its own subtree:
    // with the filter "lamp", Street > Pole > Lamp1 keeps all three rows, while a child of Lamp1
    // that does not match is left out.
    const std::function<void(GameObject&)> node = [&](GameObject& o) {
        if (!SubtreeMatches(o, filter_)) return;
        const bool leaf = o.transform().Children().empty();
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (leaf) flags |= ImGuiTreeNodeFlags_Leaf;
        if (o.Id() == selected_) flags |= ImGuiTreeNodeFlags_Selected;
        // Opens each shown row on every draw while the filter has text, so matches deep in the
        // tree are visible without unfolding by hand.
        if (filter_[0]) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
        // The id comes from the object's index and not its name, so siblings with equal names keep
        // separate open states. The name goes through "%s" because it may itself contain a percent
        // sign.
        const bool opened = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<std::uintptr_t>(o.Id().index)), flags, "%s", o.name().c_str());
        if (!o.activeInHierarchy()) ImGui::PopStyleColor();
        // A click on the arrow folds or unfolds the row without changing the selection.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = o.Id();
        if (opened) {
            for (const Transform* c : o.transform().Children()) node(c->gameObject());
            ImGui::TreePop();
        }
    };
    for (GameObject* root : scene.Roots()) node(*root);
    ImGui::EndChild();
}

void Inspector::DrawSelected(Scene& scene) {
    // The cast gives null if the id finds nothing or finds something other than a game object. The
    // scene test also drops a selection that belongs to a scene other than the one drawn.
    auto* o = dynamic_cast<GameObject*>(Object::Find(selected_));
    if (!o || o->scene() != &scene) {
        ImGui::TextDisabled("pick an object in the tree");
        return;
    }
    ImGui::Text("%s", o->Path().c_str());
    bool active = o->activeSelf();
    if (ImGui::Checkbox("active", &active)) o->SetActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s, layer %d", o->tag().c_str(), o->layer());
    Transform& t = o->transform();
    // Widgets edit these copies, and a setter runs only when its drag reports a change, so an idle
    // panel writes nothing. Passing &p.x for three floats relies on Vec3 holding x, y and z side
    // by side.
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    const auto& components = o->Components();
    for (std::size_t i = 1; i < components.size(); ++i) {
        Component& c = *components[i];
        // Keeps equal labels apart in ImGui's id stack: each component has a "##enabled" box, and
        // two components of one type repeat their field names as well.
        ImGui::PushID(static_cast<int>(i));
        bool enabled = c.IsEnabled();
        if (ImGui::Checkbox("##enabled", &enabled)) c.SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::TreeNodeEx(c.Type().Name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const FieldInfo* f : c.Type().AllFields()) {
                ImGui::PushID(f->name.c_str());
                // In(&c) gives the field's address inside this component, and the type description
                // alone decides which widget is drawn for it.
                DrawField(f->runState ? f->name + " (state)" : f->name, *f->type, f->In(&c), scene, 0);
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

// Draws one value and returns whether it changed. Arrays and records open a tree node and recurse
// into their parts; simple kinds are read with FieldEditor::Get, edited as a copy and written with
// Set. The address must point at storage of exactly this type, since it is untyped and nothing
// here can check it.
bool Inspector::DrawField(const std::string& label, const TypeDesc& type, void* address, Scene& scene, int depth) {
    EditValue value;
    std::string error;
    const char* name = label.c_str();
    bool changed = false;
    if (type.kind == FieldKind::Array || type.kind == FieldKind::Record) {
        const std::size_t n = type.kind == FieldKind::Array ? type.size(address) : type.record->fields.size();
        // Arrays and records at depths 0 to 6 are shown, deeper ones left out. The depth test
        // comes first, so no node is opened that would then miss its TreePop. The name alone is
        // the node's id and the count only its text, so an array growing from 3 to 4 stays
        // unfolded.
        if (depth > 6 || !ImGui::TreeNode(name, "%s (%zu)", name, n)) return false;
        if (type.kind == FieldKind::Array) {
            int size = static_cast<int>(n);
            if (ImGui::InputInt("size", &size) && size >= 0) changed = FieldEditor::Resize(type, address, size, error);
            // Count and element addresses are asked for again on each pass, since the resize above
            // may have changed the count and moved the storage.
            for (std::size_t i = 0; i < type.size(address); ++i) {
                ImGui::PushID(static_cast<int>(i));
                // With |= each element is drawn regardless of earlier results; a short-circuiting
                // || would skip those after the first change.
                changed |= DrawField("[" + std::to_string(i) + "]", *type.element, type.at(address, i), scene, depth + 1);
                ImGui::PopID();
            }
        } else {
            for (const FieldInfo& f : type.record->fields) {
                ImGui::PushID(f.name.c_str());
                changed |= DrawField(f.name, *f.type, f.In(address), scene, depth + 1);
                ImGui::PopID();
            }
        }
        ImGui::TreePop();
        return changed;
    }
    if (type.kind == FieldKind::Asset) {
        const Asset* a = type.getAsset(address);
        ImGui::Text("%s: %s", name, a ? a->Name().c_str() : "(none)");
        return false;
    }
    if (type.kind == FieldKind::Operation) {
        ImGui::TextDisabled("%s: background operation", name);
        return false;
    }
    if (!FieldEditor::Get(type, address, value)) return false;
    EditValue next = value;
    // std::get throws if the variant holds another alternative, so each case relies on Get having
    // stored the C++ type that goes with this kind.
    switch (type.kind) {
        case FieldKind::Bool: changed = ImGui::Checkbox(name, &std::get<bool>(next)); break;
        case FieldKind::Int: changed = ImGui::DragInt(name, &std::get<int>(next)); break;
        case FieldKind::Float: changed = ImGui::DragFloat(name, &std::get<float>(next), 0.01f); break;
        case FieldKind::Vector: changed = ImGui::DragFloat3(name, &std::get<Vec3>(next).x, 0.05f); break;
        case FieldKind::Color: changed = ImGui::ColorEdit4(name, &std::get<Color>(next).r); break;
        case FieldKind::String: {
            char buffer[256];
            // Refilled from the field on each draw. Text being typed lives in ImGui's own edit
            // state until Enter, so a half-typed value does not reach the field.
            std::snprintf(buffer, sizeof buffer, "%s", std::get<std::string>(next).c_str());
            if (ImGui::InputText(name, buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
                next = std::string(buffer);
                changed = true;
            }
            break;
        }
        default: {
            // References by picking: every object that fits, from the scene or the templates.
            const Object* current = Object::Find(std::get<ObjectId>(next));
            if (ImGui::BeginCombo(name, Label(current).c_str())) {
                // Also shown as chosen when the stored id no longer finds an object, since only
                // the looked-up pointer is tested.
                if (ImGui::Selectable("(none)", !current)) {
                    next = ObjectId{};
                    changed = true;
                }
                const TemplateTable& templates = session_.engine().Services().Get<TemplateTable>();
                for (const Object* candidate : FieldEditor::Candidates(type, scene, &templates)) {
                    // Two candidates can have the same label, so the object index serves as the
                    // id.
                    ImGui::PushID(static_cast<int>(candidate->Id().index));
                    if (ImGui::Selectable(Label(candidate).c_str(), candidate == current)) {
                        next = candidate->Id();
                        changed = true;
                    }
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        }
    }
    // Set may refuse the value. The reason then goes to the screen, the caller hears that nothing
    // changed, and the next draw fills the widget from Get again.
    if (changed && !FieldEditor::Set(type, address, next, error)) {
        ShowMessage(label + ": " + error, true);
        return false;
    }
    return changed;
}

// Each kind of debug drawing reduces its shapes to world-space segments and passes them to one
// shared function, which clips, projects and draws them behind ImGui's windows.
void Inspector::DrawDebug(const Scene& scene) {
    bool any = drawColliders_ || drawNavMesh_ || drawPaths_ || drawSight_;
    // Registered drawers count too, so one of them alone is enough to get past the return below.
    for (const Drawer& d : drawers_) any |= d.on;
    ViewSystem* view = session_.view();
    if (!any || !view || !view->GetWindow()) return;
    const gfx::RenderCamera& cam = view->LastCamera();
    const float w = static_cast<float>(view->GetWindow()->Width());
    const float h = static_cast<float>(view->GetWindow()->Height());
    // The height is raised to at least 1, so a window of zero height does not cause a division by
    // zero.
    const gfx::Mat4 viewProj = gfx::Mat4::Perspective(cam.fovY, w / std::max(h, 1.0f), cam.nearPlane, cam.farPlane) *
                               gfx::Mat4::View(cam.position, cam.rotation);
    const gfx::Mat4 toCamera = gfx::Mat4::View(cam.position, cam.rotation);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Captures this call's locals by reference, so a drawer may use it only while being called and
    // must not keep a copy.
    const Line line = [&](const Vec3& a, const Vec3& b, const Color& color) {
        // Clipped at the near plane, so lines that pass behind the camera still draw their front part.
        Vec3 ca = toCamera.TransformPoint(a), cb = toCamera.TransformPoint(b);
        const float nearZ = cam.nearPlane;
        if (ca.z < nearZ && cb.z < nearZ) return;
        Vec3 pa = a, pb = b;
        // The fraction is measured in camera depth and applied to the world points. With the near
        // plane at 0.1 and depths -0.9 and 1.1 it is 1.0 / 2.0, so the segment starts at its
        // midpoint. The return above leaves at most one end in front of the plane to be cut, so
        // the divisor cannot be zero.
        if (ca.z < nearZ) pa = a + (b - a) * ((nearZ - ca.z) / (cb.z - ca.z));
        if (cb.z < nearZ) pb = b + (a - b) * ((nearZ - cb.z) / (ca.z - cb.z));
        const Vec3 sa = viewProj.TransformPoint(pa), sb = viewProj.TransformPoint(pb);
        // Maps -1..1 to pixels, with y turned over because screen rows grow downwards: (0.5, 0.5)
        // in a 1280 by 720 window lands at (960, 180).
        list->AddLine(ImVec2((sa.x * 0.5f + 0.5f) * w, (0.5f - sa.y * 0.5f) * h),
                      ImVec2((sb.x * 0.5f + 0.5f) * w, (0.5f - sb.y * 0.5f) * h), ToImColor(color));
    };
    std::vector<Component*> found;
    if (drawColliders_) {
        const Color solid{0.2f, 1, 0.3f, 1}, trigger{1, 0.8f, 0.1f, 1};
        scene.FindAllOfType(BoxCollider::StaticType(), false, found);
        for (const Component* c : found) {
            const auto& box = static_cast<const BoxCollider&>(*c);
            const Transform& t = box.transform();
            // The three bits of the index choose the side along x, y and z: corner 5, binary 101,
            // is at +x, -y, +z.
            Vec3 corner[8];
            for (int i = 0; i < 8; ++i)
                corner[i] = t.TransformPoint(box.center + Vec3{(i & 1 ? 0.5f : -0.5f) * box.size.x,
                                                               (i & 2 ? 0.5f : -0.5f) * box.size.y,
                                                               (i & 4 ? 0.5f : -0.5f) * box.size.z});
            // Corners one bit apart share an edge, and going only from a clear bit to a set one
            // draws each of the 12 edges once. Corner 5 has just its y bit clear, so it draws a
            // single line, to corner 7.
            for (int i = 0; i < 8; ++i)
                for (int bit : {1, 2, 4})
                    if (!(i & bit)) line(corner[i], corner[i | bit], box.isTrigger ? trigger : solid);
        }
        // A circle of 24 segments around a local axis: axis 0 lies in the YZ plane, 1 in XZ, 2 in
        // XY. The points go through the transform one by one, so the object's rotation and scale
        // shape the ring. Step 0 only stores the start, and step 24 comes back to it.
        const auto ring = [&](const Transform& t, const Vec3& centre, float r, int axis, const Color& color) {
            Vec3 prev;
            for (int i = 0; i <= 24; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
                Vec3 d = axis == 0 ? Vec3{0, std::cos(a), std::sin(a)} : axis == 1 ? Vec3{std::cos(a), 0, std::sin(a)}
                                                                           : Vec3{std::cos(a), std::sin(a), 0};
                const Vec3 p = t.TransformPoint(centre + d * r);
                if (i) line(prev, p, color);
                prev = p;
            }
        };
        // The vector is reused, and the static_cast below needs each entry to be of the type just
        // searched for.
        found.clear();
        scene.FindAllOfType(SphereCollider::StaticType(), false, found);
        for (const Component* c : found) {
            const auto& s = static_cast<const SphereCollider&>(*c);
            for (int axis = 0; axis < 3; ++axis) ring(s.transform(), s.center, s.radius, axis, s.isTrigger ? trigger : solid);
        }
        found.clear();
        scene.FindAllOfType(CapsuleCollider::StaticType(), false, found);
        for (const Component* c : found) {
            const auto& cap = static_cast<const CapsuleCollider&>(*c);
            const int axis = std::clamp(cap.direction, 0, 2);
            // Offset from the centre to each end ring: height 2 and radius 0.5 give 1 - 0.5 = 0.5.
            // A capsule no taller than its diameter gives 0, and both rings fall together.
            Vec3 along;
            (axis == 0 ? along.x : axis == 1 ? along.y : along.z) = std::max(cap.height * 0.5f - cap.radius, 0.0f);
            const Color& color = cap.isTrigger ? trigger : solid;
            ring(cap.transform(), cap.center + along, cap.radius, axis, color);
            ring(cap.transform(), cap.center - along, cap.radius, axis, color);
            line(cap.transform().TransformPoint(cap.center + along), cap.transform().TransformPoint(cap.center - along), color);
        }
    }
    const NavigationSystem* nav = NavigationSystem::Current();
    const NavMesh* mesh = nav ? nav->Mesh() : nullptr;
    if (drawNavMesh_ && mesh && mesh->Detour()) {
        const dtNavMesh& dt = *mesh->Detour();
        const Color edge{0.2f, 0.6f, 1, 0.6f};
        for (int i = 0; i < dt.getMaxTiles(); ++i) {
            const dtMeshTile* tile = dt.getTile(i);
            // The loop covers every slot the mesh could hold, and an unused slot has no header.
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                // The other Detour polygon type is an off-mesh connection, a link between two
                // points with no surface to outline.
                if (poly.getType() != DT_POLYTYPE_GROUND) continue;
                for (int v = 0; v < poly.vertCount; ++v) {
                    // Vertices are stored as a flat run of x, y, z, so vertex 7 starts at float
                    // 21. The modulo joins the last corner to the first, and the 0.05 lifts the
                    // outline off the surface.
                    const float* a = &tile->verts[poly.verts[v] * 3];
                    const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                    line({a[0], a[1] + 0.05f, a[2]}, {b[0], b[1] + 0.05f, b[2]}, edge);
                }
            }
        }
    }
    if (drawPaths_ && mesh) {
        found.clear();
        scene.FindAllOfType(NavMeshAgent::StaticType(), false, found);
        for (const Component* c : found) {
            const auto& agent = static_cast<const NavMeshAgent&>(*c);
            if (!agent.hasPath) continue;
            // Searched anew from where the agent stands on each draw, so the cost grows with the
            // number of agents that have a path.
            const NavPath path = mesh->FindPath(agent.transform().position(), agent.destination);
            for (std::size_t i = 1; i < path.corners.size(); ++i)
                line(path.corners[i - 1] + Vec3{0, 0.2f, 0}, path.corners[i] + Vec3{0, 0.2f, 0}, {1, 0.3f, 1, 1});
        }
    }
    if (drawSight_) {
        // Camera to what it follows: green when clear, red when something stands between.
        found.clear();
        scene.FindAllOfType(FollowCamera::StaticType(), false, found);
        for (const Component* c : found) {
            const auto& follow = static_cast<const FollowCamera&>(*c);
            const Transform* target = follow.target.Get();
            if (!target) continue;
            const Vec3 from = follow.transform().position();
            const Vec3 to = target->position() + Vec3{0, follow.lookAtHeight, 0};
            const Vec3 d = to - from;
            const float length = d.Length();
            if (length < 1e-3f) continue;
            // The ray ends at 95% of the way, so a hit close to the target point does not count:
            // over 10 units the first 9.5 are tested. The length check above keeps the division by
            // length valid.
            const bool blocked = Physics::Raycast(from, d / length, length * 0.95f, nullptr, kAllLayers, false);
            line(from, to, blocked ? Color{1, 0.2f, 0.2f, 1} : Color{0.3f, 1, 0.3f, 1});
        }
    }
    // A drawer without a function is skipped, as calling an empty std::function throws.
    for (const Drawer& d : drawers_)
        if (d.on && d.draw) d.draw(scene, line);
}

}  // namespace ms
