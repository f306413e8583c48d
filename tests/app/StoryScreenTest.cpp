#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "app/GameSession.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/view/HudLayout.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

constexpr float kWidth = 1280, kHeight = 720;

bool Under(const Component& c, const GameObject& root) {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (&t->gameObject() == &root) return true;
    }
    return false;
}

// What the story box puts on screen: how many quads, and whether one covers the whole screen.
struct Cover {
    int quads = 0;
    bool fullScreen = false;
};

Cover StoryBoxCover(const Scene& scene, const GameObject& storyBox) {
    Cover out;
    for (const HudQuad& q : HudLayout::Build(scene, kWidth, kHeight, false).quads) {
        if (!q.source || !Under(*q.source, storyBox)) continue;
        ++out.quads;
        if (q.rect.x <= 0 && q.rect.y <= 0 && q.rect.x + q.rect.w >= kWidth && q.rect.y + q.rect.h >= kHeight) {
            out.fullScreen = true;
        }
    }
    return out;
}

// The first level start of a new installation: the story box veils the game while it is read, and
// once the objective is confirmed nothing of it stays over the level.
TEST(StoryScreen, NothingOfTheStoryBoxCoversTheGameOnceTheObjectiveIsConfirmed) {
    Log::SetStderr(false);
    test::TempDir dir;
    SessionConfig config;
    config.dataDir = dir.Path();  // a fresh store: "Story" absent
    config.gameData = MECHSHIFT_TEST_DATA_DIR;
    GameSession session(config);
    const std::string gameplay = "GamePlay";
    std::string error;
    ASSERT_TRUE(session.Start(&gameplay, error)) << error;
    const Scene& scene = *session.engine().ActiveScene();
    UIManager& ui = *UIManager::instance;
    const GameObject& storyBox = *ui.StoryBox;
    Button* next = ui.next->GetComponent<Button>();
    ASSERT_NE(next, nullptr);

    auto confirm = [&] {
        // The button shows once the text is typed out.
        for (int i = 0; i < 60 * 60 && !ui.next->activeInHierarchy(); ++i) session.Frame(1.0 / 60.0);
        ASSERT_TRUE(ui.next->activeInHierarchy());
        next->Click();
        session.Frame(1.0 / 60.0);
    };
    for (int i = 0; i < 3 * 60 && !storyBox.activeInHierarchy(); ++i) session.Frame(1.0 / 60.0);
    ASSERT_TRUE(storyBox.activeInHierarchy());
    EXPECT_TRUE(StoryBoxCover(scene, storyBox).fullScreen) << "the story is read under a veil";

    confirm();  // the story
    EXPECT_TRUE(StoryBoxCover(scene, storyBox).fullScreen);
    confirm();  // the objective
    EXPECT_FALSE(ui.ObjectiveScreen->activeInHierarchy());
    const Cover after = StoryBoxCover(scene, storyBox);
    EXPECT_FALSE(after.fullScreen);
    EXPECT_EQ(after.quads, 0);
}

}  // namespace
}  // namespace ms
