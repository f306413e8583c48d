/*
 * Swaps edited game data into a running engine and carries template edits over to objects already
 * in the scene. Reload sorts a file by its folder and hands it to one of three handlers; the
 * template and animator handlers finish loading before they touch live data. The template handler
 * pairs old and new template objects by place, merges changed fields into live copies, re-points
 * template references and only then swaps the tables. Both template sets have to stay alive until
 * that merge ends, because the pairs hold raw pointers into each.
 */
#include "platform/scene/DataReload.h"

#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldEditor.h"
#include "platform/core/Log.h"
#include "platform/core/ReferenceMap.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/scene/AnimatorControllerAsset.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// Puts the index in the high 32 bits and the generation in the low ones, so index 2 with
// generation 5 gives 2 * 2^32 + 5. Including the generation keeps a reused index from matching an
// older id.
std::uint64_t Key(ObjectId id) { return (std::uint64_t{id.index} << 32) | id.generation; }

// Borrowed pointers into the old and new template trees; an entry is usable only while both tables
// are alive. Entries are keyed by the old object's id, which is what a live copy's origin() is
// compared with.
struct Counterpart {
    const GameObject* before = nullptr;  // in the old template
    const GameObject* after = nullptr;   // the same place in the new one
    const GameObject* afterRoot = nullptr;
    const GameObject* beforeRoot = nullptr;
};
using Counterparts = std::unordered_map<std::uint64_t, Counterpart>;

// Pairs the objects of an old and a new template by place: same child index and name.
void Match(const GameObject& before, const GameObject& after, const GameObject& beforeRoot,
           const GameObject& afterRoot, Counterparts& out) {
    out[Key(before.Id())] = {&before, &after, &afterRoot, &beforeRoot};
    const auto& bc = before.transform().Children();
    const auto& ac = after.transform().Children();
    // A child whose name differs at its index is left out together with everything below it. With
    // old children A, B and new children A, X, B, only A is paired: B meets X at index 1, so live
    // copies of B are not updated.
    for (std::size_t i = 0; i < bc.size() && i < ac.size(); ++i)
        if (bc[i]->gameObject().name() == ac[i]->gameObject().name())
            Match(bc[i]->gameObject(), ac[i]->gameObject(), beforeRoot, afterRoot, out);
}

// The live copy's objects and components paired with the new template's, for re-pointing references
// that lead inside the template at the copy's own.
void PairCopy(const GameObject& after, const GameObject& live, const Counterparts& parts,
              std::vector<std::pair<ObjectId, ObjectId>>& pairs) {
    // Pairs run from the new template's id to the live id, the direction needed to turn a freshly
    // copied template reference into one inside the live copy.
    pairs.emplace_back(after.Id(), live.Id());
    const auto& ac = after.Components();
    const auto& lc = live.Components();
    // Components pair up by index, and only when both share the very same type descriptor, so one
    // that moved to another index gets no pair.
    for (std::size_t i = 0; i < ac.size() && i < lc.size(); ++i)
        if (&ac[i]->Type() == &lc[i]->Type()) pairs.emplace_back(ac[i]->Id(), lc[i]->Id());
    for (const Transform* child : live.transform().Children()) {
        // The origin, not the name or index, says which template object a live child came from.
        // Children without a pair, such as those not made from a template, are skipped with their
        // subtree.
        auto it = parts.find(Key(child->gameObject().origin()));
        if (it == parts.end()) continue;
        // Go down only when the child's new counterpart sits directly under `after`. This keeps
        // out a copy of another template's root that was merely attached here, since a template
        // root has no parent.
        const Transform* parent = it->second.after->transform().parent();
        if (parent && &parent->gameObject() == &after) PairCopy(*it->second.after, child->gameObject(), parts, pairs);
    }
}

// Template fields, wherever they are (run state too), re-pointed from old template roots at new ones.
void RepointTemplates(const TypeDesc& type, void* value, const std::unordered_map<std::uint64_t, ObjectId>& roots) {
    // Arrays and records are walked recursively, so a template reference is found at any depth,
    // such as in a record inside an array. Other kinds are left untouched.
    switch (type.kind) {
        case FieldKind::Template: {
            auto* ref = static_cast<RefBase*>(value);
            // `roots` maps old root ids to new ones; a reference whose id has no entry keeps the
            // id it has.
            if (auto it = roots.find(Key(ref->Id())); it != roots.end()) ref->SetId(it->second);
            return;
        }
        case FieldKind::Array: {
            const std::size_t n = type.size(value);
            for (std::size_t i = 0; i < n; ++i) RepointTemplates(*type.element, type.at(value, i), roots);
            return;
        }
        case FieldKind::Record:
            for (const FieldInfo& f : type.record->fields) RepointTemplates(*f.type, f.In(value), roots);
            return;
        default: return;
    }
}

