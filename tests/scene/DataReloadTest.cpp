// Reloading templates and scenes while the game runs, from a copy of the scene test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "CaseName.h"
#include "SceneTestTypes.h"
#include "TempDir.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/DataReload.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

using scenetest::Gun;
using scenetest::Stats;

// Each test works on its own temporary copy of the data folder, so Edit can change or break files
// without touching the source data. Member order carries the set-up: dir comes before copied fills
// it, the filled folder before manager reads it, and engine and manager before reload, which is
// handed both.
class Reload : public ::testing::Test {
protected:
    // Types are registered first because the JSON names components by type. Assets load before
    // templates and templates before the scene, since each can name things from the step before. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        scenetest::RegisterTypes();
        std::string error;
        ASSERT_TRUE(AssetLibrary::LoadAll(dir.Path(), error)) << error;
        ASSERT_TRUE(TemplateLibrary::LoadAll(dir.Path(), error)) << error;
        ASSERT_TRUE(manager.LoadScene("First")) << SceneManager::LastError();
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }
    // Throws because gtest's fatal checks work only in functions that return void. The framework
    // reports the exception as a failure of the running test.
    GameObject& At(std::string_view path) {
        GameObject* o = engine.ActiveScene()->FindByPath(path);
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        return *o;
    }
    template <class T> T& Get(std::string_view path) { return *At(path).GetComponent<T>(); }
    // Edits a data file as a designer would: one text replacement.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        // Only the first match is replaced, so the pattern must be long enough to pick the right
        // place. A pattern that is not found fails the test and leaves the file unwritten.
        std::string text = test::ReadFile(dir / file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        test::WriteFile(dir / file, text);
    }

    static bool CopyData(const std::string& to) {
        std::filesystem::copy(MECHSHIFT_TEST_DIR "/scene/data", to, std::filesystem::copy_options::recursive);
        return true;
    }

    test::TempDir dir;
    const bool copied = CopyData(dir.Path());  // before the scene manager reads the build list
    Engine engine{1};
    SceneManager manager{engine, dir.Path()};
    DataReload reload{engine, &manager, dir.Path()};
};

TEST_F(Reload, GoodTemplateReachesLaterCopiesAndUnchangedLiveFields) {
    // A copy made at run time whose title the game changed: that change is the copy's own.
    Scene& scene = *engine.ActiveScene();
    GameObject* spawned = scene.Instantiate(Templates::Find("Enemy")->root());
    spawned->GetComponent<Stats>()->title = "renamed";

    Edit("templates/Enemy.json", "\"title\": \"enemy\", \"health\": 30", "\"title\": \"grunt\", \"health\": 40");
    // The gun reference moves from the object Gun to Gun/Muzzle, so the reload has to carry a
    // path, not just a plain value, into each live copy.
    Edit("templates/Enemy.json", "{\"path\": \"Gun\", \"component\": \"Gun\"}", "{\"path\": \"Gun/Muzzle\", \"component\": \"Gun\"}");
    Edit("templates/Enemy.json", "\"volume\": 0.8", "\"volume\": 0.9");
    const DataReload::Outcome out = reload.Reload(dir / "templates/Enemy.json");
    ASSERT_TRUE(out.ok) << out.message;

    // Fields the scene set stay; the others take the template's new values.
    const Stats& enemy = Get<Stats>("/Enemy1");
    EXPECT_EQ(enemy.title, "grunt");
    // The scene file sets this health to 5, so neither the old 30 nor the new 40 shows here.
    EXPECT_EQ(enemy.health, 5);
    EXPECT_FLOAT_EQ(Get<Gun>("/Enemy1/Gun/Muzzle").volume, 0.5f);
    // A changed reference inside the template points into the live copy's own tree.
    EXPECT_EQ(enemy.gun.Get(), &Get<Gun>("/Enemy1/Gun/Muzzle"));
    // Copies inside another template's copy follow too (the squad is made of enemies).
    EXPECT_EQ(Get<Stats>("/Squad1/Wing").title, "grunt");
    EXPECT_FLOAT_EQ(Get<Gun>("/Squad1/Wing/Gun/Muzzle").volume, 0.9f);
    // 0.3 is neither the old 0.8 nor the new 0.9: a value set nearer than Enemy.json wins over the
    // reloaded one.
    EXPECT_FLOAT_EQ(Get<Gun>("/Squad1/Leader/Gun/Muzzle").volume, 0.3f);
    EXPECT_EQ(spawned->GetComponent<Stats>()->title, "renamed");
    // Keeping is decided field by field: the changed title stays, while health in the same
    // component goes from 30 to 40.
    EXPECT_EQ(spawned->GetComponent<Stats>()->health, 40);

    // Template fields of live objects name the new templates.
    EXPECT_EQ(Get<Stats>("/Player").drop.Get(), &Templates::Find("Blast")->root());
    EXPECT_EQ(enemy.drop.Get(), &Templates::Find("Blast")->root());

    // Copies made from now on are of the new data, and a second reload still finds the live copies.
    GameObject* later = scene.Instantiate(Templates::Find("Enemy")->root());
    EXPECT_EQ(later->GetComponent<Stats>()->health, 40);
    EXPECT_EQ(later->GetComponent<Stats>()->gun.Get(), later->transform().GetChild(0)->GetChild(0)->GetComponent<Gun>());
    // The first edit is still on disk, so this one starts from grunt. Title follows again in both
    // copies because only the template has set it.
    Edit("templates/Enemy.json", "\"title\": \"grunt\"", "\"title\": \"brute\"");
    ASSERT_TRUE(reload.Reload(dir / "templates/Enemy.json").ok);
    EXPECT_EQ(Get<Stats>("/Enemy1").title, "brute");
    EXPECT_EQ(later->GetComponent<Stats>()->title, "brute");
    Frames(3);
}

