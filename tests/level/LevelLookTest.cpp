#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelFixture.h"
#include "level/LevelLook.h"
#include "platform/view/Light.h"
#include "platform/view/ViewTypes.h"

namespace ms::leveltest {
namespace {

// The shipped table: every one of the twenty levels gets exactly one look, so none falls back to
// the sun's own fields by a gap or flickers between two by an overlap.
TEST(LevelLook, ShippedTableGivesEachLevelOneLook) {
    std::ifstream in(std::string(MECHSHIFT_SOURCE_DATA_DIR) + "/scenes/GamePlay.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<int> looksPerLevel(21, 0);
    for (const auto& o : scene["objects"]) {
        if (o.value("name", "") != "Sun") continue;
        for (const auto& child : o["children"])
            for (const auto& c : child["components"]) {
                if (c["type"] != "LevelLook") continue;
                const auto& f = c["fields"];
                for (int level = f["firstLevel"].get<int>(); level <= f["lastLevel"].get<int>(); ++level) {
                    ASSERT_TRUE(level >= 1 && level <= 20) << child["name"];
                    ++looksPerLevel[level];
                }
            }
    }
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(looksPerLevel[level], 1) << "level " << level;
}

// The look for the stored level (counted from 0) goes on the sun's Light and turns the sun; the
// others leave it alone, whatever their order under the sun.
TEST(LevelLook, TheStoredLevelsLookLightsTheScene) {
    for (const int stored : {0, 12, 19}) {
        SCOPED_TRACE(stored);
        LevelRun run;
        RegisterViewTypes();  // the sun's Light is a view type, which the game's own list leaves out
        run.SetPref("CurrentLevel", stored);
        GameObject* sun = run.scene().CreateObject("Sun");
        auto* light = sun->AddComponent<Light>();
        ASSERT_NE(light, nullptr);
        const auto addLook = [&](const char* name, int first, int last, float pitch, Color window) {
            GameObject* o = run.scene().CreateObject(name);
            o->transform().SetParent(&sun->transform(), false);
            auto* look = o->AddComponent<LevelLook>();
            look->firstLevel = first;
            look->lastLevel = last;
            look->sunAngles = {pitch, 30, 0};
            look->windowLight = window;
            look->fogDensity = pitch / 1000.0f;
        };
        addLook("Night", 16, 20, 10, {1, 0.8f, 0.5f, 1});
        addLook("Day", 1, 10, 60, {0, 0, 0, 1});
        run.Frames(1);
        const float pitch = stored == 0 ? 60.0f : stored == 19 ? 10.0f : 0.0f;
        if (pitch == 0) {
            // No look for level 13: the sun keeps its own fields.
            EXPECT_EQ(light->fogDensity, Light().fogDensity);
            continue;
        }
        // The sun shines along its forward: the look's angles turn it.
        const Vec3 expected = Quat::Euler({pitch, 30, 0}) * Vec3::Forward();
        EXPECT_LT(Distance(sun->transform().forward(), expected), 1e-4f);
        EXPECT_FLOAT_EQ(light->fogDensity, pitch / 1000.0f);
        EXPECT_EQ(light->windowLight.r > 0, stored == 19);
    }
}

}  // namespace
}  // namespace ms::leveltest