// The message is logged before it is moved into the outcome, because its content can't be relied
// on after the move.
DataReload::Outcome Failed(std::string message) {
    Log::Write(message);
    return {false, std::move(message), 0};
}

DataReload::Outcome Done(std::string message, int updated = 0) {
    Log::Write(message);
    return {true, std::move(message), updated};
}

}  // namespace

// `scenes` may be null; ReloadScene then only checks files and never loads one.
DataReload::DataReload(Engine& engine, SceneManager* scenes, std::string dataDir)
    : engine_(engine), scenes_(scenes), dataDir_(std::move(dataDir)) {}

DataReload::Kind DataReload::KindOf(const std::string& file) const {
    const fs::path path(file);
    if (path.extension() != ".json") return Kind::Other;
    // Both paths are made canonical so that relative parts and symbolic links don't hide a match.
    // The error_code overload returns an empty path on failure instead of throwing, and a file
    // path that fails this way ends up as Other. Only files directly in a folder match; one in a
    // subfolder is Other too.
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(path, ec).parent_path();
    const fs::path data = fs::weakly_canonical(dataDir_, ec);
    if (folder == data / "templates") return Kind::Template;
    if (folder == data / "scenes") return Kind::Scene;
    if (folder == data / "animators") return Kind::Animator;
    return Kind::Other;
}

DataReload::Outcome DataReload::Reload(const std::string& file) {
    switch (KindOf(file)) {
        case Kind::Template: return ReloadTemplates();
        case Kind::Scene: return ReloadScene(file);
        case Kind::Animator: return ReloadAnimator(file);
        case Kind::Other: break;
    }
    // A file of no known kind counts as success with an empty message, and nothing is logged.
    return {true, "", 0};
}

DataReload::Outcome DataReload::ReloadTemplates() {
    std::vector<TemplateSource> sources;
    std::string error;
    TemplateTable fresh;
    // Everything is read and built into locals, and building starts only if reading succeeded, so
    // a failure at either step leaves the live table untouched.
    if (!TemplateLibrary::ReadSources(dataDir_, sources, error) || !TemplateLibrary::BuildSources(sources, fresh, error))
        return Failed("reload refused, the old templates stay: " + error);

    TemplateTable& live = engine_.Services().Get<TemplateTable>();
    Counterparts parts;
    std::unordered_map<std::uint64_t, ObjectId> roots;
    // Templates are matched by name. One that is new has no live copies to update, and an old one
    // missing from the new set gets no pairs, so its live copies keep their fields.
    for (const Template* after : fresh.All()) {
        const Template* before = live.Find(after->name());
        if (!before) continue;
        roots.emplace(Key(before->root().Id()), after->root().Id());
        Match(before->root(), after->root(), before->root(), after->root(), parts);
    }

    int updated = 0;
    // Without an active scene there is nothing to merge, and only the tables are swapped.
    if (Scene* scene = engine_.ActiveScene()) {
        // Live copies: each object copied from an old template object gets the fields that changed
        // in the template and still hold the old template's value.
        std::unordered_map<const GameObject*, ReferenceMap> copyMaps;
        for (const auto& owned : scene->Objects()) {
            GameObject& object = *owned;
            auto it = parts.find(Key(object.origin()));
            if (it == parts.end()) continue;
            const Counterpart& part = it->second;
            // The top of this copy: the highest ancestor still copied from the same template.
            const GameObject* liveRoot = &object;
            for (const GameObject* up = &object; up;) {
                const Transform* parent = up->transform().parent();
                if (!parent) break;
                auto p = parts.find(Key(parent->gameObject().origin()));
                if (p == parts.end() || p->second.beforeRoot != part.beforeRoot) break;
                up = &parent->gameObject();
                liveRoot = up;
            }
            const GameObject* afterTop = parts.at(Key(liveRoot->origin())).after;
            auto map = copyMaps.find(liveRoot);
            if (map == copyMaps.end()) {
                std::vector<std::pair<ObjectId, ObjectId>> pairs;
                PairCopy(*afterTop, *liveRoot, parts, pairs);
                map = copyMaps.emplace(liveRoot, ReferenceMap(pairs)).first;
            }
            const auto& lc = object.Components();
            const auto& bc = part.before->Components();
            const auto& ac = part.after->Components();
            // Starts at 1 because component 0 is the Transform: a live object keeps its own
            // placement even when the template's changed.
            for (std::size_t i = 1; i < lc.size() && i < bc.size() && i < ac.size(); ++i) {
                Component& c = *lc[i];
                // The live, old and new component at this index must be of one type, or the field
                // offsets used below would be applied to the wrong object.
                if (&c.Type() != &bc[i]->Type() || &c.Type() != &ac[i]->Type()) continue;
                for (const FieldInfo* f : c.Type().AllFields()) {
                    // Run state belongs to the running game, so the merge leaves it alone. The
                    // template re-pointing pass further down does visit it.
                    if (f->runState || f->type->kind == FieldKind::Operation) continue;
                    void* now = f->In(&c);
                    void* was = f->In(bc[i].get());
                    void* becomes = f->In(ac[i].get());
                    // A three-way merge: skip what the template didn't change, then skip what no
                    // longer holds the old template value. If speed goes from 5 to 8 in the
                    // template, a live 5 becomes 8 and a live 6 stays 6. A live value that happens
                    // to equal the old one counts as untouched.
                    if (FieldEditor::Equal(*f->type, was, becomes, part.beforeRoot, part.afterRoot)) continue;
                    if (!FieldEditor::Equal(*f->type, now, was, liveRoot, part.beforeRoot)) continue;
                    f->type->copy(now, becomes);
                    // Has to follow the copy, which may have brought in references to the new
                    // template's own objects.
                    map->second.Apply(*f->type, now);
                    // Counts fields, not objects: three copies that each take two changed fields
                    // add 6.
                    ++updated;
                }
            }
            // Records the new template object as the source, so the next reload can pair this
            // object again once the new set has become the old one.
            object.SetOrigin(part.after->Id());
        }
        // Covers every object of the scene, copied from a template or not, since any component may
        // hold a template field. It runs before the old set is dropped, so references to replaced
        // roots don't outlive them.
        for (const auto& owned : scene->Objects())
            for (const auto& c : owned->Components())
                for (const FieldInfo* f : c->Type().AllFields()) RepointTemplates(*f->type, f->In(c.get()), roots);
    }
    // The old set goes; copies made from now on come from the new one.
    std::swap(live, fresh);
    // After the swap `fresh` holds the old templates, which are destroyed when this function
    // returns; nothing may keep a pointer into them.
    return Done("reloaded " + std::to_string(sources.size()) + " templates; " + std::to_string(updated) +
                    " live fields updated",
                updated);
}

