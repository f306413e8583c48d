#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/GameSession.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

constexpr double kDt = 1.0 / 60.0;

// Reads the loading bar after the frame's updates, with the game time it was read at, until its
// scene goes.
class BarWatch : public EngineSystem {
public:
    void UpdateUi() override {
        if (const Image* bar = slider.Get()) {
            fills.push_back(bar->fillAmount());
            times.push_back(Time::time());
        }
    }
    Ref<Image> slider;
    std::vector<float> fills;
    std::vector<double> times;
};

TEST(LoadingBar, FollowsTheLoadFrameByFrameWhileTimeStandsStill) {
    Log::SetStderr(false);
    test::TempDir dir;
    SessionConfig config;
    config.dataDir = dir / "data";
    config.gameData = MECHSHIFT_TEST_DATA_DIR;
    GameSession session(config);
    session.services().prefs.WriteInt("Story", 1);
    const std::string scene = "GamePlay";
    std::string error;
    ASSERT_TRUE(session.Start(&scene, error)) << error;
    const std::size_t events = session.services().analytics.EventCount();
    for (int f = 0; f < 1200 && session.services().analytics.CountSince(events, "Level 0 Start") == 0; ++f) {
        session.Frame(kDt);
    }
    ASSERT_EQ(session.services().analytics.CountSince(events, "Level 0 Start"), 1u);

    UIManager& ui = *UIManager::instance;
    ui.LoseDelay();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    BarWatch watch;
    watch.slider = ui.LoadingSlider;
    session.engine().AddSystem(&watch);
    GameObject* restart = session.engine().ActiveScene()->FindByPath("/HUD/LoseDialouge/Box/RestartButton");
    ASSERT_NE(restart, nullptr);
    restart->GetComponent<Button>()->Tap();
    EXPECT_TRUE(ui.LoadingDialouge->activeInHierarchy());
    const double frozenAt = Time::time();
    // The bar as the load starts: on a busy machine the loading thread can be nearly done before the
    // next frame reads the bar, so the advance is measured from here.
    watch.fills.push_back(watch.slider->fillAmount());
    watch.times.push_back(frozenAt);

    // The load is real work on another thread, so it takes a number of frames that depends on the
    // machine; at time scale 0 those frames are cheap.
    for (int f = 0; f < 2000000 && watch.slider.Get(); ++f) session.Frame(kDt);
    session.engine().RemoveSystem(&watch);
    ASSERT_EQ(watch.slider.Get(), nullptr) << "the new scene never replaced the old one";

    ASSERT_GE(watch.fills.size(), 2u);
    EXPECT_TRUE(std::is_sorted(watch.fills.begin(), watch.fills.end()));
    EXPECT_GE(watch.fills.front(), 0.0f);
    EXPECT_LE(watch.fills.back(), 1.0f);
    EXPECT_FLOAT_EQ(watch.fills.back(), 1.0f) << "the old scene went before its bar was seen full";
    EXPECT_GT(watch.fills.back(), watch.fills.front()) << "the bar did not advance during the load";
    for (const double t : watch.times) EXPECT_EQ(t, frozenAt);
    EXPECT_EQ(session.scenes().ActiveSceneName(), "GamePlay");
    EXPECT_EQ(Time::timeScale(), 1.0f);  // the new scene's controller starts time again
}

}  // namespace
}  // namespace ms
