/*
 * Takes a scene from file text to a checked blueprint, and from a blueprint to a Scene. Prepare
 * reads the file and passes the text to PrepareText, which parses it, reads it into a blueprint
 * and runs the reference checker over the result. Build is a separate call that makes the objects.
 * In both steps a DataError thrown deeper down is caught and becomes the error text with a null
 * result, so callers test the pointer.
 */
#include "platform/scene/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/scene/BlueprintBuilder.h"
#include "platform/scene/BlueprintReader.h"
#include "platform/scene/DataError.h"
#include "platform/core/DataFile.h"
#include "platform/scene/ReferenceChecker.h"

namespace ms {
namespace {

// Relaxed order is enough, because no other data is published through this value.
void SetProgress(std::atomic<float>* progress, float value) {
    if (progress) progress->store(value, std::memory_order_relaxed);
}

}  // namespace

TemplateLookup SceneLoader::LoadedIn(Engine& engine) {
    // The lookup holds pointers to the tables, not to the engine, so using it later needs no
    // service access. The tables must outlive it, and a table whose content is swapped in place is
    // seen with its new content.
    const TemplateTable* templates = &engine.Services().Get<TemplateTable>();
    return TemplateLookup{[templates](std::string_view name) { return templates->Find(name) != nullptr; },
                          [templates](std::string_view name) -> const GameObject* {
                              const Template* t = templates->Find(name);
                              return t ? &t->root() : nullptr;
                          },
                          &engine.Services().Get<AssetTable>()};
}

std::unique_ptr<SceneBlueprint> SceneLoader::Prepare(const std::string& file, const std::string& sceneName,
                                                     std::string& error, std::atomic<float>* progress,
                                                     const TemplateLookup* templates) {
    SetProgress(progress, 0.0f);
    std::string text;
    if (!DataFile::ReadText(file, text, error)) return nullptr;
    return PrepareText(text, file, sceneName, error, progress, templates);
}

std::unique_ptr<SceneBlueprint> SceneLoader::PrepareText(std::string_view text, const std::string& file,
                                                         const std::string& sceneName, std::string& error,
                                                         std::atomic<float>* progress,
                                                         const TemplateLookup* templates) {
    // The current engine is asked only when no lookup was given, so a loading thread that brings
    // its own never touches it. `current` is a named local because `lookup` may refer to it until
    // the function returns.
    const TemplateLookup current = templates ? TemplateLookup{} : LoadedIn(Engine::Current());
    const TemplateLookup& lookup = templates ? *templates : current;
    SetProgress(progress, 0.05f);
    nlohmann::json doc;
    if (!DataFile::Parse(text, file, doc, error)) return nullptr;
    SetProgress(progress, 0.3f);
    try {
        auto blueprint = std::make_unique<SceneBlueprint>();
        blueprint->name = sceneName;
        blueprint->file = file;
        BlueprintReader reader(file, false, lookup);
        // Reading the objects moves progress from 0.3 to 0.75; the reference check then takes it
        // to 0.9, where preparing ends.
        blueprint->objects = reader.ReadScene(doc, progress, 0.3f, 0.75f);
        blueprint->objectCount = reader.objectCount();
        doc = nullptr;  // the document can be large; free it before checking
        ReferenceChecker(file, false, lookup).CheckScene(blueprint->objects);
        SetProgress(progress, 0.9f);
        // The blueprint leaves only after the checker has passed; on an error the partly filled
        // one is destroyed during unwinding.
        return blueprint;
    } catch (const DataError& e) {
        error = e.what();
    }
    return nullptr;
}

std::unique_ptr<Scene> SceneLoader::Build(const SceneBlueprint& blueprint, int buildIndex, std::string& error,
                                          const TemplateLookup* templates) {
    const TemplateLookup current = templates ? TemplateLookup{} : LoadedIn(Engine::Current());
    const TemplateLookup& lookup = templates ? *templates : current;
    auto scene = std::make_unique<Scene>(blueprint.name, buildIndex);
    // Build mode has to begin before the first object is added, so that none wakes while the scene
    // is incomplete.
    scene->BeginBuild();
    try {
        // The builder gets the lookup but no file name, which is why the handler below puts the
        // file in front of the message. If it throws, the partly built scene is destroyed on
        // return.
        BlueprintBuilder(lookup).BuildScene(blueprint.objects, *scene);
        return scene;
    } catch (const DataError& e) {
        // Only reachable when templates changed after checking; nothing of the scene ever woke.
        error = blueprint.file + ": " + e.what();
    }
    return nullptr;
}

}  // namespace ms