DataReload::Outcome DataReload::ReloadAnimator(const std::string& file) {
    std::string error;
    std::unique_ptr<AnimatorController> controller = AnimatorController::Load(file, &error);
    if (!controller) return Failed("reload refused, the old animator stays: " + error);
    // The asset name is the file name without folder and extension, so animators/door.json reloads
    // the asset "door".
    const std::string name = fs::path(file).stem().string();
    AssetTable& assets = engine_.Services().Get<AssetTable>();
    // A known asset keeps its object and only gets new content, so pointers to the asset held
    // elsewhere stay valid. A name not seen before is added as a new asset.
    if (const Asset* found = assets.Find(AssetKind::AnimatorController, name)) {
        // Assets are handed out const; the table owns them and a reload is the one writer.
        const_cast<AnimatorControllerAsset*>(static_cast<const AnimatorControllerAsset*>(found))->Replace(std::move(controller));
    } else {
        assets.Add(std::make_unique<AnimatorControllerAsset>(name, std::move(controller)));
    }
    return Done("reloaded animator " + name);
}

DataReload::Outcome DataReload::ReloadScene(const std::string& file) {
    const std::string name = fs::path(file).stem().string();
    // The scene manager is given the name, not the path, so the file's stem must be the scene's
    // name. With no manager, or another scene active, control falls through to the check below.
    if (scenes_ && scenes_->ActiveSceneName() == name) {
        // The scene manager logs its own refusal.
        if (!scenes_->LoadScene(name)) return {false, "reload refused, the scene goes on: " + scenes_->LastLoadError(), 0};
        return Done("reloaded scene " + name);
    }
    std::string error;
    const TemplateLookup templates = SceneLoader::LoadedIn(engine_);
    // The blueprint that comes back is dropped at once; only whether it could be made matters
    // here. No progress is asked for, and the lookup is a local that outlives the call.
    if (!SceneLoader::Prepare(file, name, error, nullptr, &templates))
        return Failed("scene " + name + " has an error: " + error);
    return Done("checked scene " + name + " (not the one running)");
}

}  // namespace ms
