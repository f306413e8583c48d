#include <gtest/gtest.h>

#include <filesystem>

#include "SceneTestTypes.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

// The component types the game's data may name.
void RegisterTypesForGameData() {
    RegisterCoreTypes();
    scenetest::RegisterTypes();
    // GAME TYPES: call the game's RegisterGameTypes() here once the game provides it.
}

// Loads everything under data/ the way the program does, so broken game data fails here first.
TEST(GameData, EveryTemplateAndSceneLoads) {
    RegisterTypesForGameData();
    Templates::Clear();
    Assets::Clear();
    const std::string dir = MECHSHIFT_TEST_DATA_DIR;
    std::string error;
    ASSERT_TRUE(AssetLibrary::LoadAll(dir, error)) << error;
    ASSERT_TRUE(TemplateLibrary::LoadAll(dir, error)) << error;

    Engine engine{1};
    SceneManager manager(engine, dir);
    EXPECT_GT(manager.SceneCount(), 0) << "build.json lists no scenes";
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(dir) / "scenes", ec)) {
        if (f.path().extension() != ".json") continue;
        SCOPED_TRACE(f.path().string());
        EXPECT_TRUE(manager.LoadScene(f.path().stem().string())) << SceneManager::LastError();
        engine.Frame(1.0 / 60.0);
    }
    Templates::Clear();
    Assets::Clear();
}

}  // namespace
}  // namespace ms
