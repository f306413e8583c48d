/*
 * Passes input changes to one recorder, and turns scene objects into text paths and back.
 * Recording is on while a recorder is set and no Paused object lives. PathOf and FindPath must
 * keep to the same sibling order and the same '#' rule, because a path written by one is resolved
 * by the other, walking down from the scene's roots.
 */
#include "platform/core/InputTape.h"

#include <charconv>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace ms {
namespace {

InputRecorder* g_recorder = nullptr;
// A count rather than a flag, so that the end of an inner Paused does not resume recording while
// an outer one still lives.
int g_paused = 0;
int g_depth = 0;

// Children of `parent`, or the scene's roots.
std::vector<GameObject*> Siblings(const Scene& scene, const Transform* parent) {
    std::vector<GameObject*> out;
    if (!parent) return scene.Roots();
    for (int i = 0; i < parent->childCount(); ++i) out.push_back(&parent->GetChild(i)->gameObject());
    return out;
}

}  // namespace

void InputTape::SetRecorder(InputRecorder* recorder) { g_recorder = recorder; }
InputRecorder* InputTape::Recorder() { return g_recorder; }
bool InputTape::Recording() { return g_recorder && g_paused == 0; }

void InputTape::Record(const InputEvent& event) {
    if (Recording()) g_recorder->Record(event);
}

InputTape::Paused::Paused() { ++g_paused; }
InputTape::Paused::~Paused() { --g_paused; }

// The depth is read before it is raised: the first Nested sees 0 and is outermost, one made inside
// it sees 1 and is not.
InputTape::Nested::Nested() : outermost_(g_depth == 0) { ++g_depth; }
InputTape::Nested::~Nested() { --g_depth; }

std::string InputTape::PathOf(const GameObject& object) {
    const Transform* parent = object.transform().parent();
    std::string head = parent ? PathOf(parent->gameObject()) : std::string();
    int same = 0;
    if (const Scene* scene = object.scene()) {
        for (const GameObject* s : Siblings(*scene, parent)) {
            if (s == &object) break;
            if (s->name() == object.name()) ++same;
        }
    }
    head += "/" + object.name();
    // A name with a '#' of its own always carries its number, so it reads back whole.
    if (same > 0 || object.name().find('#') != std::string::npos) head += "#" + std::to_string(same);
    return head;
}

GameObject* InputTape::FindPath(std::string_view path) {
    if (!Engine::HasCurrent()) return nullptr;
    const Scene* scene = Engine::Current().ActiveScene();
    if (!scene || path.empty() || path.front() != '/') return nullptr;
    GameObject* at = nullptr;
    std::size_t pos = 1;
    while (pos <= path.size()) {
        // On the last segment find gives npos, which min turns into the path's size; pos then
        // lands one past the size and ends the loop.
        const std::size_t end = std::min(path.find('/', pos), path.size());
        std::string_view segment = path.substr(pos, end - pos);
        int index = 0;
        // The last '#' is the split, so "A#1#0" means the first object named "A#1". A suffix that
        // is not wholly a number, as in "A#b", stays part of the name with index 0.
        if (const std::size_t hash = segment.rfind('#'); hash != std::string_view::npos) {
            const char* first = segment.data() + hash + 1;
            const char* last = segment.data() + segment.size();
            auto [ptr, ec] = std::from_chars(first, last, index);
            if (ec == std::errc() && ptr == last && index >= 0 && first != last) segment = segment.substr(0, hash);
            else index = 0;
        }
        GameObject* found = nullptr;
        for (GameObject* s : Siblings(*scene, at ? &at->transform() : nullptr)) {
            if (s->name() != segment) continue;
            // Counts down on name matches only: for "#1" the first match lowers index to 0 and the
            // second is taken.
            if (index-- == 0) {
                found = s;
                break;
            }
        }
        if (!found) return nullptr;
        at = found;
        pos = end + 1;
    }
    return at;
}

}  // namespace ms
