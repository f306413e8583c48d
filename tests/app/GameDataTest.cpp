#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameSession.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

// Loads everything under data/ the way the program does, with every type the program registers, so
// that broken game data fails here first.
TEST(GameData, EveryTemplateAndSceneLoads) {
    std::string tmp = (std::filesystem::temp_directory_path() / "mechshift-gamedata-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmp.data()), nullptr);
    {
        SessionConfig config;
        config.dataDir = tmp;
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        GameSession session(config);
        std::string error;
        ASSERT_TRUE(session.Start(nullptr, error)) << error;  // assets, templates and build index 0
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(config.gameData) / "scenes", ec)) {
            if (f.path().extension() != ".json") continue;
            SCOPED_TRACE(f.path().string());
            EXPECT_TRUE(session.LoadScene(f.path().stem().string(), error)) << error;
            for (int i = 0; i < 3; ++i) session.Frame(1.0 / 60.0);
        }
    }
    std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace ms