struct BrokenFile {
    const char* name;
    const char* from;
    const char* to;
    const char* message;  // a pattern of the one line given
};

class ReloadRefusals : public Reload, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(ReloadRefusals, LeaveTheGameRunningOnTheOldData) {
    const BrokenFile& c = GetParam();
    // Kept as a pointer, so the check further down demands the very same template object and not
    // an equal one rebuilt from the old data.
    const Template* before = Templates::Find("Enemy");
    Edit("templates/Enemy.json", c.from, c.to);
    const DataReload::Outcome out = reload.Reload(dir / "templates/Enemy.json");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message.find('\n'), std::string::npos) << out.message;
    EXPECT_TRUE(std::regex_search(out.message, std::regex(c.message))) << out.message;
    EXPECT_EQ(Templates::Find("Enemy"), before);
    EXPECT_EQ(before->root().GetComponent<Stats>()->health, 30);
    EXPECT_EQ(Get<Stats>("/Enemy1").title, "enemy");
    Frames(3);
    GameObject* later = engine.ActiveScene()->Instantiate(Templates::Find("Enemy")->root());
    EXPECT_EQ(later->GetComponent<Stats>()->health, 30);
}

// Each first text must occur in Enemy.json as it stands, or Edit itself fails. The last row closes
// a loop: the squad is made of enemies, so putting Squad inside Enemy makes Enemy contain itself.
const BrokenFile kBrokenFiles[] = {
    {"WrongFieldKind", "\"health\": 30", "\"health\": \"lots\"", "Enemy\\.json.*component Stats.*field health"},
    {"BadSyntax", "\"health\": 30", "\"health\": 30,,", "Enemy\\.json"},
    {"UnknownTemplate", "\"drop\": \"Blast\"", "\"drop\": \"Boom\"", "Enemy\\.json.*drop"},
    {"IncludesItself", "\"children\": [", "\"children\": [{\"template\": \"Squad\"}, ", "includes itself"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ReloadRefusals, ::testing::ValuesIn(kBrokenFiles), test::CaseName());

TEST_F(Reload, TheActiveSceneRestartsFromAGoodFileAndStaysOnABadOne) {
    // The serial tells one running scene from its replacement: it must stay equal after the
    // refused file and differ after the good one.
    const std::uint64_t running = engine.ActiveScene()->serial();
    Edit("scenes/First.json", "\"Stats.health\": 5", "\"Stats.health\": \"five\"");
    DataReload::Outcome out = reload.Reload(dir / "scenes/First.json");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("First.json"), std::string::npos) << out.message;
    EXPECT_EQ(engine.ActiveScene()->serial(), running);
    Frames(2);

    // Starts from the broken text, since the refused reload did not put the file back.
    Edit("scenes/First.json", "\"Stats.health\": \"five\"", "\"Stats.health\": 6");
    out = reload.Reload(dir / "scenes/First.json");
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(engine.ActiveScene()->serial(), running);
    EXPECT_EQ(Get<Stats>("/Enemy1").health, 6);
}

// Folder and extension decide together: Enemy.json~ lies in templates but does not end in .json,
// and build.json lies in none of the three folders, so both come out as Other.
TEST_F(Reload, FilesAreToldApartByTheirFolder) {
    EXPECT_EQ(reload.KindOf(dir / "templates/Enemy.json"), DataReload::Kind::Template);
    EXPECT_EQ(reload.KindOf(dir / "scenes/First.json"), DataReload::Kind::Scene);
    EXPECT_EQ(reload.KindOf(dir / "animators/Walk.json"), DataReload::Kind::Animator);
    EXPECT_EQ(reload.KindOf(dir / "templates/Enemy.json~"), DataReload::Kind::Other);
    EXPECT_EQ(reload.KindOf(dir / "build.json"), DataReload::Kind::Other);
}

}  // namespace
}  // namespace ms
