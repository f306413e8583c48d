/*
 * Starts a headless session on a copy of the game data without its menu scene, pauses the level
 * and asks for the menu. The load must fail with one log line, leaving the level active and the
 * pause dialog up; tapping restart must then still bring in a new scene. Working on a copy lets
 * the test delete a scene without touching the shared data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "app/GameSession.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// A way out of a level whose scene cannot be loaded (a game data folder that lost its menu) is
// reported, and the dialog it was pressed on stays up and usable: restart still works.
TEST(SceneNavigation, AFailedMenuLoadLeavesThePauseDialogUsable) {
    Log::SetStderr(false);
    test::TempDir store, data;
    fs::copy(MECHSHIFT_TEST_DATA_DIR, data.Path(), fs::copy_options::recursive);
    fs::remove(data / "scenes/MainMenu.json");
    SessionConfig config;
    config.dataDir = store.Path();
    config.gameData = data.Path();
    config.lockstepLoadFrames = kHeadlessLoadFrames;
    GameSession session(config);
    session.services().prefs.WriteInt("Story", 1);
    const std::string gameplay = "GamePlay";
    std::string error;
    ASSERT_TRUE(session.Start(&gameplay, error)) << error;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) session.Frame(1.0 / 60.0);
    };
    frames(120);
    UIManager& ui = *UIManager::instance;
    ui.Pause();

    // Taken before the menu request, so that only lines logged from here on are counted.
    const std::size_t cursor = Log::LineCount();
    ui.Menu();
    frames(5);
    EXPECT_EQ(Log::CountSince(cursor, "UIManager: loading scene \"MainMenu\" failed; staying in this scene"), 1u);
    EXPECT_EQ(session.scenes().ActiveSceneName(), "GamePlay");
    EXPECT_FALSE(ui.LoadingDialouge->activeSelf());
    EXPECT_TRUE(ui.PauseDialouge->activeSelf());

    GameObject* restartObject = session.engine().ActiveScene()->FindByPath("/HUD/PauseDialouge/Box/RestartButton");
    ASSERT_NE(restartObject, nullptr);
    Button* restart = restartObject->GetComponent<Button>();
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(restart->CanRespond());
    restart->Tap();
    // The scene name is GamePlay before and after a restart, so a changed UIManager instance is
    // the sign that the scene was replaced. The loop gives up after 120 frames, and ui serves only
    // as an address here.
    for (int i = 0; i < 120 && session.engine().ActiveScene() && UIManager::instance.Get() == &ui; ++i) frames(1);
    EXPECT_NE(UIManager::instance.Get(), &ui) << "the restart load never replaced the scene";
    EXPECT_EQ(session.scenes().ActiveSceneName(), "GamePlay");
}

}  // namespace
}  // namespace ms
