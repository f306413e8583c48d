// Feeds each input to the scene loader twice: as a scene file (read, checked, built, woken and run for
// a few frames) and as a template next to the scene tests' templates (then placed in a scene). Errors
// are expected; crashes and sanitizer reports are not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/core/DataFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/UiTypes.h"
#include "scene/SceneTestTypes.h"

namespace {

const std::string kDataDir = MECHSHIFT_TEST_DIR "/scene/data";

std::vector<ms::TemplateSource>& FixedTemplates() {
    static std::vector<ms::TemplateSource> sources;
    return sources;
}

[[noreturn]] void SetupFailed(const std::string& error) {
    ms::Log::SetStderr(true);
    ms::Log::Write("fuzz_scene: setup failed: " + error);
    std::abort();
}

// The engine that holds the loaded assets and templates for the whole run.
ms::Engine& Holder() {
    static ms::Engine holder{1};
    return holder;
}

// Builds the blueprint into a scene, makes it active and runs a few frames so that Awake, Start,
// Update and the sequences of what was built all run.
void BuildAndRun(const ms::SceneBlueprint& blueprint) {
    const ms::TemplateLookup templates = ms::SceneLoader::LoadedIn(Holder());
    ms::Engine engine{1};
    ms::SceneManager manager{engine, kDataDir};
    std::string error;
    std::unique_ptr<ms::Scene> scene = ms::SceneLoader::Build(blueprint, 0, error, &templates);
    if (!scene) return;
    engine.SetScene(std::move(scene));
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 20.0);
}

void AsScene(std::string_view text) {
    ms::Templates::Clear();
    std::string error;
    if (!ms::TemplateLibrary::LoadSources(FixedTemplates(), error)) SetupFailed(error);
    auto blueprint = ms::SceneLoader::PrepareText(text, "fuzz.json", "Fuzz", error);
    if (blueprint) BuildAndRun(*blueprint);
}

void AsTemplate(std::string_view text) {
    ms::Templates::Clear();
    std::vector<ms::TemplateSource> sources = FixedTemplates();
    sources.push_back({"Fuzz", "templates/Fuzz.json", std::string(text)});
    std::string error;
    if (!ms::TemplateLibrary::LoadSources(sources, error)) return;
    const std::string scene = R"({"objects": [{"template": "Fuzz", "name": "A"}, {"template": "Fuzz"}]})";
    auto blueprint = ms::SceneLoader::PrepareText(scene, "uses-fuzz.json", "UsesFuzz", error);
    if (!blueprint) SetupFailed("a loaded template cannot be placed: " + error);
    BuildAndRun(*blueprint);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ms::Log::SetStderr(false);
    // Loaded assets and templates belong to an engine: this one holds them for the whole run; each
    // input's scene runs in an engine of its own on top of it.
    Holder();
    ms::scenetest::RegisterTypes();
    ms::RegisterUiTypes();
    ms::RegisterAudioTypes();
    std::string error;
    if (!ms::AssetLibrary::LoadAll(kDataDir, error)) SetupFailed(error);
    for (const char* name : {"Blast", "Enemy", "Squad"}) {
        ms::TemplateSource s{name, kDataDir + "/templates/" + name + ".json", {}};
        if (!ms::DataFile::ReadText(s.file, s.text, error)) SetupFailed(error);
        FixedTemplates().push_back(std::move(s));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ms::scenetest::Journal().clear();
    AsScene(text);
    AsTemplate(text);
    ms::Templates::Clear();
    ms::Log::ClearCapture();
    return 0;
}
