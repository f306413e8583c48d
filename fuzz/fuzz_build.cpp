// Feeds each input to the scene manager as the build list (build.json) of a data folder whose scenes
// are the scene tests' own, and loads the first scene it names. Errors are expected; crashes and
// sanitizer reports are not.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/UiTypes.h"
#include "platform/audio/AudioTypes.h"
#include "scene/SceneTestTypes.h"

namespace {

namespace fs = std::filesystem;

const std::string kSceneData = MECHSHIFT_TEST_DIR "/scene/data";

std::string& DataDir() {
    static std::string dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ms::Log::SetStderr(false);
    ms::scenetest::RegisterTypes();
    ms::RegisterUiTypes();
    ms::RegisterAudioTypes();
    // A data folder of its own, so that build.json can be rewritten; the scenes are the tests' own.
    DataDir() = (fs::temp_directory_path() / ("fuzz_build_" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(DataDir(), ec);
    fs::create_directories(DataDir());
    fs::create_directory_symlink(fs::path(kSceneData) / "scenes", fs::path(DataDir()) / "scenes");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(DataDir() + "/build.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ms::Engine engine{1};
    std::string error;
    // The assets and templates the test scenes use, in this input's engine.
    ms::Templates::Clear();
    ms::Assets::Clear();
    if (!ms::AssetLibrary::LoadAll(kSceneData, error) || !ms::TemplateLibrary::LoadAll(kSceneData, error)) __builtin_trap();
    ms::SceneManager manager{engine, DataDir()};
    for (int i = 0; i < manager.SceneCount(); ++i) (void)manager.SceneNameAt(i);
    if (manager.LoadScene(0)) {
        for (int i = 0; i < 2; ++i) engine.Frame(1.0 / 20.0);
    } else if (ms::SceneManager::LastError().find('\n') != std::string::npos) {
        __builtin_trap();
    }
    ms::Templates::Clear();
    ms::Assets::Clear();
    ms::Log::ClearCapture();
    return 0;
}
